// Print units: the print selection and the conversions between millimetres,
// font-0 characters and printer dots of the driver in force.
#include "base/print_units.h"

#include "base/printer_driver.h"

// Quality starts at the top; start-up lowers it to the driver's levels.

namespace {
const double inches_per_mm = 0.03937;

// Symbols and millimetres are counted in 16 bits: a count beyond them (a
// driver of very fine dots with a narrow font, or a width far past any
// paper) is the largest count, truncated toward zero otherwise.
int16_t to_16_bits(double x) {
    if (x != x) return 0;
    if (x >= 32767) return 32767;
    if (x <= -32768) return -32768;
    return int16_t(x);
}
}

void print_select(int16_t quality, int16_t font_set) {
    settings.print_quality = quality;
    settings.print_font_set = font_set;
}

int16_t font_default_width(int font) {
    const PrinterFont* f = printer_font_for(settings.print_font_set, font);
    return f ? f->default_width : 0;
}

int16_t char_print_width(uint8_t ch, uint8_t attr) {
    const PrinterFont* f = printer_font_for(settings.print_font_set, attr & 7);
    if (!f) return 0;
    if (f->font_redirect && f->code_redirect) {
        // The redirect tables say which font really prints the code and
        // what code goes out; codes outside the tables are not redirected.
        int k = int(ch) - f->first_code;
        if (k >= 0 && k < f->redirect_length) {
            uint8_t nf = f->font_redirect[k];
            ch = f->code_redirect[k];
            if (nf >= printer_driver.font_count) return 0;
            f = &printer_driver.fonts[nf];
        }
    }
    if (!f->width_table) return f->default_width;
    if (ch < f->first_code || ch > f->last_code) return 0;
    return f->width_table[ch - f->first_code];
}

int32_t mm_to_dots(int32_t mm) {
    return int32_t(mm * inches_per_mm * printer_driver.horizontal_dpi);
}

int16_t mm_to_symbols(int32_t mm) {
    int16_t w = font_default_width(0);
    if (w <= 0) return 0;
    return to_16_bits(mm * inches_per_mm * printer_driver.horizontal_dpi / w);
}

int16_t symbols_to_mm(int32_t n) {
    // The product is taken in 32 bits: wide fonts would otherwise wrap it
    // into a negative width.
    int32_t dots = n * int32_t(font_default_width(0));
    double per_mm = printer_driver.horizontal_dpi * inches_per_mm;
    if (per_mm <= 0) return 0;
    return to_16_bits(dots / per_mm);
}

int32_t line_spacing_dots(double hundredths) {
    double dots = printer_driver.vertical_dpi * hundredths / 100;
    // The feed is counted in 16 bits: a spacing beyond it (a print command
    // asking for thousands of intervals) is the largest feed.
    if (dots != dots) return 0;
    if (dots > 32767) return 32767;
    if (dots < -32767) return -32767;
    return int32_t(dots);
}
