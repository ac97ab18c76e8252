// The cost of the undo history, in process: typing 100 KB in DOC mode and a
// replace-all over a 2 MB text, each with history and without it (ratio
// target <= 1.1), and the undo of that replace-all against the replace
// itself (target <= 1).  The ratios are printed as counters.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <random>
#include <string>

#include "base/settings.h"
#include "base/windows.h"
#include "editor/edit_loop.h"
#include "keyboard/keyboard.h"
#include "keyboard/macros.h"
#include "platform/key_script.h"
#include "platform/pc.h"
#include "screen/adapter.h"
#include "screen/status.h"
#include "screen/window.h"
#include "shell/program_reset.h"
#include "text/history.h"
#include "text/search.h"
#include "text/text_store.h"

#include "../tests/machine_reset.h"

namespace {

// Feeds scripted keys to the real edit loop and compares its processor time with the undo history
// attached and detached. machine() resets the program around the shared front end fe, queue()
// fills its key list from a script, and seconds_of() runs the loop until the list is used up and
// F10 ends it. Both benchmarks repeat this for each side in every iteration, add up the times and
// report their ratios.
struct QuietFrontEnd : FrontEnd {
    std::deque<Keystroke> keys;
    // Set by idle() and cleared by next_key(), so the loop finds no key ready until it has idled
    // once since the last one. It ignores whether keys are left, which lets the closing F10
    // through as well.
    bool waited = false;
    void present() override {}
    bool key_ready() override { return waited; }
    Keystroke next_key() override {
        waited = false;
        if (keys.empty()) return Keystroke{68, 0, 0};   // F10 ends the loop
        Keystroke k = keys.front();
        keys.pop_front();
        return k;
    }
    void idle(int) override { waited = true; }
    bool real_time() const override { return false; }
};

QuietFrontEnd fe;

void machine() {
    machine_reset_for_test(&fe);
    settings.spelling_available = 0;
    define_window("B", frame_double | show_title, 3, 0, 22, 80, 0x07, 3, 0, 24, 79, 3, 0, 24, 79);
}

// One locks value runs through the whole script, so an entry can affect those after it. Entries
// for which key_script_deliver returns false put no keystroke in the queue.
void queue(const std::string& script) {
    std::vector<ScriptKey> keys;
    KeyScriptError error;
    key_script_parse(script, keys, error);
    uint8_t locks = 0;
    for (const ScriptKey& k : keys) {
        Keystroke s;
        if (key_script_deliver(k, locks, s)) fe.keys.push_back(s);
    }
}

double seconds_of(TextBuffer& t, const std::string& script) {
    // Parsing the script comes before the first clock reading and is not measured.
    queue(script);
    // Processor time: a busy machine does not bend the ratios.
    timespec a{}, b{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
    edit_loop(&t, 0, 0);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
    // The nanosecond part may be negative and still comes out right: from 1.9 s to 2.1 s it is 1 -
    // 0.8 = 0.2.
    return double(b.tv_sec - a.tv_sec) + double(b.tv_nsec - a.tv_nsec) * 1e-9;
}

std::string prose_keys() {
    const char* words[] = {"when", "we", "write", "a", "text", "the", "lines", "wrap", "by",
                           "themselves", "and", "paragraphs", "are", "justified", "editor"};
    // The fixed seed gives the same keys on every run.
    std::mt19937 rng(100000);
    std::string s;
    long chars = 0, since = 0;
    while (chars < 100000) {
        std::string w = words[rng() % 15];
        s += w + " ";
        chars += long(w.size()) + 1;
        since += long(w.size()) + 1;
        if (since > 700) {
            s += "{ENTER}";
            since = 0;
        }
    }
    return s;
}

// A text of about 2 MB with "ab" three times on every tenth line.
void big_text(TextBuffer& t) {
    text_clear(&t);
    std::string line = "a line of some sixty characters of text to be replaced in";
    for (int i = 0; i < 34000; ++i) {
        // The plain line holds no "ab", so the matches are exactly 3 on each of 3,400 lines,
        // 10,200 in all.
        std::string s = (i % 10 == 0) ? "ab " + line + " ab ab" : line;
        line_insert_stored(&t, 0, s.c_str());
        text_next(&t);
    }
    text_move_top(&t);
    t.row = 0;
    t.column = 0;
}

TextBuffer& window_text() { return *window_table.slots[0].text; }

void BM_HistoryTyping(benchmark::State& state) {
    const std::string keys = prose_keys();
    double with = 0, without = 0;
    for (auto _ : state) {
        for (int history = 0; history < 2; ++history) {
            machine();
            TextBuffer& t = window_text();
            // The pointer is kept so that the history can be put back after the run without it.
            TextHistory* h = t.history;
            t.flags = TEXT_DOC_MODE | TEXT_JUSTIFY;
            if (!history) t.history = nullptr;
            (history ? with : without) += seconds_of(t, keys);
            t.history = h;
        }
    }
    state.counters["with_over_without"] = with / without;
}
// An iteration covers both sides and their setup, so the result to read is the counter, not the
// reported time.
BENCHMARK(BM_HistoryTyping)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_HistoryReplaceAll(benchmark::State& state) {
    double with = 0, without = 0, undo = 0;
    for (auto _ : state) {
        for (int history = 0; history < 2; ++history) {
            machine();
            TextBuffer& t = window_text();
            TextHistory* h = t.history;
            t.flags = 0;
            // Filled before the history is detached and outside the timed span, so both sides
            // build the text the same way.
            big_text(t);
            if (!history) t.history = nullptr;
            // Pattern and replacement are set directly, so the script needs only the key that
            // starts the replacing. Each match grows from two letters to three.
            std::strcpy(search_state.pattern, "ab");
            std::strcpy(search_state.replacement, "XYZ");
            (history ? with : without) += seconds_of(t, "{SHIFT-F2}");
            // Must follow the replace-all on the same buffer, while its history is still attached.
            if (history) undo += seconds_of(t, "{26}");
            t.history = h;
            // Empties both strings, so the search does not carry over to a later measurement.
            search_state.pattern[0] = search_state.replacement[0] = 0;
        }
    }
    state.counters["with_over_without"] = with / without;
    // Both times come from the runs with history: 0.4 s of undo after 0.5 s of replacing gives
    // 0.8.
    state.counters["undo_over_replace"] = undo / with;
}
BENCHMARK(BM_HistoryReplaceAll)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
