// Formatting a 2 MB Russian text: every paragraph with justification and
// hyphenation, and pagination; GNU fmt and par on the same text for scale.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "format_corpus.h"
#include "base/printer_driver.h"
#include "base/print_units.h"
#include "text/pages.h"
#include "text/para.h"
#include "text/text_store.h"

namespace {

// Times paragraph formatting and pagination on one shared Russian text, then runs fmt and par over
// the same lines. The text is built on first use and kept; the in-process measures copy it into a
// TextBuffer, while the outside tools read it from a temporary file. Both sides are compared in
// processor time: std::clock() for the own code, the growth of the children's usage for a tool.
const std::vector<std::string>& corpus() {
    static const std::vector<std::string> lines = format_corpus::lines(2u << 20);
    return lines;
}

// Two bytes are added per line for its end, as format_corpus::lines counts them, so every
// benchmark reports its rate over the same size.
size_t corpus_bytes() {
    size_t n = 0;
    for (const std::string& l : corpus()) n += l.size() + 2;
    return n;
}

// Clears first, so a refill replaces what the last pass left instead of adding to it.
void text_fill(TextBuffer* t) {
    text_clear(t);
    for (const std::string& l : corpus()) {
        line_insert_stored(t, 0, l.c_str());
        text_next(t);
    }
    text_move_top(t);
}

double tool_seconds(const char* tool, const char* args);

// Formatting changes the text, so each pass starts from a fresh fill, made while the timer is
// paused.
void BM_ParaFormatBelow(benchmark::State& state) {
    printer_driver_use_builtin();
    print_select(0, 0);
    TextBuffer t;
    text_init(&t);
    t.flags = TEXT_DOC_MODE | TEXT_JUSTIFY | TEXT_HYPHENATE;
    t.right_margin = 62;
    double own = 0;
    for (auto _ : state) {
        state.PauseTiming();
        text_fill(&t);
        state.ResumeTiming();
        // A second clock beside the benchmark's own: only processor time can be set against what
        // tool_seconds returns.
        std::clock_t c0 = std::clock();
        para_format_below(&t);
        own += double(std::clock() - c0) / CLOCKS_PER_SEC;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus_bytes()));
    state.counters["lines_out"] = double(t.line_count);
    // How many times faster than the outside formatters on the same text
    // (processor time; 0 when a tool is missing).
    own /= double(state.iterations());
    // Runs after the loop, so the tools add nothing to the measured time. With own at 0.05 s and
    // fmt at 0.20 s, x_fmt is 4.
    double f = tool_seconds("fmt", "-w 62"), p = tool_seconds("par", "62j");
    state.counters["x_fmt"] = f > 0 && own > 0 ? f / own : 0;
    state.counters["x_par"] = p > 0 && own > 0 ? p / own : 0;
    text_clear(&t);
}
BENCHMARK(BM_ParaFormatBelow)->Unit(benchmark::kMillisecond);

// Filled once, outside the loop: each later pass paginates a text that is already paginated.
void BM_TextPaginate(benchmark::State& state) {
    TextBuffer t;
    text_init(&t);
    text_fill(&t);
    for (auto _ : state) text_paginate(&t, "Header");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus_bytes()));
    text_clear(&t);
}
BENCHMARK(BM_TextPaginate)->Unit(benchmark::kMillisecond);

// The same text through an outside formatter, whole process included.
const std::string& corpus_file() {
    // The process id in the name keeps two runs at the same time from sharing a file.
    static const std::string path = [] {
        std::string p = "/tmp/skriban_format_bench_" + std::to_string(getpid()) + ".txt";
        if (FILE* f = std::fopen(p.c_str(), "wb")) {
            for (const std::string& l : corpus()) {
                std::fwrite(l.data(), 1, l.size(), f);
                std::fputc('\n', f);
            }
            std::fclose(f);
        }
        return p;
    }();
    // Declared after path, hence destroyed before it, so the destructor can still read the name.
    static const struct Remove {
        ~Remove() { std::remove(path.c_str()); }
    } remove_at_exit;
    return path;
}

// Processor time of the finished children (the shell and the tool), so that
// a busy machine does not count against them.
double children_cpu() {
    // A running total over all children waited for, so callers use only the difference of two
    // readings around std::system.
    rusage u;
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void run_tool(benchmark::State& state, const char* tool, const char* args) {
    std::string probe = std::string("command -v ") + tool + " >/dev/null 2>&1";
    if (std::system(probe.c_str()) != 0) {
        state.SkipWithError("not installed");
        return;
    }
    // In the C locale a tool takes each byte as one character, which fits CP866 with its one byte
    // a letter.
    std::string cmd = std::string("LC_ALL=C ") + tool + " " + args + " < " + corpus_file() +
                      " > /dev/null 2>&1";
    for (auto _ : state) {
        double t0 = children_cpu();
        int rc = std::system(cmd.c_str());
        double t1 = children_cpu();
        if (rc != 0) {
            state.SkipWithError("failed");
            break;
        }
        // Counts only because the benchmarks calling this are registered with UseManualTime.
        state.SetIterationTime(t1 - t0);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus_bytes()));
}

// Processor time of one run of the tool on the text, 0 when it cannot run.
double tool_seconds(const char* tool, const char* args) {
    std::string probe = std::string("command -v ") + tool + " >/dev/null 2>&1";
    if (std::system(probe.c_str()) != 0) return 0;
    std::string cmd = std::string("LC_ALL=C ") + tool + " " + args + " < " + corpus_file() +
                      " > /dev/null 2>&1";
    double best = 0;
    for (int i = 0; i < 3; ++i) {
        double t0 = children_cpu();
        if (std::system(cmd.c_str()) != 0) return 0;
        double t = children_cpu() - t0;
        // The first run is taken as it is, since no time could beat the starting 0. Runs of 0.30,
        // 0.25 and 0.28 s give 0.25.
        if (i == 0 || t < best) best = t;
    }
    return best;
}

void BM_GnuFmtW62(benchmark::State& state) { run_tool(state, "fmt", "-w 62"); }
BENCHMARK(BM_GnuFmtW62)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Par62j(benchmark::State& state) { run_tool(state, "par", "62j"); }
BENCHMARK(BM_Par62j)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
