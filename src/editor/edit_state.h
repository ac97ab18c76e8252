// The edit loop's state: one global instance (the loop is never active
// twice at the same time).  The work line (the current line without its
// indent) is the store's global LineBuffer `work_line`.
#pragma once
#include <cstdint>
#include "keyboard/keycodes.h"
#include "text/text_store.h"

struct EditState {
    TextBuffer work;                 // working copy of the caller's text
    TextBuffer* caller_text = nullptr;
    int16_t indent_column = 0;       // text column of the work line's first character
    int16_t line_length = 0;         // characters in the work line
    int16_t end_column = 0;          // indent_column + line_length
    int16_t cursor_index = 0;        // cursor column - indent_column
    uint8_t line_state = 0;          // 0 as stored, 1 changed, 2 new (not yet in the text)
    KeyCode pending_key = 0;         // processed next instead of reading a key
    KeyCode current_key = 0;
    uint8_t redraw_level = 0;        // 0 up to date, 1 note stale, 2 whole window
    uint8_t single_line = 0;         // editing a one-line prompt
    int16_t first_key_replaces = 0;  // the first character typed erases the content
    int16_t right_limit = 0;         // first text column right of the window (scroll + columns)
    int16_t area_row = 0, area_column = 0, area_columns = 80, area_rows = 22;
    int16_t render_column = 0;       // window column where the last drawn line starts
    uint8_t text_changed = 0;
    uint8_t active = 0;              // the loop is running
    uint8_t waiting = 0;             // the loop itself waits for its next key (no command runs)
};
extern EditState edit_state;

// The edit loop entered again on a text whose editing goes on (a prompt
// after the help): the first character typed does not replace the content.
KeyCode edit_loop_resume(TextBuffer* text, int single_line);

// The LineBuffer of the current line.
void line_fetch();
void line_commit();
void line_begin_change();
int16_t cursor_into_line();
void cursor_step(int d);
void cursor_to_column(int16_t c);
// Drawing the cursor row and scrolling the window by one row.
void line_draw(int16_t column, const char* chars, const uint8_t* attrs);
void line_draw_scroll_up(int16_t row);
void line_draw_scroll_down(int16_t row);
void block_highlight();
void block_column_toggle();
int window_attach(TextBuffer* text);
void auto_wrap();
// The work line is a page-break line.
bool line_is_page_break();
