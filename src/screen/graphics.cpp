// Cells in pixel memory.  Geometry of scan line y of cell (r, c):
//   CGA       byte 0x2000 * (y mod 2) + 80 * (4r + y div 2) + c, 8 lines
//   EGA       byte 80 * (14r + y) + c in all four planes, 14 lines
//   Hercules  line L = 14r + y at 0x2000 * (L mod 4) + 90 * (L div 4),
//             the cell's 9 pixels from pixel 9c (byte c + c div 8)
// Every cell drawn also updates the platform's record of the cell.
#include "screen/graphics.h"

#include <cstring>

#include "platform/pc.h"
#include "platform/video.h"
#include "screen/adapter.h"
#include "screen/screen_fonts.h"
#include "screen/window.h"

// Cells whose pixels a scroll left behind without drawing them as their
// records say (the vacated rows): never taken as already showing anything.
static bool cell_stale[25][80];

GraphicsOptions graphics_options;

namespace {

// ------------------------------------------------------------- EGA ports
enum : uint16_t { EGA_SEQ_INDEX = 0x3C4, EGA_SEQ_DATA = 0x3C5, EGA_GC_INDEX = 0x3CE, EGA_GC_DATA = 0x3CF };
enum : uint8_t { GC_SET_RESET = 0, GC_ENABLE_SET_RESET = 1, GC_DATA_ROTATE = 3, GC_MODE = 5, GC_BIT_MASK = 8 };
enum : uint8_t { SEQ_MAP_MASK = 2 };

inline void gc_set(uint8_t index, uint8_t value) {
    port_out(EGA_GC_INDEX, index);
    port_out(EGA_GC_DATA, value);
}
inline void seq_set(uint8_t index, uint8_t value) {
    port_out(EGA_SEQ_INDEX, index);
    port_out(EGA_SEQ_DATA, value);
}

// Write mode 2: the written value is a colour, the bit mask chooses the
// pixels that take it; the others keep the latched byte.
void ega_begin_paint() {
    seq_set(SEQ_MAP_MASK, 0x0F);
    gc_set(GC_ENABLE_SET_RESET, 0);
    gc_set(GC_DATA_ROTATE, 0x00);
    gc_set(GC_MODE, 2);
}
void ega_end() {
    gc_set(GC_BIT_MASK, 0xFF);
    gc_set(GC_DATA_ROTATE, 0x00);
    gc_set(GC_MODE, 0);
}
// One paint step: the bit mask selected, the byte read (which loads the
// latches), the colour written.  The adapter also takes a whole glyph or a
// whole run of cells of such steps in one call.
inline void ega_paint(uint32_t off, uint8_t mask, uint8_t colour) {
    uint16_t seg = screen_adapter.params.graphics_segment;
    gc_set(GC_BIT_MASK, mask);
    (void)video_read(seg, off);
    video_write(seg, off, colour);
}
void ega_paint_glyph(uint32_t first, const uint8_t* bits, uint8_t fg, uint8_t bg) {
    if (!graphics_options.byte_by_byte) {
        video_ega_paint_glyph(screen_adapter.params.graphics_segment, first, 80, 14, bits, fg, bg);
        return;
    }
    for (int y = 0; y < 14; ++y) {
        ega_paint(first + 80u * uint32_t(y), bits[y], fg);
        ega_paint(first + 80u * uint32_t(y), uint8_t(~bits[y]), bg);
    }
}
// The 14 lines of n cells from `first`, every byte with one mask and colour.
void ega_paint_cells(uint32_t first, int n, uint8_t mask, uint8_t colour) {
    if (!graphics_options.byte_by_byte) {
        video_ega_paint_box(screen_adapter.params.graphics_segment, first, 80, 14, n, mask, colour);
        return;
    }
    for (int y = 0; y < 14; ++y)
        for (int c = 0; c < n; ++c) ega_paint(first + 80u * uint32_t(y) + uint32_t(c), mask, colour);
}

inline uint32_t ega_offset(int row, int col, int y) { return 80u * uint32_t(14 * row + y) + uint32_t(col); }
inline uint32_t cga_offset(int row, int col, int y) {
    return 0x2000u * uint32_t(y & 1) + 80u * uint32_t(4 * row + (y >> 1)) + uint32_t(col);
}
inline uint32_t herc_line(int line) { return 0x2000u * uint32_t(line & 3) + 90u * uint32_t(line >> 2); }

// The one-bit framebuffer of the CGA or the Hercules card: plain memory,
// read and written in place (byte for byte what video_read and video_write
// would do there).
struct Frame {
    uint16_t seg;
    uint8_t* mem;
    explicit Frame(uint32_t size)
        : seg(screen_adapter.params.graphics_segment), mem(graphics_options.byte_by_byte ? nullptr : video_bytes(seg, 0, size)) {}
    uint8_t get(uint32_t off) const { return mem ? mem[off] : video_read(seg, off); }
    void set(uint32_t off, uint8_t b) const {
        if (mem)
            mem[off] = b;
        else
            video_write(seg, off, b);
    }
};
constexpr uint32_t kCgaFrame = 0x4000, kHercFrame = 0x8000;

// Hercules: the nine pixels of column c on pixel line L, as bits 8..0
// (bit 8 leftmost).  xor_them false: set them to `bits`; true: XOR them with `bits`.
void herc_put9(const Frame& f, int line, int col, uint16_t bits, bool xor_them) {
    uint32_t base = herc_line(line);
    int x = 9 * col;
    uint32_t b = base + uint32_t(x >> 3);
    int shift = 7 - (x & 7);                  // the 9 bits within a 16-bit word
    uint16_t mask = uint16_t(0x1FF << shift);
    uint16_t val = uint16_t((bits & 0x1FF) << shift);
    uint16_t old = uint16_t((f.get(b) << 8) | f.get(b + 1));
    uint16_t now = xor_them ? uint16_t(old ^ val) : uint16_t((old & ~mask) | val);
    f.set(b, uint8_t(now >> 8));
    f.set(b + 1, uint8_t(now));
}

// Hercules, in place: the cells col .. col + n - 1 of pixel line `line` take
// the nine pixels bits[0 .. n - 1] each (bits 8..0, bit 8 leftmost),
// composed left to right a byte at a time; the pixels left of the first cell
// and right of the last stay as they were.  The same bytes as herc_put9 cell
// by cell.
void herc_put9_run(uint8_t* mem, int line, int col, int n, const uint16_t* bits) {
    int x = 9 * col;
    uint8_t* at = mem + herc_line(line) + uint32_t(x >> 3);
    int have = x & 7;                          // pixels of the first byte kept
    uint32_t acc = have ? uint32_t(*at >> (8 - have)) : 0;
    for (int k = 0; k < n; ++k) {
        acc = (acc << 9) | bits[k];
        have += 9;
        *at++ = uint8_t(acc >> (have - 8));
        have -= 8;
        if (have >= 8) {
            have -= 8;
            *at++ = uint8_t(acc >> have);
        }
    }
    if (have > 0) {
        uint8_t keep = uint8_t(0xFF >> have);
        *at = uint8_t((uint8_t(acc << (8 - have)) & ~keep) | (*at & keep));
    }
}

// Hercules, in place: pixels x0..x1 of a pixel line cleared, or complemented.
void herc_fill_pixels(uint8_t* mem, int line, int x0, int x1, bool invert) {
    uint8_t* base = mem + herc_line(line);
    int b0 = x0 >> 3, b1 = x1 >> 3;
    uint8_t head = uint8_t(0xFF >> (x0 & 7)), tail = uint8_t(0xFF << (7 - (x1 & 7)));
    auto apply = [&](uint8_t* p, uint8_t mask) { *p = invert ? uint8_t(*p ^ mask) : uint8_t(*p & ~mask); };
    if (b0 == b1) {
        apply(base + b0, uint8_t(head & tail));
        return;
    }
    apply(base + b0, head);
    if (invert)
        for (int b = b0 + 1; b < b1; ++b) base[b] = uint8_t(~base[b]);
    else
        std::memset(base + b0 + 1, 0, size_t(b1 - b0 - 1));
    apply(base + b1, tail);
}

// Hercules: the nine pixels of a glyph line (the 9th repeats the 8th for the
// box-drawing characters), or a full line for underline.
inline uint16_t herc_glyph_bits(uint8_t ch, uint8_t line_bits, bool underline_line) {
    if (underline_line) return 0x1FF;
    uint16_t bits = uint16_t(line_bits << 1);
    if (ch >= 0xB0 && ch <= 0xDF && (line_bits & 1)) bits |= 1;
    return bits;
}

// Hercules: pixels x0..x1 of line `dst` take those of line `src`; the rest of
// the edge bytes stays as it was.
void herc_copy_pixels(const Frame& f, int dst, int src, int x0, int x1) {
    uint32_t d = herc_line(dst), s = herc_line(src);
    int b0 = x0 >> 3, b1 = x1 >> 3;
    if (f.mem && b1 - b0 >= 2) {
        // the masked edge bytes, and the whole bytes between them at once
        herc_copy_pixels(f, dst, src, x0, b0 * 8 + 7);
        std::memmove(f.mem + d + uint32_t(b0 + 1), f.mem + s + uint32_t(b0 + 1), size_t(b1 - b0 - 1));
        herc_copy_pixels(f, dst, src, b1 * 8, x1);
        return;
    }
    for (int byte = b0; byte <= b1; ++byte) {
        int lo = byte * 8, hi = lo + 7;
        uint8_t mask = 0xFF;
        if (x0 > lo) mask &= uint8_t(0xFF >> (x0 - lo));
        if (x1 < hi) mask &= uint8_t(0xFF << (hi - x1));
        uint8_t from = f.get(s + uint32_t(byte));
        uint8_t to = f.get(d + uint32_t(byte));
        f.set(d + uint32_t(byte), uint8_t((to & ~mask) | (from & mask)));
    }
}

// Cuts a run of cells to the screen's 80 columns; false when nothing of it,
// or not its row, is on the screen.
bool on_screen_run(int16_t row, int16_t& first, int16_t& n) {
    if (row < 0 || row >= 25 || n <= 0) return false;
    int lo = first, hi = first + n - 1;
    if (lo < 0) lo = 0;
    if (hi > 79) hi = 79;
    if (lo > hi) return false;
    first = int16_t(lo);
    n = int16_t(hi - lo + 1);
    return true;
}

bool two_colour() { return screen_adapter.type == ADAPTER_TYPE_CGA || screen_adapter.type == ADAPTER_TYPE_HERCULES; }

void record_cell(int row, int col, uint8_t ch, uint8_t shown, bool underline) {
    CellRecord rec;
    rec.ch = ch;
    rec.attr = shown;
    rec.font = pen.font;
    rec.underline = underline;
    rec.flags = 0;
    video_cell_set(row, col, rec);
    if (row >= 0 && row < 25 && col >= 0 && col < 80) cell_stale[row][col] = false;
}

}  // namespace

uint8_t graphics_shown_colours(uint8_t attribute) {
    return two_colour() ? uint8_t(0x07) : attribute;
}


void graphics_mark_vacated(int16_t top, int16_t bottom, int16_t left, int16_t right, int16_t n) {
    int16_t first = top, last = bottom;
    if (n > 0 && bottom - n + 1 > top) first = int16_t(bottom - n + 1);
    if (n < 0 && top - n - 1 < bottom) last = int16_t(top - n - 1);
    for (int r = first; r <= last; ++r)
        for (int c = left; c <= right; ++c)
            if (r >= 0 && r < 25 && c >= 0 && c < 80) cell_stale[r][c] = true;
}

static inline bool cell_fresh(int row, int col) {
    return row >= 0 && row < 25 && col >= 0 && col < 80 && !cell_stale[row][col];
}

// A cell whose record already shows the same character, colours, font and
// underline, not inverted, has those pixels: drawing it again would change
// nothing (every pixel operation keeps the cell records, the cursor mark and
// the inversions included).
static inline bool cell_already_shows(int16_t row, int16_t col, uint8_t ch, uint8_t shown, bool under) {
    if (!cell_fresh(row, col)) return false;
    const CellRecord& cur = video_cell_rows()[row * 80 + col];
    return cur.ch == ch && cur.attr == shown && cur.font == pen.font && cur.underline == under &&
           cur.flags == 0;
}

void graphics_put_char(int16_t row, int16_t col, uint8_t ch) {
    if (row < 0 || row >= 25 || col < 0 || col >= 80) return;
    const uint8_t* font = pen.font_bitmap ? pen.font_bitmap : screen_font_bitmap(pen.font);
    int h = screen_adapter.params.char_height;
    const uint8_t* glyph = font + size_t(ch) * size_t(h);
    bool under = pen.underline != 0;
    if (font == screen_font_bitmap(pen.font) &&
        cell_already_shows(row, col, ch, graphics_shown_colours(pen.attribute), under))
        return;
    switch (screen_adapter.type) {
        case ADAPTER_TYPE_CGA: {
            Frame f(kCgaFrame);
            for (int y = 0; y < 8; ++y) f.set(cga_offset(row, col, y), glyph[y]);
            if (under) f.set(cga_offset(row, col, 7), 0xFF);
            break;
        }
        case ADAPTER_TYPE_HERCULES: {
            Frame f(kHercFrame);
            for (int y = 0; y < 14; ++y)
                herc_put9(f, 14 * row + y, col, herc_glyph_bits(ch, glyph[y], under && y == 13), false);
            break;
        }
        case ADAPTER_TYPE_EGA: {
            // Each line: the glyph's pixels in the foreground colour, then
            // the others in the background colour.
            uint8_t fg = pen.attribute & 15, bg = (pen.attribute >> 4) & 15;
            uint8_t bits[14];
            for (int y = 0; y < 14; ++y) bits[y] = glyph[y];
            if (under) bits[13] = 0xFF;
            ega_begin_paint();
            ega_paint_glyph(ega_offset(row, col, 0), bits, fg, bg);
            ega_end();
            break;
        }
        default: return;
    }
    record_cell(row, col, ch, graphics_shown_colours(pen.attribute), under);
}

void graphics_put_run(int16_t row, int16_t first, const uint8_t* chars, int16_t n) {
    int16_t from = first;
    if (!on_screen_run(row, first, n)) return;
    chars += first - from;
    if (graphics_options.byte_by_byte) {
        for (int k = 0; k < n; ++k) graphics_put_char(row, int16_t(first + k), chars[k]);
        return;
    }
    const uint8_t* font = pen.font_bitmap ? pen.font_bitmap : screen_font_bitmap(pen.font);
    const bool known_font = font == screen_font_bitmap(pen.font);
    const int h = screen_adapter.params.char_height;
    const bool under = pen.underline != 0;
    const uint8_t shown = graphics_shown_colours(pen.attribute);
    auto glyph = [&](int k) { return font + size_t(chars[k]) * size_t(h); };
    // Painted: from the first cell that does not already show its character
    // to the last one (see cell_already_shows); the cells between that do
    // are painted again with the pixels they have.
    auto stretches = [&](auto paint) {
        auto shows = [&](int k) {
            return known_font && cell_already_shows(row, int16_t(first + k), chars[k], shown, under);
        };
        int lo = 0, hi = n - 1;
        while (lo <= hi && shows(lo)) ++lo;
        while (hi >= lo && shows(hi)) --hi;
        if (lo <= hi) paint(lo, hi - lo + 1);
    };
    switch (screen_adapter.type) {
        case ADAPTER_TYPE_CGA: {
            Frame f(kCgaFrame);
            stretches([&](int start, int count) {
                for (int y = 0; y < 8; ++y) {
                    uint32_t off = cga_offset(row, first + start, y);
                    for (int k = start; k < start + count; ++k, ++off)
                        f.set(off, under && y == 7 ? uint8_t(0xFF) : glyph(k)[y]);
                }
            });
            break;
        }
        case ADAPTER_TYPE_HERCULES: {
            Frame f(kHercFrame);
            stretches([&](int start, int count) {
                uint16_t bits[80];
                for (int y = 0; y < 14; ++y) {
                    for (int k = 0; k < count; ++k)
                        bits[k] = herc_glyph_bits(chars[start + k], glyph(start + k)[y], under && y == 13);
                    if (f.mem) {
                        herc_put9_run(f.mem, 14 * row + y, first + start, count, bits);
                        continue;
                    }
                    for (int k = 0; k < count; ++k) herc_put9(f, 14 * row + y, first + start + k, bits[k], false);
                }
            });
            break;
        }
        case ADAPTER_TYPE_EGA: {
            uint8_t fg = pen.attribute & 15, bg = (pen.attribute >> 4) & 15;
            bool begun = false;
            stretches([&](int start, int count) {
                uint8_t bits[14 * 80];   // line by line along the run
                for (int k = 0; k < count; ++k) {
                    const uint8_t* g = glyph(start + k);
                    for (int y = 0; y < 14; ++y) bits[y * count + k] = g[y];
                }
                if (under) std::memset(bits + 13 * count, 0xFF, size_t(count));
                if (!begun) ega_begin_paint();
                begun = true;
                video_ega_paint_glyph_run(screen_adapter.params.graphics_segment, ega_offset(row, first + start, 0), 80,
                                          14, count, bits, fg, bg);
            });
            if (begun) ega_end();
            break;
        }
        default: return;
    }
    for (int k = 0; k < n; ++k) record_cell(row, first + k, chars[k], shown, under);
}

void graphics_clear_cells(int16_t row, int16_t first, int16_t n) {
    if (!on_screen_run(row, first, n)) return;
    // Cells that already show a blank in these colours keep their pixels;
    // clear only the run between the first and the last one that does not.
    {
        uint8_t shown = graphics_shown_colours(pen.attribute);
        const CellRecord* recs = video_cell_rows() + row * 80;
        auto blank = [&](int c) {
            if (!cell_fresh(row, c)) return false;
            const CellRecord& cur = recs[c];
            return cur.ch == ' ' && cur.attr == shown && !cur.underline && cur.flags == 0;
        };
        int16_t lo = first, hi = int16_t(first + n - 1);
        while (lo <= hi && blank(lo)) record_cell(row, lo++, ' ', shown, false);
        while (hi >= lo && blank(hi)) record_cell(row, hi--, ' ', shown, false);
        if (lo > hi) return;
        first = lo;
        n = int16_t(hi - lo + 1);
    }
    switch (screen_adapter.type) {
        case ADAPTER_TYPE_CGA: {
            Frame f(kCgaFrame);
            for (int y = 0; y < 8; ++y)
                for (int c = first; c < first + n; ++c) f.set(cga_offset(row, c, y), 0);
            break;
        }
        case ADAPTER_TYPE_HERCULES: {
            Frame f(kHercFrame);
            for (int y = 0; y < 14; ++y) {
                if (f.mem) {
                    herc_fill_pixels(f.mem, 14 * row + y, 9 * first, 9 * (first + n) - 1, false);
                    continue;
                }
                for (int c = first; c < first + n; ++c) herc_put9(f, 14 * row + y, c, 0, false);
            }
            break;
        }
        case ADAPTER_TYPE_EGA: {
            // Every pixel of the run's 14 lines in the background colour.
            uint8_t bg = (pen.attribute >> 4) & 15;
            ega_begin_paint();
            ega_paint_cells(ega_offset(row, first, 0), n, 0xFF, bg);
            ega_end();
            break;
        }
        default: return;
    }
    for (int c = first; c < first + n; ++c) record_cell(row, c, ' ', graphics_shown_colours(pen.attribute), false);
}

void graphics_invert_cells(int16_t row, int16_t first, int16_t n) {
    if (!on_screen_run(row, first, n)) return;
    switch (screen_adapter.type) {
        case ADAPTER_TYPE_CGA: {
            Frame f(kCgaFrame);
            for (int y = 0; y < 8; ++y)
                for (int c = first; c < first + n; ++c) {
                    uint32_t off = cga_offset(row, c, y);
                    f.set(off, uint8_t(~f.get(off)));
                }
            break;
        }
        case ADAPTER_TYPE_HERCULES: {
            Frame f(kHercFrame);
            for (int y = 0; y < 14; ++y) {
                if (f.mem) {
                    herc_fill_pixels(f.mem, 14 * row + y, 9 * first, 9 * (first + n) - 1, true);
                    continue;
                }
                for (int c = first; c < first + n; ++c) herc_put9(f, 14 * row + y, c, 0x1FF, true);
            }
            break;
        }
        case ADAPTER_TYPE_EGA: {
            // XOR function: every plane of every pixel complemented
            ega_begin_paint();
            gc_set(GC_DATA_ROTATE, 0x18);
            ega_paint_cells(ega_offset(row, first, 0), n, 0xFF, 0x0F);
            ega_end();
            break;
        }
        default: return;
    }
    for (int c = first; c < first + n; ++c) {
        CellRecord rec = video_cell_get(row, c);
        rec.flags ^= CELL_INVERTED;
        if (two_colour())
            rec.attr = uint8_t((rec.attr << 4) | (rec.attr >> 4));
        else
            rec.attr ^= 0xFF;
        video_cell_set(row, c, rec);
    }
}

void graphics_scroll(int16_t top, int16_t bottom, int16_t left, int16_t right, int16_t n) {
    // Only the screen's cells move.
    if (top < 0) top = 0;
    if (left < 0) left = 0;
    if (bottom > 24) bottom = 24;
    if (right > 79) right = 79;
    if (right < left || bottom < top) return;
    int rows = bottom - top + 1;
    if (screen_adapter.type == ADAPTER_TYPE_HERCULES) {
        int x0 = 9 * left, x1 = 9 * (right + 1) - 1;
        int steps = n < 0 ? -n : n;
        if (n == 0 || rows == 1 || steps >= rows) {
            for (int r = top; r <= bottom; ++r) graphics_clear_cells(int16_t(r), left, int16_t(right - left + 1));
            return;
        }
        Frame f(kHercFrame);
        for (int k = 0; k < steps; ++k) {
            int first = 14 * top, last = 14 * (bottom + 1) - 1;
            if (n > 0) {
                for (int line = first; line <= last - 14; ++line) herc_copy_pixels(f, line, line + 14, x0, x1);
                video_cells_scroll(1, top, left, bottom, right, graphics_shown_colours(pen.attribute));
                graphics_clear_cells(bottom, left, int16_t(right - left + 1));
            } else {
                for (int line = last; line >= first + 14; --line) herc_copy_pixels(f, line, line - 14, x0, x1);
                video_cells_scroll(-1, top, left, bottom, right, graphics_shown_colours(pen.attribute));
                graphics_clear_cells(top, left, int16_t(right - left + 1));
            }
        }
        return;
    }
    if (screen_adapter.type == ADAPTER_TYPE_CGA && n == -1) {
        // one row down; the vacated top row is left for the caller to clear
        if (rows < 2) return;
        Frame f(kCgaFrame);
        for (int r = bottom; r > top; --r)
            for (int y = 0; y < 8; ++y) {
                uint32_t to = cga_offset(r, left, y), from = cga_offset(r - 1, left, y);
                if (f.mem) {
                    std::memcpy(f.mem + to, f.mem + from, size_t(right - left + 1));
                    continue;
                }
                for (int c = 0; c <= right - left; ++c) f.set(to + uint32_t(c), f.get(from + uint32_t(c)));
            }
        video_cells_scroll(-1, top, left, bottom, right, graphics_shown_colours(0));
    }
}
