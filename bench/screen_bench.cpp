// Screen output speed: a full redraw of ten overlapping framed windows and a
// one-row scroll of a full-height window, in text mode and in EGA graphics;
// typing-like cell output (a row rewritten, its tail cleared, the cursor
// mark moved) on each graphics adapter, through the adapter's whole-cell
// paints and byte by byte.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/pc.h"
#include "screen/adapter.h"
#include "screen/graphics.h"
#include "screen/status.h"
#include "screen/window.h"
#include "base/settings.h"

namespace {

void screen_start(bool graphics, AdapterKind machine = ADAPTER_EGA) {
    video_reset();
    pc_set_machine_adapter(machine);
    settings.adapter_choice = -1;
    screen_reset();
    status_reset();
    screen_init(graphics ? 1 : 0);
}

const std::string& sample_line() {
    static const std::string s =
        "The quick brown fox \xFF" "1jumps\xFF" "0 over the \xFF_lazy\xFF. dog; "
        "\xA1\xEB\xE1\xE2\xE0\xA0\xEF \xAB\xA8\xE1\xA0 0123456789 the end of the line.";
    return s;
}

void redraw_ten_windows() {
    for (int w = 0; w < 10; ++w) {
        int16_t top = int16_t(4 + w), left = int16_t(1 + 3 * w);
        int16_t height = int16_t(20 - w), width = int16_t(78 - 3 * w);
        define_window("WINDOW.TXT", frame_double | show_title, top, left, height, width, 0x1E, top, left,
                      int16_t(top + height - 1), int16_t(left + width - 1), 3, 0, 24, 79);
        draw_window();
        for (int16_t r = 0; r < height; ++r) window_write_text(r, 0, sample_line().c_str());
    }
    status_show_title("WINDOW.TXT");
    status_show_indicators();
}

void scroll_full_height_window() {
    define_window("WINDOW.TXT", frame_double | show_title, 4, 1, 20, 78, 0x1E, 4, 1, 23, 78, 3, 0, 24, 79);
    window_delete_line(0, 0, sample_line().c_str());
}

void BM_RedrawTenWindows(benchmark::State& state) {
    screen_start(state.range(0) != 0);
    for (auto _ : state) redraw_ten_windows();
    state.SetLabel(state.range(0) ? "EGA graphics" : "text");
}
BENCHMARK(BM_RedrawTenWindows)->Arg(0)->Arg(1);

void BM_ScrollOneRow(benchmark::State& state) {
    screen_start(state.range(0) != 0);
    redraw_ten_windows();
    for (auto _ : state) scroll_full_height_window();
    state.SetLabel(state.range(0) ? "EGA graphics" : "text");
}
BENCHMARK(BM_ScrollOneRow)->Arg(0)->Arg(1);

// One typed character's worth of output, repeated: the row's text from the
// cursor on (every cell a different character than before, so none is left
// out), the rest of the row cleared, the cursor mark hidden and set again.
void BM_TypingCells(benchmark::State& state) {
    static const AdapterKind machines[] = {ADAPTER_EGA, ADAPTER_CGA, ADAPTER_HERCULES};
    AdapterKind machine = machines[state.range(0)];
    screen_start(true, machine);
    graphics_options.byte_by_byte = state.range(1) != 0;
    define_window("N.TXT", frame_double | show_title, 4, 1, 20, 78, 0x1E, 4, 1, 23, 78, 3, 0, 24, 79);
    draw_window();
    const std::string a = sample_line().substr(0, 40), b = sample_line().substr(1, 40);
    int16_t col = 0;
    bool flip = false;
    for (auto _ : state) {
        hide_cursor();
        window_write_text(5, col, (flip ? a : b).c_str());
        window_clear_cells(5, int16_t(col + 40), int16_t(78 - col - 40));
        window_set_cursor(5, int16_t(col + 1));
        col = int16_t((col + 1) % 30);
        flip = !flip;
    }
    graphics_options.byte_by_byte = false;
    const char* names[] = {"EGA", "CGA", "Hercules"};
    state.SetLabel(std::string(names[state.range(0)]) + (state.range(1) ? ", byte by byte" : ", whole cells"));
}
BENCHMARK(BM_TypingCells)->ArgsProduct({{0, 1, 2}, {0, 1}});

}  // namespace
