// Cursor movement: columns, lines, pages, words, tabs and the horizontal
// scroll.
#include <cstring>

#include "editor/edit_loop.h"
#include "editor/edit_state.h"
#include "editor/keys.h"
#include "platform/cp866.h"
#include "screen/status.h"
#include "base/settings.h"
#include "text/chars.h"
#include "text/pages.h"
#include "text/text_store.h"

// Commits first, since the work line belongs to the line being left. The highlight is updated
// before or after the move, depending on which side of the anchor the cursor is.
static void move_up() {
    EditState& e = edit_state;
    TextBuffer& w = e.work;
    line_commit();
    if (e.single_line || !text_has_prev(&w)) return;
    // Below the anchor a move up shrinks the block, so the call is made while the cursor is still
    // on the line that leaves it.
    if (w.block_mode != 0 && w.block_offset > 0) block_highlight();
    text_prev(&w);
    line_fetch();
    bool scrolled = false;
    if (w.row < 0) {
        w.row = 0;
        line_draw_scroll_down(0);
        scrolled = true;
    }
    // Above the anchor the block grows by the line just reached. A row that scrolled into the
    // window also needs its highlight, whichever way the block changes.
    if (w.block_mode != 0 && (w.block_offset < 0 || scrolled)) block_highlight();
}

static void move_down() {
    EditState& e = edit_state;
    TextBuffer& w = e.work;
    line_commit();
    // The test is for a line at the cursor, not below it, so the cursor can go one position past
    // the last line.
    if (e.single_line || !text_has_line(&w)) return;
    // The mirror of move_up: above the anchor a move down shrinks the block.
    if (w.block_mode != 0 && w.block_offset < 0) block_highlight();
    text_next(&w);
    line_fetch();
    bool scrolled = false;
    int16_t rows = edit_rows();
    if (w.row >= rows) {
        w.row = (int16_t)(rows - 1);
        line_draw_scroll_up(0);
        scrolled = true;
    }
    if (w.block_mode != 0 && (w.block_offset > 0 || scrolled)) block_highlight();
}

// A move of the text position that keeps the cursor on its screen row.
static void keep_row_move(int32_t (*mover)(TextBuffer*, int), int direction) {
    TextBuffer& w = edit_state.work;
    line_commit();
    // The movers change w.row along with the position, so it is saved and put back.
    int16_t row = w.row;
    mover(&w, direction);
    w.row = row;
    edit_common_tail();
}

// Gives text_move the form that keep_row_move takes.
static int32_t move_lines(TextBuffer* t, int n) { return text_move(t, n); }

static int tab_stop_at(int16_t column) {
    if (column < 0 || column >= TAB_RULER_SIZE) return 0;
    // The ruler may fill its whole array without a terminator, so the length search is bounded.
    // Columns past its end are no stops.
    int len = (int)strnlen(settings.tab_ruler, TAB_RULER_SIZE);
    return column < len && settings.tab_ruler[column] == '!';
}

static void word_left() {
    EditState& e = edit_state;
    TextBuffer& w = e.work;
    if (w.column > 0) {
        // From the empty space behind the line the first press goes to the end of the text, not to
        // a word.
        if (w.column > e.end_column) {
            cursor_to_column(e.end_column);
            return;
        }
        int16_t idx = cursor_into_line();
        if (idx > 0) {
            // Back over separators first, then over the word. In "ab, cd" from index 4 the first
            // loop stops at 2 and the second at 0.
            while (idx > 0 && !char_is_alnum((unsigned char)work_line.chars[idx - 1])) {
                cursor_step(-1);
                --idx;
            }
            while (idx > 0 && char_is_alnum((unsigned char)work_line.chars[idx - 1])) {
                cursor_step(-1);
                --idx;
            }
        } else {
            cursor_to_column(0);
        }
    } else if (text_has_prev(&w) && !e.single_line) {
        // To the end of the line above.
        text_prev(&w);
        // The line above is visited just to measure it. The position returns at once, and the
        // pending KEY_UP makes the real move through move_up, which commits the current line
        // first.
        int16_t end = (int16_t)(line_indent(&w) + line_visible_length(&w));
        text_next(&w);
        cursor_to_column(end);
        e.pending_key = KEY_UP;
    }
}

static void word_right() {
    EditState& e = edit_state;
    TextBuffer& w = e.work;
    if (w.column < e.end_column) {
        if (w.column < e.indent_column) {
            cursor_to_column(e.indent_column);
            return;
        }
        int16_t idx = (int16_t)(w.column - e.indent_column);
        // The reverse order of word_left: over the rest of the word, then over separators. In "ab,
        // cd" index 0 goes to 2 and then to 4, the start of the next word.
        while (idx < e.line_length && char_is_alnum((unsigned char)work_line.chars[idx])) {
            cursor_step(+1);
            ++idx;
        }
        while (idx < e.line_length && !char_is_alnum((unsigned char)work_line.chars[idx])) {
            cursor_step(+1);
            ++idx;
        }
    } else if (!e.single_line && text_has_line(&w)) {
        // The cursor lands on column 0 of the next line; if that line is indented, another press
        // takes it to the first character.
        cursor_to_column(0);
        e.pending_key = KEY_DOWN;
    }
}

int keys_move(KeyCode k) {
    EditState& e = edit_state;
    TextBuffer& w = e.work;
    switch (k) {
    case KEY_LEFT:
        if (w.column > 0) cursor_step(-1);
        return 1;
    case KEY_RIGHT:
        // Column 250 can be reached, one past the last column that holds a character.
        if (w.column < LINE_MAX_CHARS) cursor_step(+1);
        return 1;
    case KEY_UP:
        move_up();
        return 1;
    case KEY_DOWN:
        move_down();
        return 1;
    case KEY_HOME:
        // The line is stored and read back, so that the column used below is that of the line as
        // stored.
        line_commit();
        line_fetch();
        cursor_to_column(e.indent_column);
        return 1;
    case KEY_END:
        line_commit();
        line_fetch();
        cursor_to_column(e.end_column);
        return 1;
    case KEY_PGUP:
    case KEY_PGDN:
        if (e.single_line) return 1;
        // One line less than the window, so a line of the old page stays in view: 25 rows move by
        // 24 lines.
        keep_row_move(move_lines, (k == KEY_PGUP ? -1 : 1) * (edit_rows() - 1));
        return 1;
    case KEY_CTRL_LEFT:
        word_left();
        return 1;
    case KEY_CTRL_RIGHT:
        word_right();
        return 1;
    case KEY_SHIFT_LEFT:
        cursor_to_column(0);
        return 1;
    case KEY_SHIFT_RIGHT:
        // right_limit is the first column past the window, so the last visible one is one less.
        cursor_to_column((int16_t)(e.right_limit - 1));
        return 1;
    case KEY_SHIFT_UP:
        status_show_busy(CP866("ИДУ ВВЕРХ.ЖДИ"), "GO UP.WAIT");
        line_commit();
        text_move_top(&w);
        w.row = 0;
        edit_common_tail();
        return 1;
    case KEY_SHIFT_DOWN:
        if (e.single_line) return 1;
        status_show_busy(CP866("ИДУ ВНИЗ.ЖДИ"), "GO DOWN.WAIT");
        line_commit();
        text_goto(&w, w.line_count);
        edit_common_tail();
        return 1;
    case KEY_CTRL_PGUP:
        keep_row_move(page_step, -1);
        return 1;
    case KEY_CTRL_PGDN:
        if (e.single_line) return 1;
        keep_row_move(page_step, +1);
        return 1;
    case KEY_SHIFT_PGUP:
        keep_row_move(chapter_step, -1);
        return 1;
    case KEY_SHIFT_PGDN:
        if (e.single_line) return 1;
        keep_row_move(chapter_step, +1);
        return 1;
    case KEY_TAB:
        if (w.column < w.right_margin) {
            // The step comes before the test, so a cursor already on a stop leaves it. With stops
            // at 8 and 16, column 8 goes to 16; without a further stop the right margin ends the
            // loop.
            do cursor_step(+1);
            while (w.column < w.right_margin && !tab_stop_at(w.column));
        }
        return 1;
    case KEY_BACKTAB:
        if (w.column > w.left_margin) {
            do cursor_step(-1);
            while (w.column > w.left_margin && !tab_stop_at(w.column));
        }
        return 1;
    case KEY_F5:
    case KEY_F6:
        if (k == KEY_F5 ? w.scroll_column < LINE_MAX_CHARS : w.scroll_column > 0) {
            line_commit();
            w.scroll_column = (uint8_t)(w.scroll_column + (k == KEY_F5 ? 1 : -1));
            // right_limit depends on scroll_column and must follow each change of it, as drawing
            // and KEY_SHIFT_RIGHT use it.
            e.right_limit = (int16_t)(w.scroll_column + e.area_column + e.area_columns);
            edit_common_tail();
        }
        return 1;
    default:
        return 0;
    }
}
