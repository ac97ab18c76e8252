// Heap exhaustion: a scripted session (a file loaded, typing, blocks cut
// and pasted, a macro played) run with every memory budget from nothing up
// to what it needs, in steps smaller than any request the heap makes of
// DOS, so that each of its requests is refused once.  Every run must end
// in the message of the operation that ran out ("No memory" from loading,
// "No memory or bad macro" from the editor) with every text consistent,
// or complete.  The real program does the same under --memory.
#include "robust_fixture.h"

#include <cstdio>

#include "e2e_util.h"
#include "base/data_files.h"
#include "text/history.h"
#include "text/text_file.h"

namespace {

class RobustMemory : public RobustSession {
protected:
    std::string file_path;

    void SetUp() override {
        RobustSession::SetUp();
        file_path = robust_scratch_path("MEMORY.TXT");
        std::string text;
        for (int i = 0; i < 400; ++i)
            text += std::string(size_t(i % 9), ' ') + "line " + std::to_string(i) +
                    " \xFF" "2with a bold part\xFF" "0 and more words to fill it\r\n";
        FILE* f = std::fopen(file_path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    struct Outcome {
        bool loaded = false, completed = false, uncaught = false;
        std::string problem;
    };

    // The session under a budget of `budget` bytes beyond what is in use.
    Outcome session(uint64_t budget) {
        Outcome out;
        heap_isolate();
        bind_macro();
        fe.row0_seen.clear();
        fe.keys.clear();
        fe.draining = false;
        dos_mem_set_limit(dos_mem_in_use() + budget);
        try {
            ErrorFrame outermost;   // an error that reaches it had no frame of its own
            out.loaded = text_load(window_table.slots[0].text, file_path.c_str()) == 1;
            if (!out.loaded) fe.push("{ESC}");
            fe.push("typed text{ENTER}{DOWN}{SHIFT-DOWN}{SHIFT-DOWN}{SHIFT-DOWN}{F7}{PGDN}{F8}{F8}{F8}");
            fe.push("{HOME}{SHIFT-DOWN}{SHIFT-DOWN}{SHIFT-F7}{CTRL-PGDN}{F8}{ALT-A}{ALT-2}more{ALT-1}");
            out.completed = run_main_loop();
        } catch (const ErrorRaised& e) {
            out.uncaught = true;
            out.problem = "error " + std::to_string(e.code) + " reached no frame of its own";
        }
        dos_mem_set_limit(256ull << 20);
        for (int w = 0; w < WINDOW_COUNT && out.problem.empty(); ++w) {
            std::string why = robust_text_problem(window_table.slots[w].text);
            if (!why.empty()) out.problem = "window " + std::to_string(w) + ": " + why;
        }
        const char* why = nullptr;
        if (out.problem.empty() && !heap_check(&why)) out.problem = std::string("heap: ") + (why ? why : "");
        if (out.problem.empty() && error_frames_in_use() != 0) out.problem = "error frames left behind";
        for (int w = 0; w < WINDOW_COUNT; ++w) text_clear(window_table.slots[w].text);
        text_clear(&pocket);
        macro_reset();
        edit_state = EditState{};
        heap_restore();
        return out;
    }

    void bind_macro() {
        static const char kMacro[] = "MACRO a\r\n macro{ENTER}{F8}\r\n";
        std::string path = robust_scratch_path("MEMORY-MACRO.SKR");
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(kMacro, 1, sizeof kMacro - 1, f);
        std::fclose(f);
        DataStream* s = data_open_path(path.c_str());
        keymacro_read(s);
        data_close(s);
    }
};

TEST_F(RobustMemory, EveryRefusedRequestEndsInTheMessageWithConsistentTexts) {
    Outcome full = session(256ull << 20);
    ASSERT_EQ(full.problem, "");
    ASSERT_TRUE(full.loaded && full.completed);
    // The heap asks DOS for 256 bytes at least (a new arena) and grows in
    // 8 KB steps: budgets 128 bytes apart meet every request.
    int runs = 0, refused_load = 0, refused_edit = 0;
    uint64_t needed = 0;
    for (uint64_t budget = 0; budget <= 160 * 1024; budget += 128) {
        Outcome o = session(budget);
        ++runs;
        std::string note = "budget " + std::to_string(budget);
        ASSERT_EQ(o.problem, "") << note;
        if (!o.loaded) {
            EXPECT_TRUE(fe.row0_showed("No memory")) << note << ": loading failed without its message";
            ++refused_load;
        } else if (fe.row0_showed("No memory or bad macro")) {
            ++refused_edit;
        } else if (!needed) {
            needed = budget;
        }
        EXPECT_TRUE(o.completed) << note << ": the session did not come back to the main loop";
        if (HasFailure()) break;
        if (needed && budget > needed + 16 * 1024) break;
    }
    EXPECT_GT(refused_load, 0);
    EXPECT_GT(refused_edit + (needed ? 1 : 0), 0);
    std::printf("memory: %d budgets, %d refused while loading, %d while editing, enough from %llu bytes\n",
                runs, refused_load, refused_edit, (unsigned long long)needed);
}

// The program itself under --memory: too little memory ends it with the
// uncaught-error report and exit code 1, or it runs; it never crashes,
// hangs or damages the file it was given.
TEST(RobustMemoryE2e, TheProgramUnderAnyMemoryLimitEndsCleanly) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + " of a file given on the command line\r\n";
    const char* const sizes[] = {"0", "256", "4K", "9K", "17K", "33K", "64K", "100K", "1M"};
    int ran = 0;
    for (const char* size : sizes) {
        E2eOptions o;
        o.args = {std::string("--memory=") + size, "TEXT.TXT"};
        o.files = {{"TEXT.TXT", text}};
        o.keys = "typed{ENTER}{SHIFT-DOWN}{SHIFT-DOWN}{F7}{F8}{F8}";
        E2eRun r = e2e_run(o);
        EXPECT_FALSE(r.timed_out) << size;
        EXPECT_TRUE(r.status == 0 || r.status == 1) << size << ": status " << r.status << "\n" << r.err;
        EXPECT_EQ(r.file("TEXT.TXT"), text) << size;
        if (r.status == 0) ++ran;
    }
    EXPECT_GT(ran, 0);
}

}  // namespace

namespace {

// Keys that split lines, typed now and then, under every budget from what
// the text needs to a little more than the keys need: whatever runs out,
// every character the text held and every one typed before stays, in order
// (an ENTER that cannot get memory leaves its line as it was).
class RobustMemorySplit : public RobustSession {
protected:
    // The text's characters without blanks and without the typed '='.
    static std::string content(TextBuffer* t) {
        std::string s;
        int32_t back = t->line_no;
        text_move_top(t);
        static LineBuffer lb;
        for (; text_has_line(t); text_next(t)) {
            line_get(t, lb.chars, lb.attrs);
            for (const char* c = lb.chars; *c; ++c)
                if (*c != ' ' && *c != '=') s += *c;
        }
        text_goto(t, back);
        return s;
    }
};

TEST_F(RobustMemorySplit, AnEnterThatRunsOutOfMemoryLosesNoText) {
    const std::vector<std::string> lines = {"first line of the text", "second line", "  third  line", "fourth"};
    std::string original;
    for (const std::string& l : lines)
        for (char c : l)
            if (c != ' ') original += c;
    const char* const patterns[] = {"{ENTER}", "=={ENTER}", "{RIGHT}{RIGHT}{ENTER}", "{END}{ENTER}=="};
    int refused = 0;
    for (int round = 0; round < 2; ++round)
    for (const char* pattern : patterns) {
        std::string keys;
        for (int i = 0; i < 300; ++i) keys += pattern;
        for (uint64_t budget = 0; budget <= 8 * 1024; budget += 88) {
            heap_isolate();
            fill(0, lines);
            TextHistory* kept = window_table.slots[0].text->history;
            if (round) window_table.slots[0].text->history = nullptr;   // as a prompt's text
            mem_reserve_keep(4096);   // as at start-up
            fe.row0_seen.clear();
            fe.keys.clear();
            fe.draining = false;
            dos_mem_set_limit(dos_mem_in_use() + budget);
            fe.push(keys);
            run_main_loop();
            dos_mem_set_limit(256ull << 20);
            if (fe.row0_showed("No memory")) ++refused;
            std::string note = std::string(round ? "no history, " : "") + pattern + " budget " + std::to_string(budget);
            EXPECT_EQ(content(window_table.slots[0].text), original) << note;
            EXPECT_EQ(robust_text_problem(window_table.slots[0].text), "") << note;
            window_table.slots[0].text->history = kept;
            for (int w = 0; w < WINDOW_COUNT; ++w) text_clear(window_table.slots[w].text);
            edit_state = EditState{};
            heap_restore();
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(refused, 0);
}

}  // namespace

namespace {

// The program under --memory near 48K: ENTERs until the heap runs out, one
// more that leaves a whole line waiting to be stored, then F10 and Save, or
// Exit and its "save?" answered yes.  The file must hold every line.
TEST(RobustMemoryE2e, EntersOutOfMemoryThenSaveOrExitKeepEveryLine) {
    std::string text, words;
    for (int i = 0; i < 5; ++i) {
        std::string line = "line " + std::to_string(i) + " of the text with some words in it";
        text += line + "\r\n";
        for (char c : line)
            if (c != ' ') words += c;
    }
    std::string enters;
    for (int i = 0; i < 300; ++i) enters += "{ENTER}";
    struct Ending { const char* what; const char* keys; };
    const Ending endings[] = {
        {"Save", "{ESC}{CTRL-PGUP}{HOME}{ENTER}{F10}{ENTER}{ENTER}"},
        {"Exit", "{ESC}{CTRL-PGUP}{HOME}{ENTER}{F10}{LEFT}{ENTER}{ENTER}"},
    };
    for (const char* size : {"44K", "46K", "48K", "50K"}) {
        for (const Ending& end : endings) {
            E2eOptions o;
            o.args = {std::string("--memory=") + size, "TEXT.TXT"};
            o.files = {{"TEXT.TXT", text}};
            o.keys = enters + end.keys;
            E2eRun r = e2e_run(o);
            std::string note = std::string(size) + " " + end.what;
            EXPECT_EQ(r.status, 0) << note << "\n" << r.err;
            std::string saved = r.file("TEXT.TXT"), got;
            for (char c : saved)
                if (c != ' ' && c != '\r' && c != '\n') got += c;
            EXPECT_EQ(got, words) << note << "\n" << r.screen.text();
            EXPECT_NE(saved, text) << note << ": nothing was saved\n" << r.screen.text();
        }
    }
}

}  // namespace
