// Loading and saving a 2 MB text of 30,000 CP866 lines, against reading and
// copying the same file with cat and cp, and opening the file and quitting
// against another editor doing the same.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench_dir.h"
#include "base/settings.h"
#include "text/text_file.h"
#include "text/text_store.h"

namespace {

const std::string& bench_dir() {
    static std::string dir = bench_make_scratch_dir("shell");
    return dir;
}

// 30,000 lines of words drawn from `words` (ten of them) up to `width`
// columns.  Prose has paragraphs: an indent of 5 on their first line and an
// empty line after every seven; otherwise the indent runs 0..5.
std::string words_file(const char* name, unsigned seed, const char* const* words, size_t width, bool prose) {
    std::string p = bench_dir() + "/" + name;
    std::mt19937 rng(seed);
    std::string out;
    for (int i = 0; i < 30000; i++) {
        if (prose && i % 8 == 7) {
            out += "\r\n";
            continue;
        }
        std::string line(prose ? (i % 8 == 0 ? 5 : 0) : size_t(i % 6), ' ');
        while (line.size() < width) {
            line += words[rng() % 10];
            line += ' ';
        }
        line.pop_back();
        out += line + "\r\n";
    }
    std::ofstream(p, std::ios::binary) << out;
    return p;
}

// Russian and English words with indents and a few font changes, about 2 MB.
const std::string& big_file() {
    static const char* const words[] = {"\xAF\xE0\xA8\xA2\xA5\xE2", "\xAC\xA8\xE0", "text", "window",
                                        "\x92\xA5\xAA\xE1\xE2", "\xFF" "1bold\xFF" "0", "\xFF_under\xFF.",
                                        "\xE1\xAB\xAE\xA2\xAE", "and", "\xA8"};
    static std::string path = words_file("BIG.TXT", 30000, words, 66, false);
    return path;
}

// The same size of plain prose, as most texts are: no escapes, paragraphs
// of lines up to 70 columns (the lines the reader takes straight from its
// buffer).
const std::string& plain_file() {
    static const char* const words[] = {"\xAF\xE0\xA8\xA2\xA5\xE2", "\xAC\xA8\xE0", "text", "window",
                                        "\x92\xA5\xAA\xE1\xE2", "\xE1\xAB\xAE\xA2\xAE", "and", "\xA8",
                                        "\xA4\xAB\xEF", "file"};
    static std::string path = words_file("PLAIN.TXT", 30001, words, 64, true);
    return path;
}

// Loading, and saving what was loaded, of one of the two texts.
void load_bench(benchmark::State& state, const std::string& path) {
    TextBuffer t;
    text_init(&t);
    run_state.startup_done = 0;
    for (auto _ : state) text_load(&t, path.c_str());
    state.counters["lines"] = (double)text_line_count(&t);
    text_clear(&t);
}

void save_bench(benchmark::State& state, const std::string& path) {
    TextBuffer t;
    text_init(&t);
    run_state.startup_done = 0;
    text_load(&t, path.c_str());
    std::string out = bench_dir() + "/OUT.TXT";
    for (auto _ : state) text_save(&t, out.c_str());
    text_clear(&t);
}

void BM_TextLoad(benchmark::State& state) { load_bench(state, big_file()); }
BENCHMARK(BM_TextLoad)->Unit(benchmark::kMillisecond);
void BM_TextSave(benchmark::State& state) { save_bench(state, big_file()); }
BENCHMARK(BM_TextSave)->Unit(benchmark::kMillisecond);
void BM_TextLoadPlain(benchmark::State& state) { load_bench(state, plain_file()); }
BENCHMARK(BM_TextLoadPlain)->Unit(benchmark::kMillisecond);
void BM_TextSavePlain(benchmark::State& state) { save_bench(state, plain_file()); }
BENCHMARK(BM_TextSavePlain)->Unit(benchmark::kMillisecond);

void run(benchmark::State& state, const std::string& command) {
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError(command.c_str());
    }
}

void BM_CatBaseline(benchmark::State& state) {
    run(state, "cat '" + big_file() + "' >/dev/null");
}
BENCHMARK(BM_CatBaseline)->Unit(benchmark::kMillisecond);

void BM_CpBaseline(benchmark::State& state) {
    run(state, "cp '" + big_file() + "' '" + bench_dir() + "/COPY.TXT'");
}
BENCHMARK(BM_CpBaseline)->Unit(benchmark::kMillisecond);

// The whole program: start, load the file, show it, end (an empty key file
// ends a headless run).
void BM_SkribanOpenQuit(benchmark::State& state) {
    std::string keys = bench_dir() + "/EMPTY.KEYS";
    std::ofstream(keys, std::ios::binary) << "";
    run(state, std::string(SKRIBAN_BIN) + " --keys='" + keys + "' --screen=/dev/null '" + big_file() +
                   "' >/dev/null 2>&1");
}
BENCHMARK(BM_SkribanOpenQuit)->Unit(benchmark::kMillisecond);

void BM_VimOpenQuit(benchmark::State& state) {
    if (std::system("command -v vim >/dev/null 2>&1 && command -v script >/dev/null 2>&1") != 0) {
        state.SkipWithError("vim or script not installed");
        for (auto _ : state) {}
        return;
    }
    run(state, "script -qec \"vim -u NONE -N -n -i NONE -c q '" + big_file() + "'\" /dev/null >/dev/null 2>&1");
}
BENCHMARK(BM_VimOpenQuit)->Unit(benchmark::kMillisecond);

void BM_NanoOpenQuit(benchmark::State& state) {
    if (std::system("command -v nano >/dev/null 2>&1 && command -v script >/dev/null 2>&1") != 0) {
        state.SkipWithError("nano or script not installed");
        for (auto _ : state) {}
        return;
    }
    // nano has no quit-at-start option: ^X is typed into its terminal.
    run(state, "printf '\\030' | script -qec \"nano --ignorercfiles '" + big_file() + "'\" /dev/null >/dev/null 2>&1");
}
BENCHMARK(BM_NanoOpenQuit)->Unit(benchmark::kMillisecond);

}  // namespace
