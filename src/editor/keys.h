// The key families of the edit loop.  Each handler returns 1 when it took
// the key, 0 when the key is not of its family.
#pragma once
#include "keyboard/keycodes.h"

int keys_typing(KeyCode k);
int keys_move(KeyCode k);
int keys_edit(KeyCode k);
int keys_block(KeyCode k);
int keys_format(KeyCode k);
int keys_font(KeyCode k);
int keys_paste(KeyCode k);            // KEY_PASTE_BEGIN: the pasted text goes in as it is

// Helpers shared by the families.
void edit_common_tail();               // fetch, full redraw when idle
int16_t edit_rows();                   // rows of the text area
int16_t edit_columns();                // columns of the text area
int edit_block_marked();
void edit_redraw_row();                // the cursor row cleared and drawn again
void edit_line_sync();                 // end_column from indent and length
// A command began a change on a line past the end and did nothing with it:
// the new line is dropped again so that nothing is stored that was not typed.
void edit_drop_untouched_new_line(uint8_t state_before, uint8_t changed_before);
// The line at window row `r` (r >= row) drawn with window_delete_line on the
// bottom row after a row of the window was removed.
void edit_scroll_rows_below_up(int16_t first_row);
