// What a window repaint costs in graphics mode against text mode.
//
// In the program (a key script of the release build, a 30,000-line text):
// the first 10,000 lines cut and pasted after the last and saved (marked
// with F3, PGDN and DOWN, so the window is repainted at every PGDN), in
// graphics mode and in text mode; and the cost of one PGDN against one DOWN
// in each mode (each key's time is that of a run of such keys less the run
// that only opens the text).
//
// In the process: one repaint of a framed 78 x 20 window full of text in
// fonts and underline (what a PGDN draws), on each graphics adapter and in
// text mode.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_dir.h"
#include "base/settings.h"
#include "platform/pc.h"
#include "screen/adapter.h"
#include "screen/graphics.h"
#include "screen/status.h"
#include "screen/window.h"

namespace {

const std::string& paint_dir() {
    static std::string dir = bench_make_scratch_dir("paint");
    return dir;
}

// CP866 words, Russian and English; now and then a word in another font or
// underlined (the stored escapes 0xFF '1', 0xFF '0', 0xFF '_', 0xFF '.').
std::string words_line(std::mt19937& rng, size_t width) {
    static const char* const words[] = {
        "\xE2\xA5\xAA\xE1\xE2", "\xAE\xAA\xAD\xAE", "\xE1\xE2\xE0\xAE\xAA\xA0", "\xAF\xA5\xE0\xA5\xAD\xAE\xE1",
        "\xE0\xA5\xA4\xA0\xAA\xE2\xAE\xE0", "the", "window", "paragraph", "\xA8", "\xAD\xA0"};
    std::string line;
    while (line.size() < width) {
        unsigned pick = rng() % 40;
        const char* w = words[rng() % 10];
        if (pick == 0)
            line += std::string("\xFF" "1") + w + "\xFF" "0";
        else if (pick == 1)
            line += std::string("\xFF_") + w + "\xFF.";
        else
            line += w;
        line += ' ';
    }
    line.pop_back();
    return line;
}

const std::string& text_file() {
    static std::string path = [] {
        std::string p = paint_dir() + "/BIG.TXT";
        std::mt19937 rng(23);
        std::string out;
        for (int i = 0; i < 30000; ++i) out += words_line(rng, 60 + rng() % 79) + "\r\n";
        std::ofstream(p, std::ios::binary) << out;
        return p;
    }();
    return path;
}

std::string keys_file(const std::string& name, const std::string& keys) {
    std::string p = paint_dir() + "/" + name;
    std::ofstream(p, std::ios::binary) << keys;
    return p;
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Text -> Save through the main menu.
const char* const kSave = "{F10}{HOME}{ENTER}{HOME}{ENTER}";

// The median of `runs` runs of the program on a fresh copy of the text.
double median_seconds(const std::string& keys, int runs) {
    std::vector<double> t;
    std::string copy = "cp " + text_file() + " " + paint_dir() + "/W.TXT && rm -f " + paint_dir() + "/W.bak";
    std::string cmd = "cd " + paint_dir() + " && " SKRIBAN_BIN " -L --keys=" + keys + " W.TXT > /dev/null 2>&1";
    for (int i = 0; i < runs; ++i) {
        if (std::system(copy.c_str()) != 0) return -1;
        auto start = std::chrono::steady_clock::now();
        int rc = std::system(cmd.c_str());
        auto end = std::chrono::steady_clock::now();
        if (rc != 0) return -1;
        t.push_back(std::chrono::duration<double>(end - start).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// The program starts in graphics mode on the emulated VGA; SHIFT-F9 turns
// to text mode.
std::string mode_prefix(bool graphics) { return graphics ? "" : "{SHIFT-F9}"; }

void BM_CutPaste10000LinesGraphicsOverText(benchmark::State& state) {
    // PGDN moves by the window's rows less one (20 lines), so that the
    // block ends on line 10,000.
    const int steps = 9999;
    std::string moving = "{F3}" + repeat("{PGDN}", steps / 20) + repeat("{DOWN}", steps % 20) +
                         "{CTRL-F3}{SHIFT-DOWN}{CTRL-F4}" + kSave;
    std::string graphics = keys_file("CUT_G.KEYS", mode_prefix(true) + moving);
    std::string text = keys_file("CUT_T.KEYS", mode_prefix(false) + moving);
    double g = 0, t = 0;
    for (auto _ : state) {
        g = median_seconds(graphics, 5);
        t = median_seconds(text, 5);
        if (g < 0 || t < 0) {
            state.SkipWithError("skriban failed");
            return;
        }
    }
    state.counters["graphics_ms"] = g * 1e3;
    state.counters["text_ms"] = t * 1e3;
    state.counters["graphics_over_text"] = g / t;
}
BENCHMARK(BM_CutPaste10000LinesGraphicsOverText)->Unit(benchmark::kMillisecond)->Iterations(1);

// One PGDN against one DOWN, with a line block marked as while cutting.
void BM_PgdnOverDown(benchmark::State& state) {
    bool graphics = state.range(0) != 0;
    // (1,000 PGDN reach line 20,001 of 30,000; the DOWNs are many more, each
    // costs little)
    const int pgdn_keys = 1000, down_keys = 10000;
    std::string p = mode_prefix(graphics);
    std::string base = keys_file("BASE.KEYS", p + "{F3}");
    std::string pgdn = keys_file("PGDN.KEYS", p + "{F3}" + repeat("{PGDN}", pgdn_keys));
    std::string down = keys_file("DOWN.KEYS", p + "{F3}" + repeat("{DOWN}", down_keys));
    double b = 0, pg = 0, dn = 0;
    for (auto _ : state) {
        b = median_seconds(base, 9);
        pg = median_seconds(pgdn, 9);
        dn = median_seconds(down, 9);
        if (b < 0 || pg < 0 || dn < 0) {
            state.SkipWithError("skriban failed");
            return;
        }
    }
    double per_pgdn = (pg - b) / pgdn_keys, per_down = (dn - b) / down_keys;
    state.counters["pgdn_us"] = per_pgdn * 1e6;
    state.counters["down_us"] = per_down * 1e6;
    if (per_down > 0) state.counters["pgdn_over_down"] = per_pgdn / per_down;
    state.SetLabel(graphics ? "graphics mode" : "text mode");
}
BENCHMARK(BM_PgdnOverDown)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

// ------------------------------------------------------------ in the process

void screen_start(bool graphics, AdapterKind machine) {
    video_reset();
    pc_set_machine_adapter(machine);
    settings.adapter_choice = -1;
    screen_reset();
    status_reset();
    screen_init(graphics ? 1 : 0);
}

// A PGDN's repaint: the frame and the cleared interior, then every row's
// text (two pages taking turns, so that no cell already shows its text).
void BM_WindowRepaint(benchmark::State& state) {
    static const AdapterKind machines[] = {ADAPTER_EGA, ADAPTER_EGA, ADAPTER_CGA, ADAPTER_HERCULES};
    static const char* const names[] = {"text", "EGA", "CGA", "Hercules"};
    int which = int(state.range(0));
    screen_start(which != 0, machines[which]);
    graphics_options.byte_by_byte = state.range(1) != 0;
    std::mt19937 rng(5);
    std::vector<std::string> pages[2];
    for (auto& page : pages)
        for (int r = 0; r < 20; ++r) page.push_back(words_line(rng, 100));
    int turn = 0;
    for (auto _ : state) {
        define_window("W.TXT", frame_double | show_title, 4, 1, 20, 78, 0x1E, 4, 1, 23, 78, 3, 0, 24, 79);
        draw_window();
        for (int16_t r = 0; r < 20; ++r) window_write_text(r, 0, pages[turn][size_t(r)].c_str());
        select_screen_font(0);
        turn ^= 1;
    }
    graphics_options.byte_by_byte = false;
    state.SetLabel(std::string(names[which]) + (state.range(1) ? ", byte by byte" : ""));
}
BENCHMARK(BM_WindowRepaint)->Args({0, 0})->Args({1, 0})->Args({2, 0})->Args({3, 0})->Args({1, 1})->Args({2, 1})->Args({3, 1});

}  // namespace
