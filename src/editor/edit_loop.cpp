// The edit command loop: the working copy of the text, the line being
// changed, the cursor and the incremental screen output.
#include "editor/edit_loop.h"
#include "text/wide_chars.h"

#include <cstring>

#include "editor/edit_history.h"
#include "editor/edit_state.h"
#include "editor/keys.h"
#include "editor/status_texts.h"
#include "keyboard/keyboard.h"
#include "screen/status.h"
#include "screen/window.h"
#include "base/errors.h"
#include "base/settings.h"
#include "platform/cp866.h"
#include "text/chars.h"
#include "text/para.h"
#include "text/heap.h"
#include "text/text_store.h"

// The state that the functions below share. line_state tells how work_line relates to the stored
// text: 0, nothing is pending; 1, it will replace the stored line; 2, it will be inserted as a new
// line. line_commit acts on it, and whoever changes work_line must keep line_length and end_column
// in step.
EditState edit_state;

// The window the loop draws into, as it was when the text was attached.
static WindowState edit_window;

int edit_text_changed() { return edit_state.text_changed; }
void mark_modified() { edit_state.text_changed = 1; }
void edit_request_redraw() { edit_state.redraw_level = 2; }

int16_t edit_rows() {
    int16_t r = (int16_t)(edit_state.area_row + edit_state.area_rows);
    return r < 1 ? 1 : r;
}
int16_t edit_columns() {
    int16_t c = (int16_t)(edit_state.area_column + edit_state.area_columns);
    return c < 1 ? 1 : c;
}
int edit_block_marked() { return edit_state.work.block_mode != 0; }
void edit_line_sync() {
    // One past the last character: indent 4 and length 10 give 14.
    edit_state.end_column = (int16_t)(edit_state.indent_column + edit_state.line_length);
}
void edit_common_tail() {
    line_fetch();
    edit_state.redraw_level = 2;
}

// ------------------------------------------------------------ the work line

void line_fetch() {
    // Overwrites work_line whatever line_state says, so a pending change has to be committed or
    // set aside first. Past the last line it yields an empty line at column 0.
    EditState& e = edit_state;
    if (text_has_line(&e.work)) {
        line_get(&e.work, work_line.chars, work_line.attrs);
        e.indent_column = (int16_t)line_indent(&e.work);
        e.line_length = (int16_t)std::strlen(work_line.chars);
    } else {
        work_line.chars[0] = 0;
        e.indent_column = 0;
        e.line_length = 0;
    }
    edit_line_sync();
    e.line_state = 0;
}

static int (*word_checker)(const TextBuffer& text, int16_t position, int beep) = nullptr;

void edit_set_word_checker(int (*check)(const TextBuffer& text, int16_t position, int beep)) { word_checker = check; }

void edit_check_word(int16_t position) {
    if (word_checker) word_checker(edit_state.work, position, 1);
}

void line_commit() {
    EditState& e = edit_state;
    if (e.line_state == 0) return;
    if (settings.spelling_available && settings.spelling_on_typing) {
        // The word at the cursor is checked, or the one just before it when the cursor is not on a
        // Cyrillic letter: with 5 letters from column 0 and the cursor at 5, position 4 is passed.
        int ci = e.work.column - e.indent_column;
        int pos = (ci >= 0 && ci < e.line_length &&
                   char_is_cyrillic((unsigned char)work_line.chars[ci])) ? ci : ci - 1;
        edit_check_word((int16_t)pos);
    }
    if (e.line_state == 1)
        line_replace(&e.work, e.indent_column, work_line.chars, work_line.attrs);
    else
        line_insert(&e.work, e.indent_column, work_line.chars, work_line.attrs);
    e.line_state = 0;
}

// To be called before work_line is altered: it decides whether line_commit will later replace or
// insert. A second call during the same change only sets text_changed.
void line_begin_change() {
    EditState& e = edit_state;
    e.text_changed = 1;
    if (e.line_state != 0) return;
    if (text_has_line(&e.work)) {
        if (e.line_length == 0) {
            line_set_indent(&e.work, e.work.column);
            line_fetch();
        }
        e.line_state = 1;
    } else {
        e.line_state = 2;
        e.indent_column = e.end_column = e.work.column;
        e.line_length = 0;
        work_line.chars[0] = 0;
    }
}

// Takes back a line_begin_change that led to nothing. Without it a key that opened a new line but
// put no character there would leave an empty line to be inserted and the text flagged as changed.
void edit_drop_untouched_new_line(uint8_t state_before, uint8_t changed_before) {
    EditState& e = edit_state;
    if (state_before == 0 && e.line_state == 2 && e.line_length == 0) {
        line_fetch();
        e.text_changed = changed_before;
    }
}

// Moves the cursor to the nearest column of the line and returns its index, 0 to line_length. With
// indent 4 and length 10, column 20 becomes 14 and the index 10.
int16_t cursor_into_line() {
    EditState& e = edit_state;
    if (e.line_length > 0) {
        while (e.work.column < e.indent_column) cursor_step(+1);
        while (e.work.column > e.end_column) cursor_step(-1);
    } else {
        // An empty line takes the cursor column as its first column; the
        // stored line follows only while it is being changed.
        if (e.line_state == 1) line_set_indent(&e.work, e.work.column);
        e.indent_column = e.end_column = e.work.column;
    }
    e.cursor_index = (int16_t)(e.work.column - e.indent_column);
    return e.cursor_index;
}

// d is +1 or -1. In a rectangle (block_mode 2) a step towards the anchor clears the column being
// left before moving, and a step away inverts the column just reached. Anchor 5: from 7 to 6,
// column 7 is switched off; from 5 to 6, column 6 is switched on. The anchor column itself stays
// marked.
void cursor_step(int d) {
    TextBuffer& w = edit_state.work;
    if (w.block_mode == 2) {
        if (d * (w.column - w.block_column) < 0) block_column_toggle();
        w.column = (int16_t)(w.column + d);
        if (d * (w.column - w.block_column) > 0) block_column_toggle();
    } else {
        w.column = (int16_t)(w.column + d);
    }
}

// Goes one column at a time so that the highlight of a rectangle skips none.
void cursor_to_column(int16_t c) {
    if (c < 0) c = 0;
    if (c > LINE_MAX_CHARS) c = LINE_MAX_CHARS;
    while (edit_state.work.column < c) cursor_step(+1);
    while (edit_state.work.column > c) cursor_step(-1);
}

// ------------------------------------------------------------ drawing

// The screen form of chars/attrs: every font and underline change as an
// escape (the first character's too), 0xFF doubled.
static void screen_render(const char* chars, const uint8_t* attrs, char* out, int limit) {
    int n = 0;
    // -1 equals no font or underline value, so the first character writes both escapes.
    int font = -1, underline = -1;
    // One character takes at most 7 bytes: underline escape 2, font escape 2, wide character 3.
    // Starting it at limit - 8 or earlier leaves a place for the final NUL.
    for (int i = 0; chars[i] && n < limit - 7; ++i) {
        uint8_t a = attrs[i];
        int u = (a & ATTR_UNDERLINE) ? 1 : 0;
        if (u != underline) {
            out[n++] = (char)STORED_ESCAPE;
            out[n++] = u ? '_' : '.';
            underline = u;
        }
        if ((a & ATTR_FONT_MASK) != font) {
            font = a & ATTR_FONT_MASK;
            out[n++] = (char)STORED_ESCAPE;
            out[n++] = (char)('0' + font);
        }
        if (int slot = attr_wide_slot(a)) {   // a character CP866 lacks
            out[n++] = (char)STORED_ESCAPE;
            out[n++] = (char)slot;
            out[n++] = chars[i];
            continue;
        }
        out[n++] = chars[i];
        if ((unsigned char)chars[i] == STORED_ESCAPE) out[n++] = (char)STORED_ESCAPE;
    }
    out[n] = 0;
}

static int chars_page_break(const char* chars) {
    return (unsigned char)chars[0] == 0x0C || (chars[0] && (unsigned char)chars[1] == 0x0C);
}

bool line_is_page_break() { return chars_page_break(work_line.chars); }

// Renders the characters that start at text column `start` for the window:
// returns the window column to write at; `out` receives the screen form.
static int16_t line_render(int16_t start, const char* chars, const uint8_t* attrs, bool whole,
                           char* out, int limit) {
    EditState& e = edit_state;
    int16_t cols = edit_columns();
    // A page break fills the row: '-' when the form feed comes first, '=' when it is the second
    // character.
    if (whole && chars_page_break(chars)) {
        char c = (unsigned char)chars[0] == 0x0C ? '-' : '=';
        int n = cols < limit - 1 ? cols : limit - 1;
        std::memset(out, c, (size_t)n);
        out[n] = 0;
        return 0;
    }
    int16_t first = (int16_t)(e.work.scroll_column + e.area_column);
    int skip = 0;
    int16_t at;
    if (start < first) {
        skip = first - start;
        int len = (int)std::strlen(chars);
        // A line that ends left of the view comes out empty: first visible column 40, start 10 and
        // 20 characters give skip 30, cut to 20.
        if (skip > len) skip = len;
        at = e.area_column;
    } else {
        at = (int16_t)(start - e.work.scroll_column);
    }
    screen_render(chars + skip, attrs + skip, out, limit);
    return at;
}

void line_draw(int16_t column, const char* chars, const uint8_t* attrs) {
    char out[ENCODE_BUFFER_SIZE * 2];
    // Only the start of work_line counts as a whole line; a piece from its middle that begins with
    // a form feed is drawn as text.
    bool whole = chars == work_line.chars;
    int16_t at = line_render(column, chars, attrs, whole, out, (int)sizeof out);
    window_write_text(edit_state.work.row, at, out);
    select_screen_font(0);
}

void line_draw_scroll_up(int16_t row) {
    char out[ENCODE_BUFFER_SIZE * 2];
    int16_t at = line_render(edit_state.indent_column, work_line.chars, work_line.attrs, true,
                             out, (int)sizeof out);
    // Removing the row moves the rows below it up, and the work line fills the bottom row that
    // comes free.
    window_delete_line(row, at, out);
    select_screen_font(0);
}

void line_draw_scroll_down(int16_t row) {
    char out[ENCODE_BUFFER_SIZE * 2];
    int16_t at = line_render(edit_state.indent_column, work_line.chars, work_line.attrs, true,
                             out, (int)sizeof out);
    window_insert_line(row, at, out);
    select_screen_font(0);
}

// Inverts cells of the cursor row, so it belongs after the row has been freshly drawn; on a row
// already highlighted it would switch the marking off.
void block_highlight() {
    TextBuffer& w = edit_state.work;
    if (w.block_mode == 1) {
        window_invert_cells(w.row, 0, 255);
    } else if (w.block_mode == 2) {
        int16_t lo = w.column < w.block_column ? w.column : (int16_t)w.block_column;
        int16_t n = (int16_t)(w.column > w.block_column ? w.column - w.block_column
                                                         : w.block_column - w.column);
        // Both edge columns belong to the rectangle: anchor 5 and cursor 8 give 4 cells from 5.
        window_invert_cells(w.row, (int16_t)(lo - w.scroll_column), (int16_t)(n + 1));
    }
}

void block_column_toggle() {
    EditState& e = edit_state;
    TextBuffer& w = e.work;
    if (w.block_mode != 2) return;
    if (w.column < w.scroll_column || w.column >= e.right_limit) return;
    int16_t rows = edit_rows();
    for (int16_t j = 0; j < rows; ++j) {
        // Signed distance of screen row j from the anchor line. With the cursor on row 10 and
        // block_offset 3 the anchor is on row 7: row 8 gives 1 and is inside, row 6 gives -1 and
        // is not.
        int32_t off = (int32_t)j - w.row + w.block_offset;   // from the anchor line
        bool inside = w.block_offset >= 0 ? (off >= 0 && off <= w.block_offset)
                                          : (off <= 0 && off >= w.block_offset);
        if (inside) window_invert_cells(j, (int16_t)(w.column - w.scroll_column), 1);
    }
}

void edit_redraw_row() {
    EditState& e = edit_state;
    // Cleared first because a shorter text would leave old characters standing; this also drops
    // the highlight, which is then put back.
    window_clear_cells(e.work.row, 0, edit_columns());
    line_draw(e.indent_column, work_line.chars, work_line.attrs);
    if (e.work.block_mode != 0) block_highlight();
}

int window_attach(TextBuffer* text) {
    EditState& e = edit_state;
    save_window_state(&edit_window);
    if (text != &e.work) e.work = *text;
    e.area_row = edit_window.first_visible_row;
    e.area_column = edit_window.first_visible_col;
    e.area_rows = edit_window.visible_height;
    e.area_columns = edit_window.visible_width;
    if (e.area_rows < 1) e.area_rows = 1;
    if (e.area_columns < 1) e.area_columns = 1;
    e.right_limit = (int16_t)(e.work.scroll_column + e.area_column + e.area_columns);
    int16_t old = e.work.row;
    int16_t r = old;
    if (r < 0) r = 0;
    if (r > e.area_row + e.area_rows - 1) r = (int16_t)(e.area_row + e.area_rows - 1);
    // With line_no 3 and area_row 0 the cursor row is at most 3; a larger one would leave rows
    // above the first line of the text.
    if (r > e.work.line_no + e.area_row) r = (int16_t)(e.work.line_no + e.area_row);
    e.work.row = r;
    line_fetch();
    return r != old;
}

// Draws by walking the work copy from the top row's line down and then back to the saved line.
// Each line passes through work_line, so a pending change is lost unless the caller keeps it, as
// edit_redraw_window does.
void text_window_draw(TextBuffer* text) {
    EditState& e = edit_state;
    draw_window();
    if (screen_window.title && screen_window.title[0]) {
        enter_outer_clip();
        window_write_text(screen_window.height, 0, screen_window.title);
        leave_outer_clip();
        select_screen_font(0);
    }
    if (!text) return;
    window_attach(text);
    TextBuffer& w = e.work;
    int32_t saved_line = w.line_no;
    // Kept because block_offset follows the text as it moves; in the loop it is the drawn line's
    // distance from the anchor, compared with the cursor line's.
    int32_t cursor_offset = w.block_offset;
    text_move(&w, -w.row);
    int16_t rows = edit_rows();
    for (;;) {
        line_fetch();
        line_draw(e.indent_column, work_line.chars, work_line.attrs);
        if (w.block_mode != 0) {
            int32_t b = w.block_offset;
            bool inside = cursor_offset >= 0 ? (b >= 0 && b <= cursor_offset)
                                             : (b <= 0 && b >= cursor_offset);
            if (inside) {
                // The rectangle's columns are those of the cursor line.
                block_highlight();
            }
        }
        if (!text_has_line(&w)) break;
        text_next(&w);
        if (w.row >= rows) break;
    }
    text_goto(&w, saved_line);
    line_fetch();
    e.redraw_level = 0;
}

// The whole window again, keeping a line that is being changed.
static void edit_redraw_window() {
    EditState& e = edit_state;
    if (e.line_state == 0) {
        text_window_draw(&e.work);
        return;
    }
    static LineBuffer saved;
    // text_window_draw fetches the stored line and sets line_state to 0, so the pending line and
    // its state are put aside and restored.
    saved = work_line;
    int16_t indent = e.indent_column, length = e.line_length;
    uint8_t state = e.line_state;
    text_window_draw(&e.work);
    work_line = saved;
    e.indent_column = indent;
    e.line_length = length;
    edit_line_sync();
    e.line_state = state;
    if (e.work.block_mode == 0) edit_redraw_row();
}

void edit_scroll_rows_below_up(int16_t first_row) {
    EditState& e = edit_state;
    TextBuffer& w = e.work;
    int16_t rows = edit_rows();
    if (first_row >= rows) return;
    // The line that comes into view on the bottom row.
    int32_t back = text_move(&w, rows - 1 - w.row);
    static LineBuffer line;
    int16_t indent = 0;
    bool whole_row = (w.row == rows - 1);
    if (whole_row && text_has_line(&w)) {
        line_get(&w, line.chars, line.attrs);
        indent = (int16_t)line_indent(&w);
    } else {
        line.chars[0] = 0;
    }
    // back is the distance really moved, which near the end of the text can be less than asked, so
    // this returns to the same line.
    text_move(&w, -back);
    char out[ENCODE_BUFFER_SIZE * 2];
    int16_t at = 0;
    if (line.chars[0]) at = line_render(indent, line.chars, line.attrs, true, out, (int)sizeof out);
    else out[0] = 0;
    window_delete_line(first_row, at, out);
    select_screen_font(0);
}

// ------------------------------------------------------------ word wrap

void auto_wrap() {
    // Splits the line at the cursor, lets para_format break the part before it, then joins the
    // part after the cursor to the last line that came out. The number of resulting lines, n,
    // decides how much of the screen is drawn again.
    EditState& e = edit_state;
    TextBuffer& w = e.work;
    if (e.line_length == 0 || !(w.flags & TEXT_DOC_MODE) || e.line_state == 0 ||
        w.block_mode != 0 || !settings.insert_mode)
        return;
    // Only blanks before the cursor (typed past the margin on an empty
    // line, or in front of the line's first word): no word to wrap, the
    // blanks stay as typed.
    {
        int16_t before_cursor = (int16_t)(w.column - e.indent_column);
        if (before_cursor > e.line_length) before_cursor = e.line_length;
        bool word = false;
        for (int16_t i = 0; i < before_cursor && !word; ++i) word = work_line.chars[i] != ' ';
        if (!word) return;
    }
    // This commit is only a step of the wrap; the check is left to the commit at the end, so that
    // the word is not checked twice.
    int16_t saved_spelling = settings.spelling_on_typing;
    settings.spelling_on_typing = 0;
    line_commit();
    settings.spelling_on_typing = saved_spelling;
    line_begin_change();
    int16_t idx = cursor_into_line();
    int16_t saved_row = w.row;

    static LineBuffer tail;
    int16_t tail_len = (int16_t)(e.line_length - idx);
    check_or_report(tail_len >= 0 && tail_len <= e.line_length, "ME_EDIT", 512);
    std::memcpy(tail.chars, work_line.chars + idx, (size_t)tail_len + 1);
    std::memcpy(tail.attrs, work_line.attrs + idx, (size_t)tail_len);
    work_line.chars[idx] = 0;
    e.line_length = idx;
    edit_line_sync();
    // Remembered because the formatted line may come back without its closing blank, which is put
    // back below; otherwise a space typed at the end of a word would vanish.
    char before = idx > 0 ? work_line.chars[idx - 1] : 0;
    line_replace(&w, e.indent_column, work_line.chars, work_line.attrs);
    e.line_state = 0;

    w.block_mode = 1;
    w.block_offset = 0;
    int32_t n = para_format(&w, e.indent_column, w.left_margin);
    check_or_report(n != 0, "ME_EDIT", 523);
    text_prev(&w);
    line_fetch();
    if (before == ' ' && e.line_length < LINE_MAX_CHARS) {
        work_line.chars[e.line_length] = ' ';
        work_line.attrs[e.line_length] = w.typing_attribute;
        work_line.chars[++e.line_length] = 0;
        edit_line_sync();
    }
    // Set before the tail is joined, so the cursor stays between the two parts.
    w.column = e.end_column;
    int16_t room = (int16_t)(LINE_MAX_CHARS - e.end_column);
    if (tail_len > room) tail_len = room < 0 ? 0 : room;
    std::memcpy(work_line.chars + e.line_length, tail.chars, (size_t)tail_len);
    std::memcpy(work_line.attrs + e.line_length, tail.attrs, (size_t)tail_len);
    e.line_length = (int16_t)(e.line_length + tail_len);
    work_line.chars[e.line_length] = 0;
    edit_line_sync();
    e.line_state = 1;
    line_commit();
    w.block_mode = 0;

    int16_t rows = edit_rows();
    if (n == 1) {
        w.row = saved_row;
        edit_redraw_row();
    } else if (n == 2) {
        // The first line again on its row, the new one below it.
        static LineBuffer last;
        last = work_line;
        int16_t last_indent = e.indent_column, last_len = e.line_length;
        text_prev(&w);
        line_fetch();
        w.row = saved_row;
        edit_redraw_row();
        text_next(&w);
        work_line = last;
        e.indent_column = last_indent;
        e.line_length = last_len;
        edit_line_sync();
        // With a free row below, the new line is inserted there. On the bottom row, say row 19 of
        // 20, the window scrolls up from row 0 and the cursor stays on 19.
        if (saved_row + 1 < rows) {
            w.row = (int16_t)(saved_row + 1);
            line_draw_scroll_down(w.row);
        } else {
            w.row = (int16_t)(rows - 1);
            line_draw_scroll_up(0);
        }
    } else {
        // Three or more lines: from row 5, n = 4 puts the cursor on row 8, or on the bottom row if
        // that comes sooner, and the window is drawn anew.
        int32_t r = saved_row + n - 1;
        w.row = (int16_t)(r < rows - 1 ? r : rows - 1);
        e.redraw_level = 2;
    }
    mark_modified();
}

// ------------------------------------------------------------ the loop

static void edit_idle() {
    // Leaves the next key in pending_key. A key already there, left by a command or given by the
    // caller, is used without drawing or waiting.
    EditState& e = edit_state;
    if (e.pending_key != 0) return;
    // Drawing waits until no input is queued, so a run of fast keys costs one redraw.
    if (input_pending_none()) {
        if (e.redraw_level > 1) {
            edit_redraw_window();
            status_line_draw();
        }
        position_note_draw();
        e.redraw_level = 0;
    }
    TextBuffer& w = e.work;
    // No cursor while the screen lags behind the text, when its row is outside the window, or over
    // a marked block in graphics mode.
    bool show = e.redraw_level == 0 && w.row >= 0 && w.row < edit_rows() &&
                (!run_state.graphics_mode || w.block_mode == 0);
    if (show) window_set_cursor(w.row, (int16_t)(w.column - w.scroll_column));
    e.waiting = 1;
    e.pending_key = get_key();
    e.waiting = 0;
    if (show) hide_cursor();
    if (!input_pending_none() && e.redraw_level == 0) e.redraw_level = 1;
}

// 1 when the key was handled, 0 when it ends the loop.
static int edit_dispatch(KeyCode k) {
    // Codes above 0 are typed characters. In a single-line field ENTER and ESC end the loop before
    // any group of commands can take them. A key that no group accepts ends the loop and becomes
    // its result.
    EditState& e = edit_state;
    if (k == KEY_NONE || k == KEY_MACRO_END) return 1;
    if (k == KEY_ESC) return e.single_line ? 0 : 1;
    if (k == KEY_ENTER && e.single_line) return 0;
    if (keys_history(k)) return 1;
    if (keys_paste(k)) return 1;
    if (k > 0) return keys_typing(k);
    if (keys_move(k) || keys_edit(k) || keys_block(k) || keys_format(k) || keys_font(k)) return 1;
    return 0;
}

// After an error the line being changed still goes into the text (the
// command that failed left it as it was before): with the reserve, and when
// even that is not enough, it is given up rather than the error frames.
static void line_commit_with_reserve() {
    EditState& e = edit_state;
    if (e.line_state == 0) return;
    try {
        ErrorFrame frame;
        MemReserveOpen reserve;
        line_commit();
    } catch (const ErrorRaised&) {
    }
}

// Set for one call of edit_loop, which clears it on entry; it keeps the first key from replacing
// the text already in a single-line field.
static bool edit_resuming = false;

KeyCode edit_loop_resume(TextBuffer* text, int single_line) {
    edit_resuming = true;
    KeyCode k = edit_loop(text, 0, single_line);
    edit_resuming = false;
    return k;
}

// Edits a copy of the caller's record and writes it back on leaving, by key or by exception. The
// result is the key that ended the loop; after a caught error it is KEY_NONE, or KEY_F10 when F10
// failed in a full text window.
KeyCode edit_loop(TextBuffer* text, KeyCode first_key, int single_line) {
    EditState& e = edit_state;
    e.line_state = 0;
    e.text_changed = 0;
    e.single_line = single_line ? 1 : 0;
    e.first_key_replaces = (single_line && first_key == 0 && !edit_resuming) ? 1 : 0;
    edit_resuming = false;
    if (!text) return KEY_NONE;
    check_or_report(error_frames_in_use() < ERROR_FRAMES_MAX, "ME_EDIT2", 65);
    try {
        ErrorFrame frame;
        e.caller_text = text;
        e.active = 1;
        text_window_draw(text);
        status_line_draw();
        e.redraw_level = 0;
        e.pending_key = first_key;
        bool first_pass = true;
        for (;;) {
            TextBuffer& w = e.work;
            if (e.pending_key == 0) {
                if (w.column > LINE_MAX_CHARS) w.column = LINE_MAX_CHARS;
                if (w.column < 0) w.column = 0;
                // A cursor outside the view is turned into a scroll key, F6 to the left and F5 to
                // the right, which then runs like a typed one.
                if (w.column < w.scroll_column) e.pending_key = KEY_F6;
                else if (w.column >= e.right_limit && w.scroll_column < LINE_MAX_CHARS)
                    e.pending_key = KEY_F5;
            }
            // A key left by the previous command, or the scroll key just set, joins that command's
            // undo step; the caller's first key begins its own.
            bool chained = e.pending_key != 0 && !first_pass;
            first_pass = false;
            edit_idle();
            e.current_key = e.pending_key;
            // Emptied before the dispatch, because a command may leave its follow-up key here.
            e.pending_key = 0;
            edit_step_before(e.current_key, chained);
            int handled = edit_dispatch(e.current_key);
            edit_step_after();
            if (!handled) break;
            e.first_key_replaces = 0;
        }
        {
            // The line goes into the text even when the heap is full, so
            // that the menu, Save and Exit find it there.
            MemReserveOpen reserve;
            line_commit();
        }
        // After the commit, so the last line's change still belongs to the last undo step; the
        // record is copied back after both.
        edit_step_finish();
        *e.caller_text = e.work;
        e.caller_text = nullptr;
        e.active = 0;
        return e.current_key;
    } catch (const ErrorRaised&) {
        line_commit_with_reserve();
        edit_step_finish();
        // The failed command may have left its own temporary block marked, as auto_wrap does while
        // formatting.
        e.work.block_mode = 0;
        if (e.caller_text) *e.caller_text = e.work;
        e.caller_text = nullptr;
        e.active = 0;
        e.line_state = 0;
        e.pending_key = 0;
        KeyCode failed = e.current_key;
        message_wait_key(CP866("Исчерпана оперативная память или неправильная макрокоманда"),
                         "No memory or bad macro");
        // F10 only stores the line before the menu opens: the line is in
        // the text now, and the menu (with Save and Exit) opens all the same.
        return failed == KEY_F10 && !e.single_line ? KEY_F10 : KEY_NONE;
    } catch (...) {
        // Anything else goes on to the caller, but the caller's text first
        // takes the lines as the work copy left them: the work copy may have
        // freed lines the caller's record still pointed at.
        edit_step_finish();
        if (e.caller_text) *e.caller_text = e.work;
        e.caller_text = nullptr;
        e.active = 0;
        e.line_state = 0;
        e.pending_key = 0;
        throw;
    }
}

bool edit_hand_back(TextBuffer* text) {
    EditState& e = edit_state;
    if (!e.active || e.single_line || e.caller_text != text) return false;
    try {
        // A failure here is swallowed: the text is handed back even when the pending line could
        // not be stored.
        line_commit();
    } catch (...) {
    }
    *e.caller_text = e.work;
    bool changed = e.text_changed;
    // With caller_text null, the error paths of edit_loop do not write the record a second time.
    e.caller_text = nullptr;
    e.active = 0;
    return changed;
}
