// The pixel window's picture of the emulated adapter.
#include "platform/window_render.h"

#include <cmath>

// Indexed by the pixel values 0 to 15 that the drawing functions store; entries are 0xRRGGBB.
// Entry 6 has half the green of entry 4's red, which makes brown instead of dark yellow.
const uint32_t window_palette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

bool monochrome(int adapter) { return adapter == ADAPTER_MDA || adapter == ADAPTER_HERCULES; }

// Colours of a text cell: foreground, background, underlined (MDA).
struct CellInk { uint8_t fg, bg; bool underline; };

// Bit 7 of the attribute is blink, so a background has three bits and never goes above 7. In the
// off phase of the blink the foreground takes the background's colour, which leaves the cell
// blank.
CellInk cell_ink(int adapter, uint8_t attr, bool blink_on) {
    CellInk ink;
    ink.underline = false;
    if (monochrome(adapter)) {
        // The monochrome attributes: 0x70 inverse, foreground 1 underlined,
        // 0x00, 0x08, 0x80 and 0x88 blank; bit 3 bright.
        uint8_t fore = attr & 7, back = (attr >> 4) & 7;
        // Attribute 0x09 gives fore 1, back 0 and bright 15: a bright underlined character on
        // black. 0x71 has back 7, so it is plain 7 on black without the line.
        uint8_t bright = (attr & 8) ? 15 : 7;
        if (fore == 0 && back == 7) { ink.fg = 0; ink.bg = 7; }
        else if (fore == 0) { ink.fg = 0; ink.bg = 0; }
        else { ink.fg = bright; ink.bg = 0; ink.underline = fore == 1 && back == 0; }
    } else {
        ink.fg = attr & 15;
        ink.bg = (attr >> 4) & 7;
    }
    if ((attr & 0x80) && !blink_on) {
        ink.fg = ink.bg;
        ink.underline = false;
    }
    return ink;
}

}  // namespace

int window_cell_width(int adapter) { return monochrome(adapter) ? 9 : 8; }
int window_cell_height(int adapter) { return adapter == ADAPTER_CGA ? 8 : 14; }

// Reads 4000 bytes of `cells` (character, then attribute) and a font of `ch` bytes per character,
// so the font must match the adapter's cell height. The picture becomes 720x350 on the monochrome
// adapters, 640x200 on the CGA and 640x350 otherwise.
void window_draw_text(const WindowTextView& v, WindowPicture& out) {
    const int cw = window_cell_width(v.adapter), ch = window_cell_height(v.adapter);
    out.width = 80 * cw;
    out.height = 25 * ch;
    out.pixels.assign(size_t(out.width) * size_t(out.height), 0);
    // The cursor's scan lines: the BIOS keeps them for an 8-line cell, the
    // EGA stretches them over its 14 lines; bit 5 of the start hides it.
    int cur_start = v.cursor_start & 0x1F, cur_end = v.cursor_end & 0x1F;
    if (ch == 14 && cur_end <= 7) {
        cur_start *= 2;
        cur_end = cur_end * 2 + 1;
    }
    if (cur_end >= ch) cur_end = ch - 1;
    // A start below the end line in the cell shows no cursor at all.
    bool cursor = v.cursor_on && !(v.cursor_start & 0x20) && v.cursor_row >= 0 && v.cursor_row < 25 &&
                  v.cursor_col >= 0 && v.cursor_col < 80 && cur_start <= cur_end;
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) {
            uint8_t code = v.cells[(r * 80 + c) * 2], attr = v.cells[(r * 80 + c) * 2 + 1];
            CellInk ink = cell_ink(v.adapter, attr, v.blink_on);
            const uint8_t* glyph = v.font + size_t(code) * size_t(ch);
            // The line-drawing codes repeat their eighth column in the ninth, so that horizontal
            // lines join between cells; other characters leave a gap there.
            bool ninth = cw == 9 && code >= 0xC0 && code <= 0xDF;
            bool here = cursor && r == v.cursor_row && c == v.cursor_col;
            // The cursor shows in the character's own colour, blinking or not.
            uint8_t cursor_ink = monochrome(v.adapter) ? ((attr & 8) ? 15 : 7) : (attr & 15);
            for (int y = 0; y < ch; ++y) {
                uint8_t* row = &out.pixels[size_t(r * ch + y) * size_t(out.width) + size_t(c * cw)];
                if (here && y >= cur_start && y <= cur_end) {
                    for (int x = 0; x < cw; ++x) row[x] = cursor_ink;
                    continue;
                }
                // Bit 8 the leftmost pixel, bit 0 the ninth column.
                unsigned bits = ink.fg == ink.bg ? 0u : unsigned(glyph[y]) << 1;
                if (ninth) bits |= (bits >> 1) & 1;
                if (ink.underline && y == 12) bits = 0x1FF;
                // In 8-pixel cells x stops at 7, so bit 0 is never read.
                for (int x = 0; x < cw; ++x) row[x] = ((bits >> (8 - x)) & 1) ? ink.fg : ink.bg;
            }
        }
    }
}

void window_draw_graphics(int adapter, WindowPicture& out) {
    out.width = video_pixel_width();
    out.height = video_pixel_height();
    // No clearing is needed, since the loop writes every pixel in row order.
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    bool two = adapter == ADAPTER_CGA || monochrome(adapter);
    uint8_t* p = out.pixels.data();
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            uint8_t v = video_pixel(x, y) & 15;
            *p++ = two ? (v ? 15 : 0) : v;
        }
}

// `r` is set in the coordinates of `b`; with equal sizes and equal pixels it is left untouched. A
// change of size reports the whole of `b`.
bool window_changed_rect(const WindowPicture& a, const WindowPicture& b, WindowRect& r) {
    if (a.width != b.width || a.height != b.height) {
        r = {0, 0, b.width, b.height};
        return b.width > 0 && b.height > 0;
    }
    int top = -1, bottom = -1;
    int left = b.width, right = -1;
    for (int y = 0; y < b.height; ++y) {
        const uint8_t* pa = &a.pixels[size_t(y) * size_t(b.width)];
        const uint8_t* pb = &b.pixels[size_t(y) * size_t(b.width)];
        int x0 = 0;
        while (x0 < b.width && pa[x0] == pb[x0]) ++x0;
        if (x0 == b.width) continue;
        // This scan needs no bound: column x0 is known to differ and stops it.
        int x1 = b.width - 1;
        while (pa[x1] == pb[x1]) --x1;
        if (top < 0) top = y;
        bottom = y;
        if (x0 < left) left = x0;
        if (x1 > right) right = x1;
    }
    if (top < 0) return false;
    // Differences in columns 3 to 10 of rows 2 to 5 give {3, 2, 8, 4}.
    r = {left, top, right - left + 1, bottom - top + 1};
    return true;
}

void window_scale(int width, int height, int level, int& sx, int& sy) {
    if (level < 1) level = 1;
    sx = level;
    sy = 1;
    if (width <= 0 || height <= 0) return;
    double want = double(level) * 3.0 * width / (4.0 * height);
    sy = int(std::lround(want));
    if (sy < 1) sy = 1;
}
