// Typing 100 KB of Russian prose into a DOC-mode window with justification
// (the words wrap at the right margin 62 while typing) through a key script
// of the real program, against another editor typing the same text in
// insert mode with the same text width.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "bench_dir.h"

namespace {

const std::string& bench_dir() {
    static std::string dir = bench_make_scratch_dir("edit");
    return dir;
}

// Words and blanks, a paragraph end (ENTER) about every 700 characters:
// 100,000 characters typed.  Returns the number of keys.
long prose(std::string& utf8_keys, std::string& plain) {
    const char* words[] = {"когда", "мы", "пишем", "текст", "на", "русском", "языке", "то",
                           "строки", "переносятся", "сами", "собой", "и", "абзацы",
                           "выравниваются", "по", "правому", "краю", "редактор", "окно"};
    std::mt19937 rng(100000);
    long chars = 0, keys = 0, since_paragraph = 0;
    while (chars < 100000) {
        std::string w = words[rng() % 20];
        utf8_keys += w;
        plain += w;
        long n = long(w.size() / 2);   // two UTF-8 bytes per letter
        chars += n;
        keys += n;
        since_paragraph += n + 1;
        if (since_paragraph > 700) {
            utf8_keys += "{ENTER}";
            plain += "\n";
            since_paragraph = 0;
        } else {
            utf8_keys += " ";
            plain += " ";
        }
        ++chars;
        ++keys;
    }
    return keys;
}

struct Prose {
    std::string keys_path, plain_path;
    long keys = 0;
};

const Prose& prose_files() {
    static Prose p = [] {
        Prose r;
        std::string keys, plain;
        r.keys = prose(keys, plain);
        r.keys_path = bench_dir() + "/prose.keys";
        r.plain_path = bench_dir() + "/prose.txt";
        std::ofstream(r.keys_path, std::ios::binary) << keys;
        std::ofstream(r.plain_path, std::ios::binary) << plain;
        return r;
    }();
    return p;
}

double seconds_of(const std::string& command) {
    auto start = std::chrono::steady_clock::now();
    int rc = std::system(command.c_str());
    auto end = std::chrono::steady_clock::now();
    if (rc != 0) return -1;
    return std::chrono::duration<double>(end - start).count();
}

// graphics: the screen in graphics mode (every cell drawn from the screen
// fonts), else text mode; both through SETUP.SKR.
std::string skriban_command(bool graphics) {
    const Prose& p = prose_files();
    std::string setup = std::string(" 1985 1 ") + (graphics ? "1" : "0") +
                        " 0 1 1 20 10 0 1 0 -1 -1 -1 -1 -1 -1 -1 -1 -1";
    return "cd " + bench_dir() + " && rm -f T.TXT && printf '" + setup + "\\r\\n' > SETUP.SKR && " +
           SKRIBAN_BIN " --keys=" + p.keys_path + " T.TXT > /dev/null 2>&1";
}

std::string vim_command() {
    const Prose& p = prose_files();
    return "cd " + bench_dir() + " && vim -u NONE -i NONE -N -es --cmd 'set enc=utf-8' "
           "-c 'set tw=62 fo=t' -c 'exe \"normal! i\" . join(readfile(\"" + p.plain_path +
           "\"), \"\\r\")' -c 'wq! vim.out' > /dev/null 2>&1";
}

void BM_TypeRussianProseDocMode(benchmark::State& state) {
    const Prose& p = prose_files();
    bool graphics = state.range(0) != 0;
    double total = 0;
    long runs = 0;
    for (auto _ : state) {
        double s = seconds_of(skriban_command(graphics));
        if (s < 0) {
            state.SkipWithError("skriban failed");
            return;
        }
        total += s;
        ++runs;
    }
    double per_run = total / double(runs ? runs : 1);
    state.counters["keys"] = double(p.keys);
    state.counters["keys_per_s"] = double(p.keys) / per_run;
    double vim = seconds_of(vim_command());
    if (vim > 0) {
        state.counters["vim_keys_per_s"] = double(p.keys) / vim;
        state.counters["speed_vs_vim"] = vim / per_run;   // above 1: faster than vim
    }
}
// Argument 0: text mode, 1: graphics mode.
BENCHMARK(BM_TypeRussianProseDocMode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
