// Graphics output leaves out cells that already show what is asked for, so
// the cell records must always say what the pixels show: after any mix of
// output, drawing every cell afresh from its record gives the same picture.
// And the adapter's whole-glyph and whole-run paints must leave the machine
// exactly as painting byte by byte through the ports does.
#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/video.h"
#include "screen/graphics.h"
#include "screen/screen_fonts.h"
#include "screen/status.h"
#include "screen_fixture.h"

namespace {

std::vector<uint8_t> picture() {
    std::vector<uint8_t> p;
    for (int y = 0; y < video_pixel_height(); ++y)
        for (int x = 0; x < video_pixel_width(); ++x) p.push_back(video_pixel(x, y));
    return p;
}

std::vector<CellRecord> records() {
    std::vector<CellRecord> r;
    for (int row = 0; row < 25; ++row)
        for (int c = 0; c < 80; ++c) r.push_back(video_cell_get(row, c));
    return r;
}

bool same_records(const std::vector<CellRecord>& a, const std::vector<CellRecord>& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].ch != b[i].ch || a[i].attr != b[i].attr || a[i].font != b[i].font ||
            a[i].underline != b[i].underline || a[i].flags != b[i].flags)
            return false;
    return a.size() == b.size();
}

bool two_colour_adapter() { return screen_adapter.type == ADAPTER_TYPE_CGA || screen_adapter.type == ADAPTER_TYPE_HERCULES; }

// A random mix of the output operations: texts in every font, colours and
// underline, clears, inversions (the cursor mark among them), frames, scrolls
// with the rows they leave behind cleared as the line operations do.
// `after` is called after each of them.
template <class After>
void random_output(std::mt19937& rng, int steps, After after) {
    for (int step = 0; step < steps; ++step) {
        int r = int(rng() % 25), c = int(rng() % 80);
        ScreenAttr attr = ScreenAttr(rng() % 128);
        define_window(nullptr, 0, 0, 0, 25, 80, attr, 0, 0, 24, 79, 0, 0, 24, 79);
        select_font_number(uint8_t(rng() % 8));
        pen.underline = uint8_t(rng() % 4 == 0);
        screen_goto(int16_t(r), int16_t(c));
        switch (rng() % 7) {
            case 0: case 1: {
                int n = 1 + int(rng() % 20);
                for (int i = 0; i < n; ++i) screen_put_char(uint8_t(rng() % 3 ? 'a' + rng() % 26 : ' '));
                break;
            }
            case 2: screen_clear_cells(int16_t(1 + rng() % 30)); break;
            case 3: screen_invert_cells(int16_t(1 + rng() % 10)); break;
            case 4: {
                int top = int(rng() % 20), left = int(rng() % 60);
                int bottom = top + 1 + int(rng() % 4), right = left + 1 + int(rng() % 19);
                int n = int(rng() % 5) - 2;
                scroll_region(int16_t(top), int16_t(bottom), int16_t(left), int16_t(right), int16_t(n));
                int first = top, last = bottom;
                if (n > 0) first = std::max(top, bottom - n + 1);
                if (n < 0) last = std::min(bottom, top - n - 1);
                for (int row = first; row <= last; ++row) {
                    screen_goto(int16_t(row), int16_t(left));
                    screen_clear_cells(int16_t(right - left + 1));
                }
                break;
            }
            case 5:
                hide_cursor();
                window_set_cursor(int16_t(r), int16_t(c));
                break;
            default: screen_put_text("  box \xC4\xC4\xB3 "); break;
        }
        after();
    }
}
void random_output(std::mt19937& rng, int steps) {
    random_output(rng, steps, [] {});
}

class ScreenRedraw : public ScreenFixture, public ::testing::WithParamInterface<AdapterKind> {};

TEST_P(ScreenRedraw, RecordsAlwaysSayWhatThePixelsShow) {
    std::mt19937 rng(777);
    for (int round = 0; round < 6; ++round) {
        start(GetParam(), -1, 1);
        ASSERT_TRUE(run_state.graphics_mode);
        random_output(rng, 400);
        hide_cursor();
        std::vector<uint8_t> shown = picture();
        std::vector<CellRecord> recs = records();

        // The same screen drawn from nothing but the records.
        start(GetParam(), -1, 1);
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) {
                CellRecord rec = recs[size_t(r * 80 + c)];
                bool inverted = rec.flags & CELL_INVERTED;
                uint8_t a = rec.attr;
                if (inverted) a = two_colour_adapter() ? uint8_t((a << 4) | (a >> 4)) : uint8_t(a ^ 0xFF);
                whole_screen(two_colour_adapter() ? 0x07 : a);
                select_font_number(rec.font);
                pen.underline = rec.underline;
                screen_goto(int16_t(r), int16_t(c));
                screen_clear_cells(1);
                screen_goto(int16_t(r), int16_t(c));
                screen_put_char(rec.ch);
                if (inverted) {
                    screen_goto(int16_t(r), int16_t(c));
                    screen_invert_cells(1);
                }
            }
        ASSERT_TRUE(picture() == shown) << "round " << round;
    }
}

// What one way of painting leaves behind: the EGA's planes, latches and
// registers (also after every step), the CGA and Hercules framebuffers, the
// cell records.
struct PaintResult {
    std::unique_ptr<EgaState> ega = std::make_unique<EgaState>();
    std::vector<uint8_t> mono = std::vector<uint8_t>(0x10000);
    std::vector<CellRecord> recs;
    std::vector<uint8_t> registers;

    void step() {
        video_ega_registers_save(*ega);
        const EgaState& e = *ega;
        registers.insert(registers.end(), e.latch, e.latch + 4);
        registers.insert(registers.end(), e.seq, e.seq + 8);
        registers.insert(registers.end(), e.gc, e.gc + 9);
        registers.push_back(e.seq_index);
        registers.push_back(e.gc_index);
    }
    void finish() {
        video_ega_state_save(*ega);
        std::memcpy(mono.data(), video_bytes(0xB000, 0, 0x10000), 0x10000);
        recs = records();
    }
};

void expect_same_paint(const PaintResult& fast, const PaintResult& slow) {
    EXPECT_EQ(0, std::memcmp(fast.ega->planes, slow.ega->planes, sizeof slow.ega->planes)) << "planes";
    EXPECT_EQ(0, std::memcmp(fast.ega->latch, slow.ega->latch, sizeof slow.ega->latch)) << "latches";
    EXPECT_TRUE(fast.registers == slow.registers) << "latches and registers along the way";
    EXPECT_EQ(0, std::memcmp(fast.ega->gc, slow.ega->gc, sizeof slow.ega->gc)) << "graphics controller";
    EXPECT_EQ(fast.ega->gc_index, slow.ega->gc_index);
    EXPECT_EQ(0, std::memcmp(fast.ega->seq, slow.ega->seq, sizeof slow.ega->seq)) << "sequencer";
    EXPECT_EQ(fast.ega->seq_index, slow.ega->seq_index);
    EXPECT_TRUE(fast.mono == slow.mono) << "CGA and Hercules memory";
    EXPECT_TRUE(same_records(fast.recs, slow.recs)) << "cell records";
}

// The same random cells painted both ways from the same start: the EGA's
// planes, latches and registers, the CGA and Hercules framebuffers and the
// cell records all come out the same.
TEST_P(ScreenRedraw, PaintsInOneCallEqualPaintingByteByByte) {
    auto paint = [&](bool by_bytes, unsigned seed) {
        PaintResult out;
        start(GetParam(), -1, 1);
        select_font_number(0);
        pen.underline = 0;
        // Every cell drawn once first, so that both ways start from cells
        // that all show what their records say.
        for (int r = 0; r < 25; ++r) {
            whole_screen(0x1E);
            screen_goto(int16_t(r), 0);
            screen_clear_cells(80);
        }
        graphics_options.byte_by_byte = by_bytes;
        std::mt19937 rng(seed);
        random_output(rng, 600, [&] { out.step(); });
        graphics_options.byte_by_byte = false;
        out.finish();
        return out;
    };
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        expect_same_paint(paint(false, seed), paint(true, seed));
    }
}

// A line as the editor hands it over: words in fonts 0-7, underlined
// stretches, box-drawing characters (whose 9th Hercules pixel joins), a
// doubled 0xFF, a character CP866 lacks, now and then a lone 0xFF at the end.
std::string editor_line(std::mt19937& rng) {
    std::string s;
    int len = int(rng() % 120);
    while (int(s.size()) < len) {
        switch (rng() % 9) {
            case 0: s += "\xFF"; s += char('0' + rng() % 8); break;
            case 1: s += rng() % 2 ? "\xFF_" : "\xFF."; break;
            case 2: s += rng() % 2 ? "\xFF\xFF" : "\xFF\x03\"";  break;   // 0xFF, a character CP866 lacks
            case 3: s += char(0xB0 + rng() % 48); break;
            case 4: s += "  "; break;
            default: s += char(rng() % 2 ? 'a' + rng() % 26 : 0xA0 + rng() % 16); break;
        }
    }
    if (rng() % 8 == 0) s += "\xFF";
    return s;
}

// Fonts 1-7 with glyphs of their own (every font sharing font 0's bitmap
// would hide a run drawn in the wrong font).
struct OwnFonts {
    const uint8_t* saved[SCREEN_FONT_COUNT];
    std::vector<uint8_t> glyphs[SCREEN_FONT_COUNT];
    OwnFonts() {
        std::mt19937 rng(8);
        for (int f = 0; f < SCREEN_FONT_COUNT; ++f) {
            saved[f] = screen_font_table[f];
            if (f == 0) continue;
            glyphs[f].resize(256 * 14);
            for (auto& b : glyphs[f]) b = uint8_t(rng());
            screen_font_table[f] = glyphs[f].data();
        }
    }
    ~OwnFonts() {
        for (int f = 0; f < SCREEN_FONT_COUNT; ++f) screen_font_table[f] = saved[f];
    }
};

// Every path that repaints a window or a run of a row, painted in runs and
// cell by cell byte by byte from the same start, must leave the same
// machine: framed and unframed windows with titles, a window whose clip cuts
// its interior, windows partly off the screen, texts in every font with
// underline, the repaint of a PGDN over rows that partly show the same text,
// scrolling a row in and out, a marked line block, the cursor, the status
// rows.
TEST_P(ScreenRedraw, WindowPathsInRunsEqualCellByCell) {
    struct Geometry { int16_t row, col, height, width, top, left, bottom, right; };
    const Geometry windows[] = {
        {4, 1, 20, 78, 4, 1, 23, 78},         // the main window
        {6, 10, 15, 60, 8, 20, 14, 50},       // its clip cuts the interior
        {18, 60, 12, 40, 18, 60, 29, 99},     // past the bottom right corner
        {5, -12, 6, 30, 5, -12, 10, 17},      // left of the screen
        {1, 3, 1, 5, 1, 3, 1, 7},             // one row, wider clip than interior
    };
    const WindowFlags flags[] = {0, frame_single, frame_double, frame_single | frame_double};
    auto paint = [&](bool by_bytes, unsigned seed) {
        PaintResult out;
        start(GetParam(), -1, 1);
        OwnFonts fonts;
        graphics_options.byte_by_byte = by_bytes;
        std::mt19937 rng(seed);
        std::vector<std::string> page;
        for (int round = 0; round < 12; ++round) {
            const Geometry& g = windows[round % 5];
            std::string title = "\xFF" "3T\xFF_IT\xFF.LE" + std::string(size_t(rng() % 90), 'x');
            define_window(title.c_str(), WindowFlags(flags[rng() % 4] | (rng() % 3 ? show_title : 0)), g.row,
                          g.col, g.height, g.width, ScreenAttr(rng() % 128), g.top, g.left, g.bottom, g.right, 3, 0,
                          24, 79);
            for (int repaint = 0; repaint < 2; ++repaint) {
                draw_window();
                enter_outer_clip();
                window_write_text(g.height, 0, title.c_str());   // the title on the lower frame
                leave_outer_clip();
                out.step();
                if (repaint == 0 || page.size() != size_t(g.height)) {
                    page.clear();
                    for (int r = 0; r < g.height; ++r) page.push_back(editor_line(rng));
                }
                for (int r = 0; r < g.height; ++r) {
                    if (repaint == 1 && rng() % 3 == 0) page[size_t(r)] = editor_line(rng);
                    int16_t col = int16_t(int(rng() % 8) - 3);
                    window_write_text(int16_t(r), col, page[size_t(r)].c_str());
                    select_screen_font(0);
                    if (rng() % 4 == 0) window_invert_cells(int16_t(r), 0, 255);   // a line block
                    out.step();
                }
            }
            window_delete_line(int16_t(rng() % g.height), 0, editor_line(rng).c_str());
            out.step();
            window_insert_line(int16_t(rng() % g.height), int16_t(rng() % 4), editor_line(rng).c_str());
            out.step();
            window_clear_cells(int16_t(rng() % g.height), int16_t(rng() % 10), int16_t(rng() % 90));
            hide_cursor();
            window_set_cursor(int16_t(rng() % g.height), int16_t(rng() % g.width));
            out.step();
            status_show_title(title.c_str());
            status_show_indicators();
            out.step();
        }
        hide_cursor();
        graphics_options.byte_by_byte = false;
        out.finish();
        return out;
    };
    for (unsigned seed : {11u, 12u}) {
        SCOPED_TRACE(seed);
        expect_same_paint(paint(false, seed), paint(true, seed));
    }
}

INSTANTIATE_TEST_SUITE_P(Adapters, ScreenRedraw,
                         ::testing::Values(ADAPTER_EGA, ADAPTER_CGA, ADAPTER_HERCULES));

}  // namespace
