// Screen fonts: eight fonts of 256 glyphs, H bytes a glyph (H = the
// adapter's character height), bit 7 the leftmost pixel.  Font n comes from
// the file named after the adapter (CGA3.SFN, EGA3.SFN, MDA3.SFN); a file is
// taken when its length div 256 is H.  Font 0 starts out as the built-in
// 8 x 8 CP866 font; every font that is not loaded shows with font 0.
#pragma once
#include <cstdint>

enum { SCREEN_FONT_COUNT = 8, SCREEN_FONT0_SIZE = 4096 };

extern uint8_t screen_font0[SCREEN_FONT0_SIZE];
extern const uint8_t* screen_font_table[SCREEN_FONT_COUNT];
// The built-in 8 x 8 glyphs (256 x 8 bytes), generated at build time.
extern const uint8_t builtin_font_8x8[256 * 8];
// The 8 x 14 glyphs of font 0 drawn in text-mode pictures (the EGA0.SFN
// file when found, else the 8 x 8 glyphs stretched).
const uint8_t* screen_font_8x14();

// Loads every wanted font (settings.screen_font_wanted) for the adapter's template
// and height; once only.  1 when every wanted font was loaded.
int16_t screen_fonts_load();
// The glyphs of font n (0-7).
const uint8_t* screen_font_bitmap(uint8_t font);
// Forgets the loaded fonts (frees them) and puts the built-in font back.
void screen_fonts_reset();
