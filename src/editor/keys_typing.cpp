// Typing a character: insert and overwrite mode, padding, the 250-character
// limit, page-break lines, word wrap in DOC mode and the check while typing.
#include <cstring>

#include "editor/edit_loop.h"
#include "editor/edit_state.h"
#include "editor/keys.h"
#include "screen/window.h"
#include "base/settings.h"
#include "text/chars.h"
#include "text/text_store.h"
#include "text/wide_chars.h"
#include "keyboard/keyboard.h"

// The attribute of a character typed: the typing attribute, and the slot
// of a character CP866 lacks when the key brought one.
static uint8_t typed_attribute(const TextBuffer& w, KeyCode c) {
    uint8_t a = w.typing_attribute;
    if (key_state.wide_slot && c > 0)
        a = (uint8_t)(a | key_state.wide_slot << ATTR_WIDE_SHIFT);
    return a;
}

// The n characters from text column `column` drawn (the part inside the
// window only: padding that starts left of the window still shows the
// character typed at its end).
static void draw_cells(int16_t column, int16_t index, int16_t n) {
    EditState& e = edit_state;
    if (column + n <= e.work.scroll_column || column >= e.right_limit) return;
    char chars[256];
    uint8_t attrs[256];
    if (n > 255) n = 255;
    std::memcpy(chars, work_line.chars + index, (size_t)n);
    std::memcpy(attrs, work_line.attrs + index, (size_t)n);
    chars[n] = 0;
    line_draw(column, chars, attrs);
}

static void type_char(uint8_t c) {
    EditState& e = edit_state;
    TextBuffer& w = e.work;
    if (w.block_mode != 0) return;
    if (e.single_line && e.first_key_replaces) {
        // The first character typed in a prompt replaces the old answer.
        window_clear_cells(w.row, 0, edit_columns());
        text_clear(&w);
        w.column = 0;
        line_fetch();
    }
    uint8_t state_before = e.line_state, changed_before = e.text_changed;
    line_begin_change();
    if (line_is_page_break()) {
        e.pending_key = KEY_DOWN;
        return;
    }
    // A line holds at most 250 characters: columns 0..249.
    int16_t end_after = e.end_column > w.column ? e.end_column : w.column;
    if (settings.insert_mode ? end_after >= LINE_MAX_CHARS : w.column >= LINE_MAX_CHARS) {
        edit_drop_untouched_new_line(state_before, changed_before);
        return;
    }
    int16_t draw_from = w.column;
    if (w.column < e.indent_column) {
        // Blanks of attribute 0 fill the gap up to the line's first character.
        int16_t gap = (int16_t)(e.indent_column - w.column);
        std::memmove(work_line.chars + gap, work_line.chars, (size_t)e.line_length + 1);
        std::memmove(work_line.attrs + gap, work_line.attrs, (size_t)e.line_length);
        std::memset(work_line.chars, ' ', (size_t)gap);
        std::memset(work_line.attrs, 0, (size_t)gap);
        e.line_length = (int16_t)(e.line_length + gap);
        e.indent_column = w.column;
        edit_line_sync();
    } else if (w.column > e.end_column) {
        // Blanks with the typing attribute pad the line up to the cursor.
        draw_from = e.end_column;
        while (e.end_column < w.column) {
            work_line.chars[e.line_length] = ' ';
            work_line.attrs[e.line_length] = w.typing_attribute;
            ++e.line_length;
            edit_line_sync();
        }
        work_line.chars[e.line_length] = 0;
    }
    int16_t idx = (int16_t)(w.column - e.indent_column);
    e.cursor_index = idx;
    if (!settings.insert_mode) {
        if (idx == e.line_length) {
            if (e.end_column >= LINE_MAX_CHARS) return;
            work_line.chars[idx + 1] = 0;
            ++e.line_length;
            edit_line_sync();
        }
        work_line.chars[idx] = (char)c;
        work_line.attrs[idx] = typed_attribute(w, c);
        draw_cells(draw_from, (int16_t)(draw_from - e.indent_column),
                   (int16_t)(w.column - draw_from + 1));
        ++w.column;
    } else {
        if (e.end_column >= LINE_MAX_CHARS) return;   // a full line takes nothing more
        std::memmove(work_line.chars + idx + 1, work_line.chars + idx,
                     (size_t)(e.line_length - idx) + 1);
        std::memmove(work_line.attrs + idx + 1, work_line.attrs + idx,
                     (size_t)(e.line_length - idx));
        work_line.chars[idx] = (char)c;
        work_line.attrs[idx] = typed_attribute(w, c);
        ++e.line_length;
        edit_line_sync();
        int16_t from = (int16_t)(draw_from - e.indent_column);
        line_draw(draw_from, work_line.chars + from, work_line.attrs + from);
        ++w.column;
    }
    // A full line ends at the column before the right margin: a character
    // typed on the margin column wraps, a blank there only once more
    // follows it.
    if (!e.single_line && (w.column > w.right_margin + 1 || (w.column == w.right_margin + 1 && c != ' ')))
        auto_wrap();
    if (settings.spelling_available && settings.spelling_on_typing) {
        int16_t ci = (int16_t)(w.column - e.indent_column);
        if (ci >= 1 && ci - 1 < e.line_length && !char_is_cyrillic(c) && ci >= 2 &&
            char_is_cyrillic((unsigned char)work_line.chars[ci - 2]))
            edit_check_word((int16_t)(ci - 2));
    }
}

int keys_typing(KeyCode k) {
    EditState& e = edit_state;
    uint8_t c = (uint8_t)k;
    // A space left of the line's first character moves the line (insert
    // mode) or the cursor (overwrite mode) instead of typing a blank.
    if (c == ' ' && e.work.block_mode == 0 && e.line_length > 0 && e.work.column < e.indent_column) {
        if (settings.insert_mode) keys_edit(KEY_CTRL_F6);
        else keys_move(KEY_RIGHT);
        return 1;
    }
    type_char(c);
    return 1;
}
