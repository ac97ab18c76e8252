// The terminal front-end's costs: bytes written and time per frame (one
// typed character, a scrolled window, a full redraw) and the time from a
// key's bytes arriving to its frame being written.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/terminal_decode.h"
#include "platform/terminal_render.h"

namespace {

// `bytes` is the sum over the whole run; kAvgIterations divides it by the number of iterations, so
// 3000 bytes in 100 iterations are reported as 30.
void report(benchmark::State& state, size_t bytes) {
    state.counters["bytes_per_frame"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
}

// A line of text that differs from its neighbours all along.
void text_line(ScreenSnapshot& s, int row, unsigned seed) {
    static const char* words[] = {"\xE2\xA5\xAA\xE1\xE2", "text", "\xE1\xAB\xAE\xA2\xAE", "of", "the",
                                  "\xAF\xE0\xAE\xA3\xE0\xA0\xAC\xAC\xA0", "window", "line", "\xAC\xA8\xE0"};
    std::string line;
    // The loop may overshoot but does not stop short: `line` ends with 78 characters or more, so
    // the copy below can take exactly 78 and fill columns 1 to 78.
    while (line.size() < 78) {
        // The word is picked from bit 16 upwards, as the lowest bits of such a generator repeat
        // after a few steps. The same seed gives the same line.
        seed = seed * 1103515245u + 12345u;
        line += words[(seed >> 16) % 9];
        line += ' ';
    }
    std::memcpy(&s.ch[row][1], line.data(), 78);
}

ScreenSnapshot editor_screen(bool graphics) {
    ScreenSnapshot s;
    std::memset(&s, 0, sizeof s);
    std::memset(s.ch, ' ', sizeof s.ch);
    std::memset(s.attr, 0x1E, sizeof s.attr);
    for (int c = 0; c < 80; ++c) s.attr[2][c] = 0x70;
    for (int r = 4; r < 24; ++r) {
        s.ch[r][0] = 0xBA;
        s.ch[r][79] = 0xBA;
        text_line(s, r, unsigned(r));
        // Columns 1 to 7 take their font from the row number: row 4 gets font 4, rows 8 and 16 get
        // font 0.
        for (int c = 1; c < 8; ++c) s.font[r][c] = uint8_t(r % 8);
    }
    s.cursor_row = 4;
    s.cursor_col = 1;
    s.graphics = graphics;
    s.adapter = ADAPTER_VGA;
    return s;
}

// The frame rendered before the loop stays out of both the time and the byte count.
void BM_FrameTypedCharacter(benchmark::State& state) {
    TermRenderer r;
    r.colours = state.range(0) ? TERM_COLOURS_TRUE : TERM_COLOURS_16;
    ScreenSnapshot s = editor_screen(true);
    std::string out;
    term_render_frame(r, s, out);
    size_t bytes = 0;
    int col = 1;
    unsigned n = 0;
    for (auto _ : state) {
        // Column 1 gets 'b' on the first pass (1 + 1 / 77 is 1) and 'c' on the second (1 + 78 / 77
        // is 2).
        s.ch[10][col] = uint8_t('a' + (col + ++n / 77) % 26);  // always a new character
        s.cursor_row = 10;
        s.cursor_col = col + 1;
        // After column 77 comes 1 again, so the cursor reaches column 78 at most and stays inside
        // the frame character at 79.
        col = col % 77 + 1;
        out.clear();
        term_render_frame(r, s, out);
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    report(state, bytes);
}
BENCHMARK(BM_FrameTypedCharacter)->Arg(0)->Arg(1);

void BM_FrameScrolledWindow(benchmark::State& state) {
    TermRenderer r;
    r.colours = state.range(0) ? TERM_COLOURS_TRUE : TERM_COLOURS_16;
    ScreenSnapshot s = editor_screen(true);
    std::string out;
    term_render_frame(r, s, out);
    size_t bytes = 0;
    for (auto _ : state) {
        // The window's rows 4..23 move up by one, a new line comes in at the bottom.
        for (int row = 4; row < 23; ++row) {
            // Rows are copied from the top down, so each source row still holds its old text; from
            // the bottom up, row 23 would spread over the whole window.
            std::memcpy(s.ch[row], s.ch[row + 1], 80);
            std::memcpy(s.font[row], s.font[row + 1], 80);
        }
        // The running byte count serves as a seed that changes from frame to frame. The fonts of
        // row 23 stay at 23 % 8 = 7, so after 19 scrolls the whole window has font 7 in columns 1
        // to 7.
        text_line(s, 23, unsigned(bytes));
        out.clear();
        term_render_frame(r, s, out);
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    report(state, bytes);
}
BENCHMARK(BM_FrameScrolledWindow)->Arg(0)->Arg(1);

void BM_FrameFullRedraw(benchmark::State& state) {
    TermRenderer r;
    r.colours = state.range(0) ? TERM_COLOURS_TRUE : TERM_COLOURS_16;
    ScreenSnapshot s = editor_screen(true);
    std::string out;
    size_t bytes = 0;
    for (auto _ : state) {
        term_render_invalidate(r);
        out.clear();
        term_render_frame(r, s, out);
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    report(state, bytes);
}
BENCHMARK(BM_FrameFullRedraw)->Arg(0)->Arg(1);

// A key's bytes decoded, the cell it types changed, the frame rendered and
// written (to /dev/null, as the cost of the write call itself).
void BM_KeyToFrame(benchmark::State& state) {
    TermRenderer r;
    TermDecoder d;
    ScreenSnapshot s = editor_screen(true);
    std::string out;
    term_render_frame(r, s, out);
    // Opened once before the loop, so that only the write is timed.
    int fd = ::open("/dev/null", O_WRONLY);
    std::vector<Keystroke> keys;
    const std::string bytes = "\x1b[113;1u";   // kitty: the Q key
    int col = 1;
    for (auto _ : state) {
        keys.clear();
        term_decoder_feed(d, bytes, keys);
        // A cell holding 'q' turns to 'Q', and otherwise takes the decoded character, so repeated
        // visits keep changing it. The '?' avoids reading keys[0] when nothing was decoded.
        s.ch[12][col] = s.ch[12][col] == 'q' ? 'Q' : keys.empty() ? '?' : keys[0].ch;
        s.cursor_col = ++col;
        if (col > 78) col = 1;
        out.clear();
        term_render_frame(r, s, out);
        ssize_t w = ::write(fd, out.data(), out.size());
        benchmark::DoNotOptimize(w);
    }
    ::close(fd);
}
// The statistic sorts a copy of the five results and takes index 5 / 2 = 2, the middle one.
BENCHMARK(BM_KeyToFrame)->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("median", [](const std::vector<double>& v) {
    std::vector<double> c = v;
    std::sort(c.begin(), c.end());
    return c[c.size() / 2];
});

void BM_DecodePaste(benchmark::State& state) {
    std::string paste = "\x1b[200~" + std::string(64 * 1024, 'x') + "\x1b[201~";
    std::vector<Keystroke> keys;
    for (auto _ : state) {
        // A new decoder for each pass, so no state is carried over from the paste before.
        TermDecoder d;
        keys.clear();
        term_decoder_feed(d, paste, keys);
        benchmark::DoNotOptimize(keys.data());
    }
    // The two paste markers count too: 65536 + 6 + 6 = 65548 bytes per iteration.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(paste.size()));
}
BENCHMARK(BM_DecodePaste);

}  // namespace
