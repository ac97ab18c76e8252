// Print units and widths: the current print selection and the conversions
// between millimetres, symbols and printer dots of the driver in force.
// "Symbols" are characters of font 0 of the current font set.
#pragma once
#include <cstdint>

#include "base/settings.h"

// The print selection (settings.print_quality, settings.print_font_set),
// set together.
void print_select(int16_t quality, int16_t font_set);

// Default width in dots of the printer font that the current font set gives
// to font number `font` (pass bits 0..2 of a CharAttr, never a whole one).
int16_t font_default_width(int font);
// Width in dots of `ch` printed with the font of attribute `attr` (bits 0..2).
int16_t char_print_width(uint8_t ch, uint8_t attr);

int32_t mm_to_dots(int32_t mm);            // mm x 0.03937 x horizontal dpi
int16_t mm_to_symbols(int32_t mm);         // the same in font-0 characters
int16_t symbols_to_mm(int32_t n);          // n font-0 characters in mm
// Vertical distance of x hundredths of an inch in vertical dots (may be 0;
// a print job then uses 1).
int32_t line_spacing_dots(double hundredths);
