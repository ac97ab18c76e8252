// Terminal output: a ScreenSnapshot of the emulated adapter becomes the
// escape sequences that bring a terminal from the last frame to this one.
//
// Text mode shows each cell's attribute byte (CGA palette; the monochrome
// attributes on MDA and Hercules).  Graphics mode shows what the cell record
// says was drawn: the colours as shown (two colours on CGA and Hercules),
// italic and bold for the fonts' italic and bold variants, faint for the
// upper group of fonts (4-7), underline, and inverted cells.
#pragma once
#include <cstdint>
#include <string>

#include "platform/pc.h"

enum TermColours { TERM_COLOURS_16 = 0, TERM_COLOURS_TRUE = 1 };

// How one cell looks: colours are CGA palette indices 0-15.
struct CellStyle {
    uint8_t fg = 7, bg = 0;
    bool bold = false, italic = false, faint = false, underline = false, blink = false;
    bool operator==(const CellStyle&) const = default;
};

struct TermRenderer {
    TermColours colours = TERM_COLOURS_TRUE;
    int rows = 25, cols = 80;      // size of the terminal
    bool valid = false;            // `last` is what the terminal shows
    ScreenSnapshot last{};
    bool cursor_visible = false;   // as last sent
    bool notice_shown = false;     // the too-small notice is up
    uint32_t bells = 0;            // bells already rung
};

// The RGB value of CGA colour 0-15, as 0xRRGGBB.
uint32_t term_cga_rgb(int colour);
// The ANSI colour number (0-7) of CGA colour 0-7.
int term_ansi_of_cga(int colour);

// How cell (row, col) of the snapshot is shown.
CellStyle term_cell_style(const ScreenSnapshot& s, int row, int col);
// The SGR sequence that sets `st` (starting from the default rendition).
std::string term_sgr(const CellStyle& st, TermColours colours);

// Appends to `out` the bytes that make the terminal show `s`: only the cells
// that changed since the last frame, the cursor where the program put it
// (hidden when it is off the screen), a bell for each new ring (at most
// one per frame).  Nothing is appended when nothing changed.  A terminal
// smaller than 80 x 25 gets the notice instead.
void term_render_frame(TermRenderer& r, const ScreenSnapshot& s, std::string& out);
// The next frame repaints the whole screen (resize, resume, lost output).
void term_render_invalidate(TermRenderer& r);
// The notice for a terminal smaller than 80 x 25 (bilingual, UTF-8).
void term_render_small_notice(TermRenderer& r, std::string& out);
