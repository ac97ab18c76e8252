// Windows and all output to the screen.  There is one current window, one
// output position and one pen; everything written is cut to the clip
// rectangle in force.  Text mode writes character and attribute bytes, the
// graphics mode draws the same cells with the screen fonts, so no caller
// needs to know which mode is on.
//
// Screen rows: 0 the message line, 1 the menu line, 2 the status line,
// 3-24 the text windows.
#pragma once
#include <cstdint>

// Bits 0-2 foreground, bit 3 intensity, bits 4-6 background, bit 7 blink.
// A window's attribute is background * 16 + foreground; the inverse is the
// attribute XOR 0x77.
using ScreenAttr = uint8_t;
enum : ScreenAttr { SCREEN_ATTR_INVERT = 0x77 };

enum { SCREEN_ROWS = 25, SCREEN_COLS = 80 };

// Frame flags of a window.
using WindowFlags = uint16_t;
enum : WindowFlags {
    frame_single = 0x01,   // single line frame
    frame_double = 0x02,   // double line frame; both bits: half-block frame
    show_title = 0x04,     // the title is centred on the row above the interior
};

// The current window.  Coordinates are absolute screen rows and columns;
// the origin is the first interior cell.
struct WindowGeometry {
    const char* title;     // NUL-terminated, may hold 0xFF escapes; not owned
    WindowFlags flags;
    int16_t origin_row, origin_col;
    int16_t height, width;         // of the interior
    ScreenAttr attribute;
    int16_t inner_top, inner_left, inner_bottom, inner_right;   // inclusive
    int16_t outer_top, outer_left, outer_bottom, outer_right;   // for frame and title
    int16_t first_visible_row;     // inner_top - origin_row
    int16_t first_visible_col;     // inner_left - origin_col
    int16_t visible_width;         // inner_right - inner_left + 1
    int16_t visible_height;        // inner_bottom - inner_top + 1
};

// A caller's snapshot of the current window (the attribute widened).
struct WindowState {
    const char* title;
    int16_t flags;
    int16_t origin_row, origin_col;
    int16_t height, width;
    int16_t attribute;
    int16_t inner_top, inner_left, inner_bottom, inner_right;
    int16_t outer_top, outer_left, outer_bottom, outer_right;
    int16_t first_visible_row, first_visible_col, visible_width, visible_height;
};

// A rectangle of screen cells, its edges included.
struct ClipRect {
    int16_t top, left, bottom, right;
};
// The whole screen.
constexpr ClipRect CLIP_WHOLE_SCREEN = {0, 0, SCREEN_ROWS - 1, SCREEN_COLS - 1};

// The pen: where the next cell goes and how it looks.
struct DrawState {
    int16_t column;            // absolute column of the next cell
    uint16_t row_offset;       // row * row stride
    int16_t row;               // the absolute row itself
    ClipRect clip;             // cells outside it are not written
    ScreenAttr attribute;
    uint8_t underline;         // 0 or 8
    uint8_t font;              // 0-7
    const uint8_t* font_bitmap;    // glyphs of `font` (graphics mode)
    bool outer_clip_active;
    ClipRect saved_clip;       // the inner clip while the outer one is active
};

extern WindowGeometry screen_window;
extern DrawState pen;

// ------------------------------------------------------- absolute output
// Row above or below the clip: every write on it falls outside until the
// next goto.
void screen_goto(int16_t row, int16_t col);
// One cell when the column lies in the clip; the column advances always.
void screen_put_char(uint8_t ch);
// The look-alike glyph of a character CP866 lacks, in its marked colours.
void screen_put_wide(uint8_t glyph);
// A NUL-terminated text with the 0xFF escapes: '_' underline on, '.' off,
// '0'..'7' font, 0xFF one 0xFF character, anything else one 0xFF character
// and then that byte as usual.  Underline and font stay as the text left them.
void screen_put_text(const char* text);
// n blanks / n inverted cells from the position; the column advances by n,
// also for n <= 0 (nothing is drawn then).
void screen_clear_cells(int16_t n);
void screen_invert_cells(int16_t n);
// Scrolls the rectangle (cut to the clip): n < 0 down by -n rows, n > 0 up,
// 0 clears it.  A one-row rectangle is not scrolled.
void scroll_region(int16_t top, int16_t bottom, int16_t left, int16_t right, int16_t n);
// Waits for a retrace before a video access on adapters that snow (CGA).
void snow_wait();

// -------------------------------------------------------- window output
void define_window(const char* title, WindowFlags flags, int16_t origin_row, int16_t origin_col,
                   int16_t height, int16_t width, ScreenAttr attribute,
                   int16_t inner_top, int16_t inner_left, int16_t inner_bottom, int16_t inner_right,
                   int16_t outer_top, int16_t outer_left, int16_t outer_bottom, int16_t outer_right);
void save_window_state(WindowState* state);
// define_window with the fields of a snapshot.
void restore_window_state(const WindowState* state);
// Frame (if any), cleared interior, centred title (with show_title).
void draw_window();
void enter_outer_clip();
void leave_outer_clip();

// row, col are relative to the window's origin.
void window_write_text(int16_t row, int16_t col, const char* text);
void window_clear_cells(int16_t row, int16_t col, int16_t n);
void window_invert_cells(int16_t row, int16_t col, int16_t n);
// The style stays selected afterwards.
void window_put_char(int16_t row, int16_t col, uint8_t ch, uint8_t style);
// underline := style AND 8, font := style AND 3.
void select_screen_font(uint8_t style);
// Selects font 0-7 (the 0xFF escapes reach all eight).
void select_font_number(uint8_t font);
// Opens an empty row at `row` (rows below move down), writes text at col.
void window_insert_line(int16_t row, int16_t col, const char* text);
// Removes row `row` (rows below move up), writes text on the last visible row.
void window_delete_line(int16_t row, int16_t col, const char* text);
// In graphics mode the cursor is an XOR mark: hide it before setting it again.
void window_set_cursor(int16_t row, int16_t col);
void hide_cursor();
// Inverts the ring of cells just outside the rectangle; twice restores.
void window_invert_outline(int16_t row, int16_t col, int16_t height, int16_t width);

// The whole-screen window and a fresh pen, as at program start.
void window_reset();
