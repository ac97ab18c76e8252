// Drawing cells into the pixel memory of the CGA, EGA and Hercules in
// graphics mode.  Used by the window output; the cell is given by screen
// row and column, the look by the pen (font bitmap, attribute, underline).
#pragma once
#include <cstdint>

// Every pixel byte written through video_read and video_write one at a
// time, the EGA's through the ports, instead of the adapter's whole-glyph and
// whole-run calls (the same pixels, latches and registers; tests compare).
struct GraphicsOptions {
    bool byte_by_byte = false;
};
extern GraphicsOptions graphics_options;

// Draws the glyph of ch in the cell.
void graphics_put_char(int16_t row, int16_t col, uint8_t ch);
// Draws the glyphs of chars[0 .. n - 1] in the cells first .. first + n - 1
// of the row, all in the pen's font, underline and colours: the same pixels
// and cell records as graphics_put_char cell by cell, in one pass.
void graphics_put_run(int16_t row, int16_t first, const uint8_t* chars, int16_t n);
// Blank / inverted cell boxes, columns first .. first + n - 1.
void graphics_clear_cells(int16_t row, int16_t first, int16_t n);
void graphics_invert_cells(int16_t row, int16_t first, int16_t n);
// Hercules: the rectangle's pixels move one text row (n > 0 up, n < 0 down),
// the vacated row is cleared.  CGA: one row down, the vacated row is left.
void graphics_scroll(int16_t top, int16_t bottom, int16_t left, int16_t right, int16_t n);
// The rows a scroll of n leaves behind no longer show what their records say.
void graphics_mark_vacated(int16_t top, int16_t bottom, int16_t left, int16_t right, int16_t n);
// The shown colours of a cell in graphics mode (bg * 16 + fg).
uint8_t graphics_shown_colours(uint8_t attribute);
