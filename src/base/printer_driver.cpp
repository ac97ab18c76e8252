// The printer driver record and the built-in driver that is in force until a
// driver file replaces it.
#include "base/printer_driver.h"

namespace {

char builtin_font_name[] = "DEFAULT";
char builtin_set_name[] = "DEFAULT";
uint8_t builtin_vertical_move[] = {1, 0x0A};   // a line feed moves one dot row
uint8_t builtin_form_feed[] = {1, 0x0C};

PrinterFont builtin_fonts[1];
FontSet builtin_font_sets[1];
PassRecord builtin_passes[1];

}  // namespace

PrinterDriver printer_driver;
int16_t printer_driver_loaded = 0;

void printer_driver_use_builtin() {
    PrinterFont f;
    f.name = builtin_font_name;
    f.first_code = 1;
    f.last_code = 255;
    f.default_width = 24;
    f.space_width = 24;
    builtin_fonts[0] = f;

    FontSet s;
    s.name = builtin_set_name;   // all eight font numbers print with font 0
    builtin_font_sets[0] = s;

    PassRecord p;
    p.advance = 1;
    p.bitmap = 0;
    p.min_quality = 0;
    builtin_passes[0] = p;

    PrinterDriver d;
    d.font_count = 1;
    d.font_set_count = 1;
    d.horizontal_dpi = 240;
    d.vertical_dpi = 4;
    d.vertical_move_max = 1;
    d.vertical_move = builtin_vertical_move;
    d.form_feed = builtin_form_feed;
    d.pass_count = 1;
    d.quality_levels = 0;
    d.passes = builtin_passes;
    d.fonts = builtin_fonts;
    d.font_sets = builtin_font_sets;
    printer_driver = d;
    printer_driver_loaded = 0;
}

namespace {
// The built-in driver is in force from the start, before main() runs.
struct BuiltinAtStart { BuiltinAtStart() { printer_driver_use_builtin(); } } builtin_at_start;
}  // namespace

const PrinterFont* printer_font_for(int16_t font_set, int font) {
    const PrinterDriver& d = printer_driver;
    if (!d.font_sets || !d.fonts || font_set < 0 || font_set >= d.font_set_count) return nullptr;
    if (font < 0 || font > 7) return nullptr;
    uint8_t k = d.font_sets[font_set].font_of[font];
    if (k >= d.font_count) return nullptr;
    return &d.fonts[k];
}
