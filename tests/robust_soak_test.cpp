// The key-stream soak: seeded random keystrokes through the main window
// loop (typing, editing and block keys, F10, prompts, macros, window
// switches), every window text checked before every key, and no text
// changed by a key that only moves.  SKR_SOAK_KEYS and SKR_SOAK_SEED set
// a longer run; a failure names the seed and the key to replay it.
#include "robust_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "base/data_files.h"
#include "text/search.h"

namespace {

struct Token { const char* keys; int weight; bool pure; };

// Weighted toward what a person at the editor does.
const Token kTokens[] = {
    {"a", 30, false}, {"Щ", 10, false}, {" ", 12, false}, {"word ", 10, false}, {"я", 6, false},
    {"1", 3, false}, {".", 3, false}, {"{ENTER}", 10, false}, {"{DEL}", 6, false},
    {"{BACKSPACE}", 6, false}, {"{SHIFT-BACKSPACE}", 1, false}, {"{SHIFT-DEL}", 1, false},
    {"{TAB}", 2, false}, {"{BACKTAB}", 1, false}, {"{INS}", 2, false},
    // moving only
    {"{LEFT}", 6, true}, {"{RIGHT}", 6, true}, {"{UP}", 8, true}, {"{DOWN}", 8, true},
    {"{HOME}", 3, true}, {"{END}", 3, true}, {"{PGUP}", 2, true}, {"{PGDN}", 2, true},
    {"{CTRL-LEFT}", 2, true}, {"{CTRL-RIGHT}", 2, true}, {"{CTRL-PGUP}", 1, true},
    {"{CTRL-PGDN}", 1, true},
    // blocks and the pocket
    {"{SHIFT-LEFT}", 2, false}, {"{SHIFT-RIGHT}", 2, false}, {"{SHIFT-UP}", 2, false},
    {"{SHIFT-DOWN}", 3, false}, {"{SHIFT-PGDN}", 1, false}, {"{F7}", 2, false},
    {"{SHIFT-F7}", 1, false}, {"{CTRL-F7}", 1, false}, {"{ALT-F7}", 1, false}, {"{F8}", 2, false},
    {"{SHIFT-F8}", 1, false}, {"{CTRL-F8}", 1, false}, {"{F3}", 1, false}, {"{SHIFT-F3}", 1, false},
    {"{F4}", 1, false}, {"{CTRL-F3}", 1, false}, {"{CTRL-F4}", 1, false}, {"{SHIFT-F4}", 1, false},
    // formatting, fonts, scrolling, modes
    {"{F5}", 1, false}, {"{F6}", 1, false}, {"{CTRL-F5}", 1, false}, {"{CTRL-F6}", 1, false},
    {"{CTRL-F1}", 1, false}, {"{CTRL-F2}", 1, false}, {"{SHIFT-F2}", 1, false},
    {"{ALT-F1}", 1, false}, {"{ALT-F2}", 1, false}, {"{ALT-F3}", 1, false}, {"{ALT-F4}", 1, false},
    {"{CTRL-F9}", 1, false}, {"{ALT-F10}", 1, false}, {"{SHIFT-F10}", 1, false}, {"{F9}", 2, false},
    {"{F2}", 1, false},
    // the menus and the dialogs, with the keys that move in them
    {"{F10}", 4, false}, {"{F10}{RIGHT}{ENTER}", 2, false}, {"{F10}{DOWN}{DOWN}{ENTER}", 2, false},
    {"{ESC}", 4, false}, {"{CTRL-F10}", 1, false}, {"{F1}", 1, false}, {"{SHIFT-F9}", 1, false},
    // windows and macros
    {"{ALT-1}", 2, false}, {"{ALT-2}", 2, false}, {"{ALT-3}", 1, false}, {"{ALT-0}", 1, false},
    {"{ALT-F9}", 1, false}, {"{ALT-A}", 1, false}, {"{ALT-S}", 1, false}, {"{ALT-R}", 1, false},
    {"{ALT-D}", 1, false},
};

const char kMacros[] =
    "MACRO a\r\n macro text{ENTER}\r\n{UP}{END}\r\n"
    "MACRO s\r\n {HOME}{SHIFT-DOWN}{SHIFT-DOWN}{F7}{DOWN}{F8}\r\n"
    "MACRO r\r\n r{ALT-R}\r\n"               // a played {ALT-R} is a key, not a new playback
    "MACRO d\r\n {ALT-2}typed in two{ALT-1}\r\n";

long env_long(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// The standard error stream goes to a file while a soak runs, so that the
// internal-error reports of failed checks are seen (and which key led to
// them).
struct StderrCapture {
    std::string path = robust_scratch_path("soak-stderr.txt");
    int saved = -1, fd = -1;
    StderrCapture() {
        std::fflush(stderr);
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        saved = ::dup(2);
        ::dup2(fd, 2);
    }
    ~StderrCapture() {
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        ::close(fd);
    }
    long size() const {
        std::fflush(stderr);
        return long(::lseek(fd, 0, SEEK_END));
    }
    std::string text_from(long at) const {
        std::fflush(stderr);
        std::string out;
        char buf[512];
        ssize_t n;
        for (long off = at; (n = ::pread(fd, buf, sizeof buf, off)) > 0; off += n) out.append(buf, size_t(n));
        return out;
    }
};

// Internal-error reports that the soak still provokes: each would be an open
// fault (see docs/robustness.md), caught by its error frame; none is known at
// present, and any report not listed fails the soak.
struct KnownReport { const char* module; const char* line; };
const std::vector<KnownReport> kKnownReports = {};

class RobustSoak : public RobustSession {
protected:
    std::vector<std::string> reports;   // "seed s, key n: report"

    void load_macros() {
        std::string path = robust_scratch_path("SOAK-MACROS.SKR");
        int h = dos_create(path.c_str());
        ASSERT_GE(h, 0);
        dos_write(h, kMacros, long(sizeof kMacros - 1));
        dos_close(h);
        DataStream* s = data_open_path(path.c_str());
        ASSERT_NE(s, nullptr);
        keymacro_read(s);
        data_close(s);
    }

    // What every window shows, for telling whether a key changed a text.
    static std::string all_content() {
        std::string s;
        for (int w = 0; w < WINDOW_COUNT; ++w) s += robust_text_content(live_text(w)) + "\x1e";
        return s;
    }

    // One seeded run of `count` keys; returns "" or what went wrong.
    std::string soak(uint32_t seed, long count) {
        std::mt19937 rng(seed);
        std::vector<std::string> key_names;   // the token each key came from
        int total = 0;
        for (const Token& t : kTokens) total += t.weight;
        std::string script_note;
        for (long i = 0; i < count; ++i) {
            int r = int(rng() % uint32_t(total));
            const Token* pick = kTokens;
            while (r >= pick->weight) r -= (pick++)->weight;
            size_t had = fe.keys.size();
            fe.push(pick->keys, pick->pure);
            for (size_t k = had; k < fe.keys.size(); ++k) key_names.push_back(pick->keys);
        }
        std::string problem;
        std::string before = all_content();
        bool last_pure = false, last_clean = false;
        long key_no = 0;
        StderrCapture capture;
        long seen = 0;
        fe.before_key = [&](const RobustFrontEnd::Key& key) {
            if (!problem.empty()) throw SessionOver();
            ++key_no;
            if (capture.size() != seen) {
                std::string text = capture.text_from(seen);
                seen = capture.size();
                std::string english;
                for (char c : text) english += (c == '\n' ? ' ' : c);
                std::string last;
                for (long k = std::max(1L, key_no - 16); k < key_no && size_t(k) <= key_names.size(); ++k)
                    last += key_names[size_t(k - 1)];
                reports.push_back("seed " + std::to_string(seed) + ", key " + std::to_string(key_no) + ": " + english +
                                  " after the keys " + last);
                bool known = false;
                for (const KnownReport& k : kKnownReports)
                    known = known || (text.find(k.module) != std::string::npos && text.find(k.line) != std::string::npos);
                if (!known) problem = "an internal-error report: " + english;
            }
            for (int w = 0; w < WINDOW_COUNT && problem.empty(); ++w) {
                std::string why = robust_text_problem(live_text(w));
                if (!why.empty()) problem = "window " + std::to_string(w) + ": " + why;
            }
            std::string now = all_content();
            // A key that only moves, read by a window's loop with its line as
            // stored and no macro playing, leaves every text as it was.
            if (problem.empty() && last_pure && last_clean && now != before)
                problem = "a key that only moves changed a text";
            const char* why = nullptr;
            if (problem.empty() && !heap_check(&why)) problem = std::string("heap: ") + (why ? why : "");
            if (!problem.empty()) {
                std::string last;
                for (long k = std::max(1L, key_no - 24); k < key_no && size_t(k) <= key_names.size(); ++k)
                    last += key_names[size_t(k - 1)];
                problem = "seed " + std::to_string(seed) + ", key " + std::to_string(key_no) + ": " + problem +
                          " (window " + std::to_string(window_table.current) + ", after the keys " + last + ")";
                throw SessionOver();
            }
            before = now;
            last_pure = key.pure;
            last_clean = edit_state.active && !edit_state.single_line && edit_state.line_state == 0 &&
                         !macro_playing() && edit_state.caller_text == window_table.slots[window_table.current].text;
        };
        exit_code = -1;
        bool back = run_main_loop();
        fe.before_key = nullptr;
        for (const std::string& r : reports) std::fprintf(stdout, "soak report (known fault): %s\n", r.c_str());
        reports.clear();
        if (!problem.empty()) return problem;
        if (!back && exit_code > 0)
            return "seed " + std::to_string(seed) + ": the program ended with status " + std::to_string(exit_code);
        if (!back) return "seed " + std::to_string(seed) + ": the program did not come back to the main loop";
        if (error_frames_in_use() != 0) return "error frames left behind";
        for (int w = 0; w < WINDOW_COUNT; ++w) {
            std::string why = robust_text_problem(window_table.slots[w].text);
            if (!why.empty()) return "seed " + std::to_string(seed) + ", at the end, window " + std::to_string(w) + ": " + why;
        }
        return "";
    }
};

TEST_F(RobustSoak, SeededKeyStreamsKeepEveryTextConsistent) {
    load_macros();
    long keys = env_long("SKR_SOAK_KEYS", 6000);
    long seed = env_long("SKR_SOAK_SEED", 0);
    long rounds = env_long("SKR_SOAK_ROUNDS", 4);
    for (long r = 0; r < rounds; ++r) {
        // Every round starts from the same texts, so that a seed replays alone.
        // A round that failed left the loop's copy of its text behind.
        if (edit_state.active && edit_state.caller_text) *edit_state.caller_text = edit_state.work;
        edit_state = EditState{};
        for (int w = 0; w < WINDOW_COUNT; ++w) {
            text_clear(window_table.slots[w].text);
            text_init(window_table.slots[w].text);
        }
        window_slots_defaults();
        settings.insert_mode = 1;
        settings.message_language = 0;
        settings.latin_layout = 1;
        settings.tab_ruler[0] = 0;
        search_state.pattern[0] = search_state.replacement[0] = 0;
        macro_stop_all();
        status_reset();
        screen_init(0);
        fill(0, {"The first window holds", "   a few lines", "", "of text to edit."});
        fill(1, {std::string(240, 'x'), "short"});
        text_clear(&pocket);
        window_table.current = window_table.next = 0;
        uint32_t s = uint32_t(seed ? seed + r : 1 + r);
        std::string problem = soak(s, keys / rounds);
        EXPECT_EQ(problem, "") << "replay with SKR_SOAK_SEED=" << s << " SKR_SOAK_ROUNDS=1 SKR_SOAK_KEYS=" << keys / rounds;
        fe.draining = false;
        fe.keys.clear();
        edit_state = EditState{};
    }
    std::fprintf(stderr, "soak: %ld keys handed out, %ld rounds ended by Exit\n", fe.keys_given, fe.exits);
}

// DOC mode with narrow margins: every typed word may wrap.
TEST_F(RobustSoak, KeyStreamsInDocModeWrapConsistently) {
    for (int w = 0; w < 3; ++w) {
        window_table.slots[w].text->flags = TEXT_DOC_MODE | TEXT_JUSTIFY | TEXT_HYPHENATE;
        window_table.slots[w].text->left_margin = uint8_t(w * 3);
        window_table.slots[w].text->right_margin = uint8_t(12 + w * 20);
    }
    fill(0, {"a paragraph to refill when typing goes past the margin", "second line"});
    std::string problem = soak(uint32_t(env_long("SKR_SOAK_SEED", 77)), env_long("SKR_SOAK_KEYS", 3000) / 2);
    EXPECT_EQ(problem, "");
}

}  // namespace
