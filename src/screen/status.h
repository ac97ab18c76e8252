// The three top rows: row 0 the message line, row 1 the menu line, row 2 the
// status line.  Every writer pushes the drawing context first, so status and
// message output never disturbs a window being drawn.
#pragma once
#include <cstdint>
#include "keyboard/keycodes.h"
#include "screen/window.h"

struct TextBuffer;

// Attributes of the three lines (0x07 each); status fields are shown in
// status_line_attribute XOR 0x77 with single plain cells between them.

// ------------------------------------------------------------ save stack
// Three levels of origin, clip, attribute and font (underline not kept).
enum { SAVE_STACK_LEVELS = 3 };
// Saves the context, then the whole screen as window: origin (0, 0), clip
// rows 0-24 x columns 0-79, the attribute, underline off, font 0.  A fourth
// push is a program fault (internal-error report, MS_DISP 176).
void push_draw_context(ScreenAttr attribute);
// Restores origin, clip, attribute and font; underline off.  A pop of the
// empty stack is a program fault (MS_DISP 200).
void pop_draw_context();

// ----------------------------------------------------- message and menu
// Row 0 / row 1: the text from column 0, blanks to column 79; null clears.
void show_message_line(const char* text);
void show_menu_line(const char* text);

// The chosen text of the pair on row 0 / row 1.
void show_top_message(const char* russian, const char* english);
void show_second_message(const char* russian, const char* english);
// The chosen text blinks on row 0, row 1 asks for any key; the key pressed
// is returned and has no other effect.  Rows 0 and 1 are restored afterwards.
KeyCode message_wait_key(const char* russian, const char* english);
// Discards pending input, flashes the text on row 0 until a key is pressed
// (on 7.7 times as long as off) and returns that key.
KeyCode blink_message_until_key(const char* text);

// ------------------------------------------------------------ status line
// Columns: 0-19 mode field, 20 separator, 21-58 title and note, 59
// separator, 60-64 layout indicator, 65 separator, 66-79 date and time.
enum {
    STATUS_ROW = 2,
    STATUS_MODE_COL = 0, STATUS_MODE_WIDTH = 20,
    STATUS_TITLE_COL = 21, STATUS_TITLE_LAST = 58,
    STATUS_LAYOUT_COL = 60, STATUS_LAYOUT_WIDTH = 5,
    STATUS_CLOCK_COL = 66, STATUS_CLOCK_WIDTH = 14,
};
// The first column of the note; length of the title + 22.
struct StatusRows {
    ScreenAttr message_attribute = 0x07;
    ScreenAttr menu_attribute = 0x07;
    ScreenAttr status_attribute = 0x07;
    uint8_t save_stack_depth = 0;
    uint8_t note_column = 0;
};
extern StatusRows status_rows;

// The mode field: text (at most 19 characters) from column 1.
void status_show_mode_field(const char* text);
// A busy note in the mode field, "ЧТЕНИЕ.ЖДИ" / "READING.WAIT".
void status_show_busy(const char* russian, const char* english);
// The text the mode field shows now (the last one written; "" at first), so
// that a short note can put back what it covered.
const char* status_mode_field_text();
// The title field from column 22, cut at column 59; sets note_column.
void status_show_title(const char* text);
// "(" text ")" from note_column, cut at column 58; a text too long for that
// field starts further left (over the end of the title), so that it shows
// whole.
void status_show_note(const char* text);
// The characters that fit between the note's "(" and ")" from note_column.
int16_t status_note_room();
// The layout indicator and the date and time.
void status_show_indicators();

// " ЛАТ "/" LAT ", " РУС "/" RUS ", " lat ", " nat " or " *** ".
const char* status_layout_indicator();
// The month abbreviation (1-12) of the current language.
const char* status_month_name(int month);
// " %2d %s %2d:%02d " into out (at least 15 bytes): 14 characters.
void status_format_clock(char* out, int day, int month, int hour, int minute);

// ----------------------------------------------------------- prompt window
// Lets the user edit `text` in a window without frame at that place and size
// with the question on row 0; 1 when ended by ENTER, 0 by ESC.  The edit
// itself belongs to the editor (editor/prompt.h), which runs it between
// prompt_window_open and prompt_window_close.
int16_t edit_in_prompt_window(const char* question, TextBuffer* text, KeyCode first_key,
                              int16_t row, int16_t col, int16_t height, int16_t width);
// The window handling around the edit: open shows the question and the
// indicators and makes the prompt window current (saving the caller's
// window); close puts the caller's window back.  Used by edit_in_prompt_window.
void prompt_window_open(const char* question, int16_t row, int16_t col, int16_t height, int16_t width);
void prompt_window_close();

// The save stack emptied and note_column 0 (tests).
void status_reset();

// Rows 0 and 1 back to what belongs there while no menu is open: the menu
// hint, which the menus paint; the top of the program registers the painter
// (none: nothing is painted).
void status_set_menu_hint_painter(void (*paint)());
void status_show_menu_hint();
