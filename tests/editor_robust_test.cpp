// Any key in any state leaves a consistent text: random key runs over small
// texts in both modes, in windows and in a prompt, checked line by line.
#include "editor_fixture.h"

#include <random>
#include <stdexcept>

#include "text/blocks.h"
#include "text/heap.h"
#include "text/search.h"

namespace {

// Feeds scripted keys to edit_loop, then checks the fixture's text t node by node. The random test
// draws a small text, flags, margins and a cursor, runs a drawn script until the key queue is
// empty and hands t to expect_consistent. The failure test swaps in a front end that throws once
// its keys run out, and checks what the caller's text holds after the exception.
class EditorRobust : public EditorFixture {
protected:
    // The list, the counters and the limits of a line agree.
    void expect_consistent(const std::string& trace) {
        int32_t n = 0;
        LineNode* prev = nullptr;
        int32_t back = t.line_no;
        text_move_top(&t);
        while (text_has_line(&t)) {
            // ASSERT returns from this helper alone: the walk stops at the broken link with the
            // cursor left there, and the random test notices through HasFailure.
            ASSERT_EQ(t.cur_line->prev, prev) << trace;
            int len = line_visible_length(&t);
            EXPECT_LE(line_indent(&t) + len, 255) << trace;
            EXPECT_LE(len, 250) << trace;
            prev = t.cur_line;
            text_next(&t);
            ++n;
        }
        EXPECT_EQ(n, t.line_count) << trace;
        // Past the last line prev_line must be the last node visited, or null for a text with no
        // lines.
        EXPECT_EQ(t.prev_line, prev) << trace;
        text_goto(&t, back);
        EXPECT_EQ(t.line_no, back) << trace;
        EXPECT_GE(t.column, 0) << trace;
        EXPECT_LE(t.column, 250) << trace;
        const char* why = nullptr;
        EXPECT_TRUE(heap_check(&why)) << (why ? why : "") << trace;
    }
};

const char* const kKeys[] = {
    "a", "Z", " ", "я", "1", "-", ".", "{ENTER}", "{DEL}", "{BACKSPACE}", "{SHIFT-BACKSPACE}",
    "{SHIFT-DEL}", "{LEFT}", "{RIGHT}", "{UP}", "{DOWN}", "{HOME}", "{END}", "{PGUP}", "{PGDN}",
    "{CTRL-LEFT}", "{CTRL-RIGHT}", "{SHIFT-LEFT}", "{SHIFT-RIGHT}", "{SHIFT-UP}", "{SHIFT-DOWN}",
    "{CTRL-PGUP}", "{CTRL-PGDN}", "{SHIFT-PGUP}", "{SHIFT-PGDN}", "{TAB}", "{BACKTAB}", "{F5}",
    "{F6}", "{INS}", "{CTRL-F5}", "{CTRL-F6}", "{F8}", "{F2}", "{SHIFT-F8}", "{F3}", "{SHIFT-F3}",
    "{F4}", "{CTRL-F3}", "{CTRL-F4}", "{SHIFT-F4}", "{CTRL-F1}", "{CTRL-F2}", "{SHIFT-F2}", "{F7}",
    "{CTRL-F7}", "{ALT-F7}", "{SHIFT-F7}", "{CTRL-F8}", "{SHIFT-F10}", "{ALT-F1}", "{ALT-F2}",
    "{ALT-F3}", "{ALT-F4}", "{CTRL-F9}", "{ALT-F10}", "{CTRL-F10}", "{ESC}", "{F1}", "{ALT-3}",
};

TEST_F(EditorRobust, RandomKeysKeepTheTextConsistent) {
    std::mt19937 rng(8);
    const size_t nkeys = sizeof kKeys / sizeof kKeys[0];
    for (int round = 0; round < 150; ++round) {
        std::vector<std::string> text;
        // Rounds 9, 19 and so on up to 149 edit a text of one line, with the third argument of
        // edit_loop set; no key may then add a second line.
        int single = round % 10 == 9;
        int nlines = single ? 1 : int(rng() % 5);
        for (int i = 0; i < nlines; ++i) {
            std::string s(rng() % 6, ' ');
            int words = int(rng() % 8);
            for (int w = 0; w < words; ++w) s += (w ? " " : "") + std::string(1 + rng() % 9, char('a' + rng() % 26));
            if (rng() % 7 == 0) s = std::string(240 + rng() % 11, 'x');
            text.push_back(s);
        }
        lines(text);
        // Round 0 has both strings empty, round 1 replaces "a" with "xyz", round 2 deletes "a",
        // and round 3 has a replacement but no pattern.
        std::strcpy(search_state.pattern, round % 3 ? "a" : "");
        std::strcpy(search_state.replacement, round % 2 ? "xyz" : "");
        t.flags = uint8_t(rng() % 8);
        t.right_margin = uint8_t(10 + rng() % 60);
        t.left_margin = uint8_t(rng() % 8);
        t.column = int16_t(rng() % 60);
        settings.insert_mode = uint8_t(rng() % 2);
        std::string script, trace;
        for (int k = 0; k < 60; ++k) {
            std::string key = kKeys[rng() % nkeys];
            if (rng() % 5 == 0) key = std::string(1 + rng() % 30, 'q');
            script += key;
        }
        trace = "round " + std::to_string(round) + ": " + script;
        keys(script);
        // edit_loop can return before the script is used up, so it is called again on the rest.
        // The cap keeps a pass that takes no key from hanging the test; the check below then
        // fails.
        for (int pass = 0; pass < 100 && !fe.keys.empty(); ++pass) edit_loop(&t, 0, single);
        EXPECT_TRUE(fe.keys.empty()) << trace;
        expect_consistent(trace);
        if (single) {
            EXPECT_LE(t.line_count, 1) << trace;
        }
        if (HasFailure()) break;
    }
    text_clear(&pocket);
    search_state.pattern[0] = search_state.replacement[0] = 0;
}

// A key source that fails with something other than a program error (a
// script run dry, a refused host allocation) once its keys are used up.
struct FailingFrontEnd : EditorFrontEnd {
    Keystroke next_key() override {
        if (keys.empty()) throw std::runtime_error("no more keys");
        return EditorFrontEnd::next_key();
    }
};

TEST_F(EditorRobust, AForeignFailureHandsTheCallerTheLinesOfTheWorkCopy) {
    lines({"ab", "cd", "ef"});
    FailingFrontEnd failing;
    pc_set_front_end(&failing);
    script_keys(failing.keys, "{END}{DEL}");
    // The join frees the node of "cd" in the work copy before the keys run out.
    EXPECT_THROW(edit_loop(&t, 0, 0), std::runtime_error);
    // The front end is installed by address and failing is local, so fe must be back before the
    // test returns.
    pc_set_front_end(&fe);
    EXPECT_EQ(edit_state.active, 0);
    EXPECT_EQ(edit_state.caller_text, nullptr);
    // Joining "ab" and "cd" leaves 3 - 1 = 2 lines. Had t kept its old list, it would still link
    // the freed node.
    EXPECT_EQ(t.line_count, 2);
    EXPECT_EQ(line(0), "abcd");
    EXPECT_EQ(line(1), "ef");
    expect_consistent("after the failure");
}

}  // namespace
