// Reading brace forms and playing a long macro back through get_key.
#include <benchmark/benchmark.h>
#include <string>
#include <vector>
#include "keyboard/key_names.h"
#include "keyboard/key_text.h"
#include "keyboard/keyboard.h"
#include "keyboard/macros.h"
#include "text/text_store.h"

static void BM_KeyCodeOfAllNames(benchmark::State& state) {
    std::vector<std::string> forms;
    for (const KeyName& k : key_name_table) {
        // Entries with an empty English name are left out; the others give two forms each, one per
        // language.
        if (k.english[0] == 0) continue;
        forms.push_back(std::string("{") + k.english + "}");
        forms.push_back(std::string("{") + k.russian + "}");
    }
    for (auto _ : state) {
        int sum = 0;
        // The codes are summed so that every lookup has a result in use and cannot be optimized
        // away.
        for (const std::string& f : forms) sum += key_code_of_text(f.c_str(), (int)f.size());
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)forms.size());
}
BENCHMARK(BM_KeyCodeOfAllNames);

// A macro of 200 lines, each typing text and pressing two command keys.
static void BM_MacroPlayback(benchmark::State& state) {
    macro_reset();
    TextBuffer* t = text_new(nullptr);
    for (int i = 0; i < 200; ++i) {
        line_insert_stored(t, 1, "the quick brown fox{SHIFT-F3}{ENTER}");
        text_next(t);
    }
    // Counts the keys actually delivered over all iterations, so the reported rate is per key and
    // not per playback.
    int64_t keys = 0;
    for (auto _ : state) {
        // Playback uses the macro up, so it is pushed again each time and then drained until no
        // key is left or KEY_MACRO_END arrives; that end mark is not counted.
        macro_push(t);
        KeyCode k;
        while (macro_next_key(k) && k != KEY_MACRO_END) ++keys;
    }
    state.SetItemsProcessed(keys);
    text_free(t);
    macro_reset();
}
BENCHMARK(BM_MacroPlayback);
