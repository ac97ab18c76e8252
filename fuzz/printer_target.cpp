// The stand-in printer's reader: an ESC/P stream from anywhere (a driver
// file from elsewhere, a text with stray escapes).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/printer_escp.h"
#include "platform/printer_render.h"
#include "targets.h"

namespace {

void broken(const char* target, const char* what) {
    if (fuzz_failure_hook) fuzz_failure_hook(target, what);
    std::fprintf(stderr, "fuzz %s: %s\n", target, what);
    std::abort();
}

}  // namespace

int fuzz_printer(const uint8_t* data, size_t size) {
    static const char* const name = "printer";
    if (size == 0) return 0;
    // Byte 0: bit 0 the head (9 or 24 pins), bits 1-3 the size of the
    // pieces the stream comes in (1 .. 128 bytes), bit 4 a page drawn.
    EscpSetup setup;
    setup.pins = (data[0] & 1) ? 9 : 24;
    size_t piece = size_t(1) << ((data[0] >> 1) & 7);
    bool draw = data[0] & 0x10;
    int drawn = 0;
    const int32_t deepest = std::max(setup.paper_height, 22 * ESCP_UNITS_PER_INCH);
    auto check = [&](const EscpPage& page) {
        for (const EscpGlyph& g : page.glyphs) {
            if (g.x < 0 || g.x > page.width || g.y < 0 || g.y >= deepest || g.advance <= 0)
                broken(name, "a character off the paper");
            if (g.width_factor < 1 || g.width_factor > 2 || g.height_factor < 1 || g.height_factor > 2)
                broken(name, "a character of a size the printer has not");
        }
        for (const EscpRule& r : page.rules)
            if (r.x0 < 0 || r.x1 <= r.x0 || r.x1 > page.width) broken(name, "an underline off the line");
        for (const EscpDot& d : page.dots)
            if (d.x < 0 || d.x > page.width || d.y < 0 || d.diameter == 0) broken(name, "a dot off the paper");
        if (draw && drawn++ < 2) {
            std::string png;
            if (!printer_render_page_png(page, setup.pins, 12, &png) || png.size() < 8)
                broken(name, "a page that cairo could not draw");
        }
        return true;
    };
    EscpPrinter printer(setup, check);
    size_t at = 1;
    while (at < size) {
        size_t n = std::min(piece, size - at);
        if (!printer.write(data + at, n)) broken(name, "the printer stopped with a sink that takes all");
        at += n;
    }
    printer.finish();
    if (printer.pages > long(size) * 9 + 1) broken(name, "more pages than the stream can make");
    // The same stream in one piece lays the same pages.
    long unknown = 0;
    std::vector<EscpPage> whole = escp_print(setup, data + 1, size - 1, &unknown);
    if (int(whole.size()) != printer.pages || unknown != printer.unknown_commands)
        broken(name, "the pieces of a stream print otherwise than the whole");
    return 0;
}
