// Graphics output leaves out cells that already show what is asked for, so
// the cell records must always say what the pixels show: after any mix of
// output, drawing every cell afresh from its record gives the same picture.
#include <algorithm>
#include <random>
#include <vector>

#include "screen/graphics.h"
#include "screen_fixture.h"

namespace {

std::vector<uint8_t> picture() {
    std::vector<uint8_t> p;
    for (int y = 0; y < video_pixel_height(); ++y)
        for (int x = 0; x < video_pixel_width(); ++x) p.push_back(video_pixel(x, y));
    return p;
}

bool two_colour_adapter() { return adapter == ADAPTER_TYPE_CGA || adapter == ADAPTER_TYPE_HERCULES; }

class ScreenRedraw : public ScreenFixture, public ::testing::WithParamInterface<AdapterKind> {};

TEST_P(ScreenRedraw, RecordsAlwaysSayWhatThePixelsShow) {
    std::mt19937 rng(777);
    for (int round = 0; round < 6; ++round) {
        start(GetParam(), -1, 1);
        ASSERT_TRUE(graphics_mode);
        for (int step = 0; step < 400; ++step) {
            int r = int(rng() % 25), c = int(rng() % 80);
            ScreenAttr attr = ScreenAttr(rng() % 128);
            whole_screen(attr);
            select_font_number(uint8_t(rng() % 8));
            pen.underline = uint8_t(rng() % 4 == 0);
            screen_goto(int16_t(r), int16_t(c));
            switch (rng() % 6) {
                case 0: case 1: {
                    int n = 1 + int(rng() % 20);
                    for (int i = 0; i < n; ++i) screen_put_char(uint8_t(rng() % 3 ? 'a' + rng() % 26 : ' '));
                    break;
                }
                case 2: screen_clear_cells(int16_t(1 + rng() % 30)); break;
                case 3: screen_invert_cells(int16_t(1 + rng() % 10)); break;
                case 4: {
                    // A scroll, then the rows it leaves behind cleared, as the
                    // line insert and delete operations do.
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
                default: screen_put_text("  box \xC4\xC4\xB3 "); break;
            }
        }
        std::vector<uint8_t> shown = picture();
        std::vector<CellRecord> records;
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) records.push_back(video_cell_get(r, c));

        // The same screen drawn from nothing but the records.
        start(GetParam(), -1, 1);
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) {
                CellRecord rec = records[size_t(r * 80 + c)];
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

INSTANTIATE_TEST_SUITE_P(Adapters, ScreenRedraw,
                         ::testing::Values(ADAPTER_EGA, ADAPTER_CGA, ADAPTER_HERCULES));

}  // namespace
