// The pixel window's costs per frame, before SDL: the picture made from the
// adapter, the changed rectangle found, its pixels turned into colours (what
// is uploaded).  One typed character in text mode and in EGA graphics, and
// a full redraw.  Idle wake-ups are measured on the real window by
// bench/window_idle.sh.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/window_render.h"

namespace {

std::vector<uint8_t> g_font(256 * 14, 0x5A);

// The frame's work: picture, rectangle, colours of the rectangle.
size_t frame(const WindowPicture& before, const WindowPicture& now, std::vector<uint32_t>& upload) {
    WindowRect r;
    if (!window_changed_rect(before, now, r)) return 0;
    upload.resize(size_t(r.w) * size_t(r.h));
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            upload[size_t(y) * size_t(r.w) + size_t(x)] =
                window_palette[now.pixels[size_t(r.y + y) * size_t(now.width) + size_t(r.x + x)]];
    return upload.size();
}

void text_frame(benchmark::State& state, bool full) {
    std::vector<uint8_t> cells(4000);
    for (int i = 0; i < 2000; ++i) { cells[i * 2] = uint8_t('a' + i % 26); cells[i * 2 + 1] = 0x1E; }
    WindowTextView v;
    v.cells = cells.data();
    v.font = g_font.data();
    v.adapter = ADAPTER_EGA;
    v.cursor_row = 5;
    WindowPicture before, now;
    std::vector<uint32_t> upload;
    size_t pixels = 0, n = 0;
    window_draw_text(v, before);
    for (auto _ : state) {
        if (full) for (int i = 0; i < 2000; ++i) cells[i * 2 + 1] ^= 0x77;
        else cells[(5 * 80 + int(n % 80)) * 2] ^= 1;
        v.cursor_col = int(n % 80);
        window_draw_text(v, now);
        pixels += frame(before, now, upload);
        std::swap(before, now);
        ++n;
    }
    state.counters["uploaded_pixels"] = benchmark::Counter(double(pixels), benchmark::Counter::kAvgIterations);
}

void BM_WindowTextTypedChar(benchmark::State& state) { text_frame(state, false); }
void BM_WindowTextFullRedraw(benchmark::State& state) { text_frame(state, true); }

void graphics_frame(benchmark::State& state, bool full) {
    pc_set_machine_adapter(ADAPTER_EGA);
    video_reset();
    bios_set_video_mode(0x10);
    WindowPicture before, now;
    std::vector<uint32_t> upload;
    window_draw_graphics(ADAPTER_EGA, before);
    size_t pixels = 0, n = 0;
    for (auto _ : state) {
        // A character's box of 8 x 14 pixels (all four planes) changes, or every pixel.
        if (full) bios_scroll(0, 0, 0, 24, 79, uint8_t(n % 2 ? 0x1E : 0x71));
        else bios_scroll(0, 5, int(n % 80), 5, int(n % 80), uint8_t(n % 2 ? 0x1E : 0x71));
        window_draw_graphics(ADAPTER_EGA, now);
        pixels += frame(before, now, upload);
        std::swap(before, now);
        ++n;
    }
    state.counters["uploaded_pixels"] = benchmark::Counter(double(pixels), benchmark::Counter::kAvgIterations);
}

void BM_WindowEgaTypedChar(benchmark::State& state) { graphics_frame(state, false); }
void BM_WindowEgaFullRedraw(benchmark::State& state) { graphics_frame(state, true); }

}  // namespace

BENCHMARK(BM_WindowTextTypedChar);
BENCHMARK(BM_WindowTextFullRedraw);
BENCHMARK(BM_WindowEgaTypedChar);
BENCHMARK(BM_WindowEgaFullRedraw);
