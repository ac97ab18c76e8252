// Editing keys: deleting, joining and splitting lines, shifting and
// centring a line, key names and page breaks.
#include <cstring>
#include <string>

#include "editor/edit_loop.h"
#include "editor/edit_state.h"
#include "editor/keys.h"
#include "editor/status_texts.h"
#include "keyboard/key_text.h"
#include "keyboard/keyboard.h"
#include "platform/cp866.h"
#include "base/print_units.h"
#include "screen/status.h"
#include "screen/window.h"
#include "text/lines_ops.h"
#include "text/text_store.h"

// The work line stored at once (its first column changed).
static void line_store_now() {
    EditState& e = edit_state;
    // State 2, which key_enter gives to a new line, is passed over here and keeps its state.
    if (e.line_state == 1) {
        line_replace(&e.work, e.indent_column, work_line.chars, work_line.attrs);
        e.line_state = 0;
    }
}

// The start of a deleting key: the line's change begins, with the line
// state and change flag from before (for dropping a new line the key leaves
// untouched).  False when the key does nothing here: a block is marked, or
// the line is a page break, which the cursor passes downwards.
static bool delete_key_begin(uint8_t& state_before, uint8_t& changed_before) {
    EditState& e = edit_state;
    // On this return both outputs are still unset, so a caller must leave at once when it gets
    // false.
    if (e.work.block_mode != 0) return false;
    // Both values have to be read before line_begin_change, since edit_drop_untouched_new_line
    // needs them as they were before the key.
    state_before = e.line_state;
    changed_before = e.text_changed;
    line_begin_change();
    if (line_is_page_break()) {
        e.pending_key = KEY_DOWN;
        return false;
    }
    return true;
}

// Three cases by cursor position: left of the text the whole line moves, inside it one character
// goes, at or past its end the line below is joined on.
static void key_del() {
    EditState& e = edit_state;
    TextBuffer& w = e.work;
    uint8_t state_before, changed_before;
    if (!delete_key_begin(state_before, changed_before)) return;
    if (w.column < e.indent_column) {
        if (settings.insert_mode && e.indent_column > 0) {
            // The blanks left of the text are held as a column number, not as characters, so
            // deleting one of them means lowering indent_column. In overwrite mode nothing happens
            // here.
            --e.indent_column;
            edit_line_sync();
            line_store_now();
            edit_redraw_row();
        }
        return;
    }
    // Text columns become buffer indexes by taking off the indent: with indent_column 4 and the
    // cursor on column 6, idx is 2.
    int16_t idx = (int16_t)(w.column - e.indent_column);
    if (idx < e.line_length) {
        if (settings.insert_mode) {
            // The terminator moves along with the characters, the attributes have none. With
            // length 5 and idx 2, three chars bytes move but two attrs bytes.
            std::memmove(work_line.chars + idx, work_line.chars + idx + 1, (size_t)(e.line_length - idx));
            std::memmove(work_line.attrs + idx, work_line.attrs + idx + 1, (size_t)(e.line_length - idx - 1));
            --e.line_length;
            edit_line_sync();
            line_draw(w.column, work_line.chars + idx, work_line.attrs + idx);
            // After edit_line_sync end_column is one smaller, so it is now the column where the
            // old last character is still on the screen. line_draw does not reach that cell.
            window_clear_cells(w.row, (int16_t)(e.end_column - w.scroll_column), 1);
        } else {
            // Overwrite mode blanks the character in place: the length stays and nothing to the
            // right moves.
            work_line.chars[idx] = ' ';
            work_line.attrs[idx] = 0;
            char blank[2] = {' ', 0};
            uint8_t attr0[1] = {0};
            line_draw(w.column, blank, attr0);
        }
        return;
    }
    // At or right of the end: the next line is joined in insert mode.
    if (!settings.insert_mode || !text_has_line(&w) || !w.cur_line->next) {
        edit_drop_untouched_new_line(state_before, changed_before);
        return;
    }
    // The position is about to step to the next line and back, so the current line is written to
    // the text first.
    line_commit();
    // A cursor right of the end is brought back to it, because the joined text is put directly
    // behind the last character.
    cursor_to_column(e.end_column);
    static LineBuffer next;
    text_next(&w);
    line_get(&w, next.chars, next.attrs);
    text_prev(&w);
    int16_t add = (int16_t)std::strlen(next.chars);
    // The limit counts the indent too: with end_column 200, a next line of 50 characters still
    // fits and one of 60 is refused. Nothing has been changed at this point.
    if (e.end_column + add > LINE_MAX_CHARS) {
        message_wait_key(CP866("Превышена допустимая длина строки"), "String would be too large");
        return;
    }
    std::memcpy(work_line.chars + e.line_length, next.chars, (size_t)add + 1);
    std::memcpy(work_line.attrs + e.line_length, next.attrs, (size_t)add);
    // The join is tried in the buffer while line_length still has the old value, so a refusal can
    // be undone by putting the terminator back.
    if (!line_encode_fits(work_line.chars, work_line.attrs)) {
        // The columns fit but the font changes would not: the line stays.
        work_line.chars[e.line_length] = 0;
        message_wait_key(CP866("Превышена допустимая длина строки"), "String would be too large");
        return;
    }
    e.line_length = (int16_t)(e.line_length + add);
    edit_line_sync();
    // The joined line is stored before the line below is cut, so the text holds those characters
    // at every step.
    line_replace(&w, e.indent_column, work_line.chars, work_line.attrs);
    e.line_state = 0;
    edit_redraw_row();
    // Stepping down and up again changes w.row, while the cursor must stay on its screen row.
    int16_t row = w.row;
    text_next(&w);
    lines_cut(&w, 1, nullptr);
    text_prev(&w);
    w.row = row;
    // The cut line leaves a gap on the screen, which the rows below move up to fill.
    edit_scroll_rows_below_up((int16_t)(row + 1));
    line_fetch();
}

// Does not delete by itself: it steps left and leaves KEY_DEL pending, so key_del does the work by
// its own rules for insert and overwrite mode. On column 4 with indent_column 4 the cursor goes to
// 3, and in insert mode key_del then moves the line to column 3.
static void key_backspace() {
    EditState& e = edit_state;
    TextBuffer& w = e.work;
    if (w.block_mode != 0 || w.column == 0) return;
    // Here just the cursor moves. A pending KEY_DEL would find the cursor at or past the end and
    // join the next line.
    if (e.line_length == 0 || w.column > e.end_column) {
        cursor_step(-1);
        return;
    }
    cursor_step(-1);
    e.pending_key = KEY_DEL;
}

static void key_shift_backspace() {
    EditState& e = edit_state;
    TextBuffer& w = e.work;
    if (w.block_mode != 0) return;
    if (key_state.earlier_shift_or_caps) {
        key_backspace();
        return;
    }
    uint8_t state_before = e.line_state, changed_before = e.text_changed;
    line_begin_change();
    int16_t idx = cursor_into_line();
    // Nothing stands before the cursor, so the line is not altered.
    if (idx <= 0) {
        edit_drop_untouched_new_line(state_before, changed_before);
        return;
    }
    // The rest of the line slides to the front while indent_column stays. With "abcdef" and idx 2,
    // five bytes move ("cdef" and the terminator), the length becomes 4 and the cursor goes to the
    // indent column.
    std::memmove(work_line.chars, work_line.chars + idx, (size_t)(e.line_length - idx) + 1);
    std::memmove(work_line.attrs, work_line.attrs + idx, (size_t)(e.line_length - idx));
    e.line_length = (int16_t)(e.line_length - idx);
    edit_line_sync();
    edit_redraw_row();
    w.column = e.indent_column;
}

static void key_shift_del() {
    EditState& e = edit_state;
    TextBuffer& w = e.work;
    uint8_t state_before, changed_before;
    if (!delete_key_begin(state_before, changed_before)) return;
    int16_t idx = cursor_into_line();
    if (idx >= e.line_length) {
        edit_drop_untouched_new_line(state_before, changed_before);
        return;
    }
    // Cutting the line takes a terminator and the new length; the attributes behind it can stay,
    // as line_length bounds their use.
    work_line.chars[idx] = 0;
    e.line_length = idx;
    edit_line_sync();
    window_clear_cells(w.row, (int16_t)(w.column - w.scroll_column), edit_columns());
}

static void key_enter() {
    EditState& e = edit_state;
    TextBuffer& w = e.work;
    if (w.block_mode != 0) return;
    line_begin_change();
    int16_t idx = cursor_into_line();
    if (line_is_page_break()) {
        e.pending_key = KEY_DOWN;
        return;
    }
    // The column of the first non-blank character, which the next line takes over outside DOC
    // mode. With indent_column 4 and two leading blanks in the buffer it is 6; a line of blanks
    // alone keeps its indent column.
    int16_t base = e.indent_column;
    {
        int16_t i = 0;
        while (i < e.line_length && work_line.chars[i] == ' ') ++i;
        if (i < e.line_length) base = (int16_t)(e.indent_column + i);
    }
    bool doc = (w.flags & TEXT_DOC_MODE) != 0;
    // In overwrite mode nothing is split: the column is set here and the pending KEY_DOWN makes
    // the move.
    if (!settings.insert_mode) {
        line_commit();
        w.column = doc ? w.left_margin : base;
        e.pending_key = KEY_DOWN;
        return;
    }
    // Split at the cursor: the part after it goes to a new line below.
    static LineBuffer tail;
    // Blanks right at the cursor are dropped, so the new line starts with a character. In "ab  cd"
    // split at index 2, skip becomes 4 and the tail is "cd".
    int16_t skip = idx;
    while (skip < e.line_length && work_line.chars[skip] == ' ') ++skip;
    int16_t tail_len = (int16_t)(e.line_length - skip);
    std::memcpy(tail.chars, work_line.chars + skip, (size_t)tail_len + 1);
    std::memcpy(tail.attrs, work_line.attrs + skip, (size_t)tail_len);
    // The part before the cursor is stored first; when that finds no
    // memory the line being changed stays whole.
    uint8_t cut_char = (uint8_t)work_line.chars[idx];
    int16_t whole_length = e.line_length;
    work_line.chars[idx] = 0;
    e.line_length = idx;
    edit_line_sync();
    try {
        line_commit();
    } catch (...) {
        work_line.chars[idx] = (char)cut_char;
        e.line_length = whole_length;
        edit_line_sync();
        throw;
    }
    window_clear_cells(w.row, (int16_t)(w.column - w.scroll_column), edit_columns());
    text_next(&w);
    int first;
    // An empty tail starts a new paragraph and gets the first-line indent, a tail with text
    // continues at the margin. With left_margin 5 and first_indent 3 the columns are 8 and 5.
    if (doc) first = tail_len == 0 ? w.left_margin + w.first_indent : w.left_margin;
    else first = base;
    // The new line moves left when it would pass the limit: a tail of 240 characters wanted at
    // column 20 starts at column 10.
    if (first + tail_len > LINE_MAX_CHARS) first = LINE_MAX_CHARS - tail_len;
    if (first < 0) first = 0;
    std::memcpy(work_line.chars, tail.chars, (size_t)tail_len + 1);
    std::memcpy(work_line.attrs, tail.attrs, (size_t)tail_len);
    e.line_length = tail_len;
    e.indent_column = (int16_t)first;
    edit_line_sync();
    // State 2 marks a line that so far exists in the work line but has not been put into the text.
    e.line_state = 2;
    e.text_changed = 1;
    w.column = (int16_t)first;
    int16_t rows = edit_rows();
    // text_next has already moved the row down. Inside the window a row is opened there; past the
    // last row the window scrolls up and the cursor stays on the bottom row.
    if (w.row < rows) {
        line_draw_scroll_down(w.row);
    } else {
        w.row = (int16_t)(rows - 1);
        line_draw_scroll_up(0);
    }
}

// With block mode 1 the lines of the block move, with no block the current line; block mode 2 is
// ignored.
static void key_shift_line(int d) {
    EditState& e = edit_state;
    TextBuffer& w = e.work;
    if (w.block_mode == 2) return;
    if (w.block_mode == 1) {
        line_commit();
        int32_t back = w.line_no;
        int16_t row = w.row;
        int32_t anchor = w.line_no - w.block_offset;
        int32_t count = (w.block_offset >= 0 ? w.block_offset : -w.block_offset) + 1;
        text_goto(&w, anchor < back ? anchor : back);
        for (int32_t i = 0; i < count && text_has_line(&w); ++i) {
            int indent = line_indent(&w) + d;
            int end = indent + line_visible_length(&w);
            // A line that would leave the allowed columns stays where it is while the others still
            // move. At indent 0 a shift of -1 gives -1, so that line is skipped.
            if (indent >= 0 && end < LINE_MAX_CHARS) {
                line_set_indent(&w, indent);
                e.text_changed = 1;
            }
            text_next(&w);
        }
        // The loop has moved the position through the block; line and row are restored before the
        // screen is brought up to date.
        text_goto(&w, back);
        w.row = row;
        edit_common_tail();
        return;
    }
    uint8_t state_before = e.line_state, changed_before = e.text_changed;
    line_begin_change();
    int16_t first = (int16_t)(e.indent_column + d);
    // With end_column 249 a shift to the right would give 250 and is refused.
    if (first < 0 || (d > 0 && e.end_column + d >= LINE_MAX_CHARS)) {
        edit_drop_untouched_new_line(state_before, changed_before);
        return;
    }
    e.indent_column = first;
    edit_line_sync();
    // The cursor moves with the text and is held within columns 0 to 249.
    int16_t c = (int16_t)(w.column + d);
    if (c < 0) c = 0;
    if (c > LINE_MAX_CHARS - 1) c = LINE_MAX_CHARS - 1;
    w.column = c;
    edit_redraw_row();
}

// Centres by printed width, as characters in different fonts differ in width, then turns the free
// space into whole columns of the default font.
static void key_centre() {
    EditState& e = edit_state;
    TextBuffer& w = e.work;
    if (w.block_mode != 0 || e.line_length == 0) return;
    int32_t unit = font_default_width(0);
    // unit is a divisor below, so a width of zero must not get past here.
    if (unit <= 0) return;
    int32_t available = unit * (w.right_margin - w.left_margin);
    int32_t width = 0;
    for (int16_t i = 0; i < e.line_length; ++i)
        width += char_print_width((uint8_t)work_line.chars[i], work_line.attrs[i] & ATTR_FONT_MASK);
    if (width >= available) return;
    int32_t first = w.left_margin + ((available - width) / unit) / 2;
    if (first + e.line_length > LINE_MAX_CHARS - 1) first = LINE_MAX_CHARS - 1 - e.line_length;
    if (first < 0) first = 0;
    // Called after the last refusal, so a line that cannot be centred is not marked as being
    // changed and needs no dropping.
    line_begin_change();
    // The cursor moves with the line, so that it stays on the character it
    // was on (or as far behind the end).
    int32_t column = w.column + (first - e.indent_column);
    // With indent_column 5, the cursor on 7 and first 20, the cursor goes to 22. Column 250, just
    // behind a full line, is allowed.
    w.column = (int16_t)(column < 0 ? 0 : column > LINE_MAX_CHARS ? LINE_MAX_CHARS : column);
    e.indent_column = (int16_t)first;
    edit_line_sync();
    edit_redraw_row();
}

static void key_name() {
    EditState& e = edit_state;
    TextBuffer& w = e.work;
    if (w.block_mode != 0) return;
    uint8_t state_before = e.line_state, changed_before = e.text_changed;
    line_begin_change();
    int16_t idx = cursor_into_line();
    if (!e.single_line) show_top_message(CP866("Нажмите функциональную клавишу"), "Hit a function key");
    // The key is read directly here, so it gives its name instead of doing its usual work.
    KeyCode k = get_key();
    bool done = false;
    if (k < 0) {
        std::string s = key_text_of(k);
        int16_t n = (int16_t)s.size();
        // The end the line would have afterwards. With end_column 10, the cursor on 8 and a name
        // of 4 characters it is 14 in insert mode; in overwrite mode it is 12, as two characters
        // are covered.
        int16_t end = settings.insert_mode ? (int16_t)(e.end_column + n)
                                  : (int16_t)(w.column + n > e.end_column ? w.column + n : e.end_column);
        if (end < LINE_MAX_CHARS) {
            if (settings.insert_mode) {
                std::memmove(work_line.chars + idx + n, work_line.chars + idx, (size_t)(e.line_length - idx) + 1);
                std::memmove(work_line.attrs + idx + n, work_line.attrs + idx, (size_t)(e.line_length - idx));
                e.line_length = (int16_t)(e.line_length + n);
            } else if (idx + n > e.line_length) {
                e.line_length = (int16_t)(idx + n);
                work_line.chars[e.line_length] = 0;
            }
            for (int16_t i = 0; i < n; ++i) {
                work_line.chars[idx + i] = s[(size_t)i];
                work_line.attrs[idx + i] = w.typing_attribute;
            }
            edit_line_sync();
            w.column = (int16_t)(w.column + n);
            edit_redraw_row();
            done = true;
        }
    }
    // Reached both when the key had no negative code and when its name did not fit.
    if (!done) edit_drop_untouched_new_line(state_before, changed_before);
    if (!e.single_line) status_show_menu_hint();
}

static void key_page_break() {
    EditState& e = edit_state;
    TextBuffer& w = e.work;
    // A prompt's text is one line: no page breaks there.
    if (w.block_mode != 0 || e.single_line) return;
    // The line being edited must be in the text before another is inserted at the same position.
    line_commit();
    mark_modified();
    line_insert_stored(&w, 0, ".\f");
    edit_common_tail();
    // The cursor would otherwise stay on the page break, which cannot be edited.
    e.pending_key = KEY_DOWN;
}

// Returns 1 for a key that belongs here, even when it changed nothing, and 0 so that the caller
// can offer the key elsewhere.
int keys_edit(KeyCode k) {
    switch (k) {
    case KEY_BACKSPACE: key_backspace(); return 1;
    case KEY_DEL: key_del(); return 1;
    case KEY_SHIFT_BACKSPACE: key_shift_backspace(); return 1;
    case KEY_SHIFT_DEL: key_shift_del(); return 1;
    case KEY_ENTER: key_enter(); return 1;
    case KEY_INS:
        settings.insert_mode = settings.insert_mode ? 0 : 1;
        status_line_draw();
        return 1;
    case KEY_CTRL_F5: key_shift_line(-1); return 1;
    case KEY_CTRL_F6: key_shift_line(+1); return 1;
    case KEY_F8: key_centre(); return 1;
    case KEY_F2: key_name(); return 1;
    case KEY_SHIFT_F8: key_page_break(); return 1;
    default: return 0;
    }
}
