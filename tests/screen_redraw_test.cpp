// Graphics output leaves out cells that already show what is asked for, so
// the cell records must always say what the pixels show: after any mix of
// output, drawing every cell afresh from its record gives the same picture.
// And the adapter's whole-glyph and whole-run paints must leave the machine
// exactly as painting byte by byte through the ports does.
#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "platform/video.h"
#include "screen/graphics.h"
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

// The same random cells painted both ways from the same start: the EGA's
// planes, latches and registers, the CGA and Hercules framebuffers and the
// cell records all come out the same.
TEST_P(ScreenRedraw, PaintsInOneCallEqualPaintingByteByByte) {
    struct Result {
        std::unique_ptr<EgaState> ega = std::make_unique<EgaState>();
        std::vector<uint8_t> mono = std::vector<uint8_t>(0x10000);
        std::vector<CellRecord> recs;
        std::vector<uint8_t> registers;   // latches and registers after every step
    };
    auto paint = [&](bool by_bytes, unsigned seed) {
        Result out;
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
        random_output(rng, 600, [&] {
            video_ega_registers_save(*out.ega);
            const EgaState& e = *out.ega;
            out.registers.insert(out.registers.end(), e.latch, e.latch + 4);
            out.registers.insert(out.registers.end(), e.seq, e.seq + 8);
            out.registers.insert(out.registers.end(), e.gc, e.gc + 9);
            out.registers.push_back(e.seq_index);
            out.registers.push_back(e.gc_index);
        });
        graphics_options.byte_by_byte = false;
        video_ega_state_save(*out.ega);
        std::memcpy(out.mono.data(), video_bytes(0xB000, 0, 0x10000), 0x10000);
        out.recs = records();
        return out;
    };
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        Result fast = paint(false, seed), slow = paint(true, seed);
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
}

INSTANTIATE_TEST_SUITE_P(Adapters, ScreenRedraw,
                         ::testing::Values(ADAPTER_EGA, ADAPTER_CGA, ADAPTER_HERCULES));

}  // namespace
