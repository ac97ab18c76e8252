// Blocks and the Pocket: cutting 10,000 lines of a 30,000-line text into the
// Pocket and pasting them back at its end, the text store's part of moving a
// large block (no screen).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "text/blocks.h"
#include "text/heap.h"
#include "text/text_store.h"

namespace {

constexpr int kLines = 30000;
constexpr int kMoved = 10000;

std::vector<std::string> prose_lines() {
    std::mt19937 rng(21);
    std::vector<std::string> lines;
    for (int i = 0; i < kLines; ++i) {
        int len = i % 9 == 8 ? 0 : 40 + int(rng() % 98);
        std::string s;
        while (int(s.size()) < len) {
            int word = 1 + int(rng() % 9);
            for (int k = 0; k < word; ++k) s += char(0xA0 + rng() % 16);
            s += ' ';
        }
        while (!s.empty() && s.back() == ' ') s.pop_back();
        lines.push_back(s);
    }
    return lines;
}

// Lines 0 .. kMoved - 1 marked as a line block, the cursor on the last.
void mark_first_lines(TextBuffer* t) {
    text_move_top(t);
    t->block_mode = 1;
    t->block_offset = 0;
    text_goto(t, kMoved - 1);
}

void BM_CutPaste10000Lines(benchmark::State& state) {
    static const std::vector<std::string> lines = prose_lines();
    heap_isolate();
    TextBuffer t;
    text_init(&t);
    for (const std::string& s : lines) {
        line_insert_stored(&t, 0, s.c_str());
        text_next(&t);
    }
    for (auto _ : state) {
        mark_first_lines(&t);
        pocket_cut(&t);
        text_goto(&t, t.line_count);            // past the last line
        pocket_paste(&t, 1);
        benchmark::DoNotOptimize(t.line_count);
        state.PauseTiming();
        if (t.line_count != kLines || pocket.line_count != kMoved)
            state.SkipWithError("the block did not move whole");
        t.block_mode = 0;
        state.ResumeTiming();
    }
    text_clear(&t);
    text_clear(&pocket);
    heap_restore();
    state.SetItemsProcessed(state.iterations() * kMoved);
}
BENCHMARK(BM_CutPaste10000Lines)->Unit(benchmark::kMillisecond);

}  // namespace
