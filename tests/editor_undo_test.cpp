// Undo and redo in the editor: random command sequences taken back and
// brought again byte for byte, the bell with nothing to take, the modified
// mark, and history that gives way when memory runs short.
#include "editor_fixture.h"

#include <random>

#include "base/errors.h"
#include "text/blocks.h"
#include "text/heap.h"
#include "text/history.h"
#include "text/search.h"

namespace {

// A text as stored: every line's indent and stored form, and the settings.
struct Snapshot {
    std::vector<std::pair<int, std::string>> lines;
    std::vector<int> settings;
    // The defaulted comparison covers both members, and a member added later joins it without
    // further code.
    bool operator==(const Snapshot&) const = default;
};

// Walks the whole text, so the cursor's line is noted first and restored by number; the next
// script goes on from there. Cursor and block marks are not recorded, so undo is not held to
// restoring them.
Snapshot snapshot(TextBuffer& t) {
    Snapshot s;
    int32_t back = t.line_no;
    text_move_top(&t);
    while (text_has_line(&t)) {
        char stored[ENCODE_BUFFER_SIZE];
        line_get_stored(&t, stored);
        s.lines.emplace_back(line_indent(&t), stored);
        text_next(&t);
    }
    text_goto(&t, back);
    s.settings = {t.flags, t.page_height, t.print_width_mm, t.left_margin, t.right_margin,
                  t.first_indent, t.line_spacing, t.first_page};
    return s;
}

// Gives failure messages a readable text. It leaves the settings out, which is why the model check
// also compares the snapshots themselves.
std::string describe(const Snapshot& s) {
    std::string out;
    for (auto& [indent, text] : s.lines) out += std::to_string(indent) + "|" + utf8_from_cp866(text) + "\n";
    return out;
}

class EditorUndo : public EditorFixture {
protected:
    // The search strings are set because the replace commands in the scripts work from them, and
    // an empty Pocket keeps an earlier test's block from being pasted.
    void SetUp() override {
        EditorFixture::SetUp();
        text_clear(&pocket);
        std::strcpy(search_state.pattern, "ab");
        std::strcpy(search_state.replacement, "XYZ");
    }
    void TearDown() override {
        text_clear(&pocket);
        search_state.pattern[0] = search_state.replacement[0] = 0;
        history_set_budget(0);
        EditorFixture::TearDown();
    }
    // The lines, then a fresh history on them.
    void start(const std::vector<std::string>& text) {
        lines(text);
        t.block_mode = 0;
        t.block_offset = 0;
        // Attached after the lines are laid, so that building the text is no step of its own and
        // undo stops at this state.
        history_attach(&t, 0);
    }
    std::string repeat(const std::string& key, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += key;
        return s;
    }
};

// The keys of the model check: typing, erasing, lines, blocks and the
// Pocket, replace all, formatting, page breaks, fonts and underline.
const char* const kCommands[] = {
    "a", "b", "ab", " ", "x y ", "ё", "{ENTER}", "{BACKSPACE}", "{DEL}", "{SHIFT-DEL}",
    "{SHIFT-BACKSPACE}", "{LEFT}", "{RIGHT}", "{UP}", "{DOWN}", "{HOME}", "{END}",
    "{CTRL-PGUP}", "{CTRL-PGDN}", "{F3}", "{F3}{DOWN}{F3}{CTRL-F3}", "{F4}", "{F4}{RIGHT}{RIGHT}{DOWN}{F4}",
    "{CTRL-F3}", "{CTRL-F4}", "{SHIFT-F3}", "{SHIFT-F4}", "{CTRL-F1}", "{CTRL-F2}", "{SHIFT-F2}",
    "{CTRL-F8}", "{F8}", "{SHIFT-F8}", "{CTRL-F5}", "{CTRL-F6}", "{ALT-F1}", "{ALT-F2}", "{ALT-F3}",
    "{ALT-F4}", "{F3}{DOWN}{ALT-F4}", "{F4}{RIGHT}{ALT-F2}", "{ESC}", "{INS}", "{ALT-F10}",
    "{SHIFT-F7}", "{CTRL-F7}", "{ALT-F7}",
};

TEST_F(EditorUndo, RandomCommandsUndoToTheOriginalAndRedoToTheEnd) {
    for (int seed = 1; seed <= 60 && !HasFailure(); ++seed) {
        std::mt19937 rng(seed);
        // Odd seeds run in document mode with justification and hyphenation, even ones in plain
        // text mode. The right margin runs from 20 to 34, shorter than some scripts will type.
        t.flags = (seed % 2) ? (TEXT_DOC_MODE | TEXT_JUSTIFY | TEXT_HYPHENATE) : 0;
        t.right_margin = (uint8_t)(20 + seed % 15);
        t.left_margin = 0;
        t.first_indent = (int8_t)(seed % 3);
        start({"ab cd ab", "  ef ab gh ij kl mn op qr", "", "st uv wx ab yz ab", "last line ab ab"});
        // Without this a block cut under one seed could be pasted under the next, and a failing
        // seed could not be rerun alone.
        text_clear(&pocket);
        Snapshot original = snapshot(t);
        std::string script;
        int n = 20 + int(rng() % 40);
        for (int i = 0; i < n; ++i) script += kCommands[rng() % std::size(kCommands)];
        run(script);
        Snapshot final_text = snapshot(t);
        // Character 26 is CTRL-Z. An entry of kCommands may make more than one step, so the count
        // is generous: 20 entries get 70 presses, and those left over just ring the bell.
        run(repeat("{26}", 3 * n + 10));
        // Shows that the presses were enough; otherwise the comparison with the original would
        // stop halfway through the history.
        EXPECT_FALSE(history_can_undo(&t)) << seed;
        EXPECT_EQ(describe(snapshot(t)), describe(original)) << "seed " << seed << ": " << script;
        EXPECT_TRUE(snapshot(t) == original) << seed;
        // Character 25 is CTRL-Y. Redo is still possible because the undo run typed nothing new.
        run(repeat("{25}", 3 * n + 10));
        EXPECT_FALSE(history_can_redo(&t)) << seed;
        EXPECT_EQ(describe(snapshot(t)), describe(final_text)) << "seed " << seed << ": " << script;
        EXPECT_TRUE(snapshot(t) == final_text) << seed;
    }
}

// One command, one step; typing goes in words.
TEST_F(EditorUndo, OneStepPerCommandAndTypingByWords) {
    struct Case {
        const char* name;
        std::vector<std::string> text;
        const char* keys;
        int undos;
        std::vector<std::string> after_undo;
    };
    // In "paste after cut" one undo takes back the paste but not the cut, so "a" stays missing. In
    // "cursor move ends the run" LEFT closes the step, and one undo removes "de" but leaves "abc".
    const Case cases[] = {
        {"replace all", {"ab ab", "x ab", "ab"}, "{SHIFT-F2}", 1, {"ab ab", "x ab", "ab"}},
        {"words", {""}, "one two three", 1, {"one two"}},
        {"two words", {""}, "one two three", 2, {"one"}},
        {"cursor move ends the run", {""}, "abc{LEFT}de", 1, {"abc"}},
        {"erasing", {"abcdef"}, "{END}{BACKSPACE}{BACKSPACE}{BACKSPACE}", 1, {"abcdef"}},
        {"line cut", {"a", "b", "c"}, "{F3}{DOWN}{F3}{CTRL-F3}", 1, {"a", "b", "c"}},
        {"paste after cut", {"a", "b", "c"}, "{F3}{CTRL-F3}{DOWN}{CTRL-F4}", 1, {"b", "c"}},
        {"format", {"a b c d e f g h i j k l m n o p q r s t u v w x y z"}, "{CTRL-F8}", 1,
         {"a b c d e f g h i j k l m n o p q r s t u v w x y z"}},
    };
    for (const Case& c : cases) {
        t.flags = 0;
        t.right_margin = 20;
        text_clear(&pocket);
        start(c.text);
        run(c.keys);
        // The text before the undo, kept for the failure message.
        std::string mid;
        for (int32_t i = 0; i < t.line_count; ++i) mid += line(i) + "/";
        run(repeat("{26}", c.undos));
        std::vector<std::string> got;
        for (int32_t i = 0; i < t.line_count; ++i) got.push_back(line(i));
        EXPECT_EQ(got, c.after_undo) << c.name << " before undo: " << mid;
    }
}

TEST_F(EditorUndo, NothingToUndoOrRedoRingsTheBellAndChangesNothing) {
    start({"abc"});
    // The counter is read first and compared by difference, since it need not start at 0 here.
    uint32_t bells = pc_bell_count();
    run("{26}{25}");
    EXPECT_EQ(pc_bell_count(), bells + 2);
    EXPECT_EQ(line(0), "abc");
    EXPECT_FALSE(edit_text_changed());
    // A text without history (a prompt's) rings too.
    TextBuffer plain;
    text_init(&plain);
    line_insert_stored(&plain, 0, "x");
    // run() works on t, so this text is given to edit_loop directly.
    keys("{26}");
    edit_loop(&plain, 0, 0);
    EXPECT_EQ(pc_bell_count(), bells + 3);
    text_clear(&plain);
}

TEST_F(EditorUndo, ANewChangeAfterUndoDropsTheRedoSteps) {
    start({""});
    run("one two{26}x");
    EXPECT_FALSE(history_can_redo(&t));
    uint32_t bells = pc_bell_count();
    run("{25}");
    EXPECT_EQ(pc_bell_count(), bells + 1);
    // The x stands in column 4: the undo took the second word but kept the cursor beyond the
    // blank.
    EXPECT_EQ(line(0), "one x");
}

TEST_F(EditorUndo, TheCursorGoesToTheUndoneChangeAndTheWindowShowsIt) {
    std::vector<std::string> text;
    for (int i = 0; i < 60; ++i) text.push_back("line " + std::to_string(i));
    start(text);
    run("{CTRL-PGDN}{UP}{END}zz{CTRL-PGUP}");
    EXPECT_EQ(t.line_no, 0);
    run("{26}");
    EXPECT_EQ(t.line_no, 59);
    EXPECT_EQ(line(59), "line 59");
    // The row must lie inside the window before its screen text can be compared.
    EXPECT_GE(t.row, 0);
    EXPECT_LT(t.row, ROWS);
    EXPECT_EQ(row(t.row), "line 59");
}

TEST_F(EditorUndo, UndoBackToTheSavedStateIsUnmodified) {
    start({"abc"});
    history_mark_saved(&t);
    run("xy");
    EXPECT_FALSE(history_at_saved(&t));
    run("{26}");
    EXPECT_TRUE(history_at_saved(&t));
    run("{25}");
    EXPECT_FALSE(history_at_saved(&t));
}

// History is bounded: the oldest steps go, the undo says so once and takes
// back what remains.
TEST_F(EditorUndo, TheBoundDropsTheOldestStepsAndUndoSaysSoOnce) {
    start({""});
    // Set after start(), and put back to 0 in TearDown so that the small bound does not reach
    // other tests.
    history_set_budget(4096);
    std::string script;
    for (int i = 0; i < 200; ++i) script += "word" + std::to_string(i) + "{ENTER}";
    run(script);
    EXPECT_LE(history_bytes(), 4096u);
    EXPECT_TRUE(history_can_undo(&t));
    run("{26}");
    EXPECT_NE(screen_row(0).find("history shortened"), std::string::npos);
    // Asking also clears the mark; the undo above took it when it showed the message.
    EXPECT_FALSE(history_take_shortened(&t));   // said once
    // Two steps a line, the word and its ENTER, make at most 200 * 2 = 400.
    run(repeat("{26}", 400));
    EXPECT_FALSE(history_can_undo(&t));
    EXPECT_GT(t.line_count, 1);   // the oldest steps are gone for good
}

// Keeping history never makes an edit fail: with the heap full, history
// is given up first.
TEST_F(EditorUndo, AFullHeapTakesHistoryBeforeTheTextFails) {
    const uint64_t limit = dos_mem_limit();
    heap_isolate();
    std::vector<std::string> text;
    for (int i = 0; i < 300; ++i) text.push_back("line " + std::to_string(i) + " of a text to reformat with ab");
    start(text);
    run("{SHIFT-F2}");   // every line replaced: the old lines are history now
    ASSERT_TRUE(history_can_undo(&t));
    // The tail shared by the lines is 30 characters long, so 300 old lines come to more than 9000
    // bytes. The test needs that much history to give up.
    ASSERT_GT(history_bytes(), 300u * 30);
    // With the limit at what is already in use, the heap cannot grow and has to live on its own
    // free blocks.
    dos_mem_set_limit(dos_mem_in_use());
    std::vector<void*> filler;
    try {
        ErrorFrame frame;
        // Large blocks go first and smaller ones then fill the gaps. A null moves on to the next
        // size; an error raised inside the frame arrives as ErrorRaised and ends the filling.
        for (uint32_t size : {400u, 40u, 0u})
            while (void* p = mem_alloc_raw(size)) filler.push_back(p);
    } catch (const ErrorRaised&) {
    }
    // Measured after the filling, so that a later drop is due to the typing alone.
    const uint64_t kept = history_bytes();
    // Without the history this would not fit; with it, it does.
    run("{CTRL-PGUP}" + repeat("q", 100) + "{ENTER}" + repeat("r", 100) + "{ENTER}");
    EXPECT_NE(line(0).find(repeat("q", 100)), std::string::npos);
    EXPECT_NE(line(1).find(repeat("r", 100)), std::string::npos);
    EXPECT_LT(history_bytes(), kept);
    // The blocks, the text, the Pocket and the old history are all let go before heap_restore ends
    // what heap_isolate began.
    for (void* p : filler) mem_free(p);
    dos_mem_set_limit(limit);
    run("{26}");
    EXPECT_NE(screen_row(0).find("history shortened"), std::string::npos);
    text_clear(&t);
    text_clear(&pocket);
    history_attach(&t, 0);
    heap_restore();
}

// ALT with the keypad digits types any character code, CTRL-Z and CTRL-Y
// among them; CTRL-Z itself undoes.
TEST_F(EditorUndo, AltKeypadTypesEveryCharacterCode) {
    for (int code : {1, 25, 26, 65, 127, 200, 255}) {
        start({""});
        std::string s;
        // Code 26 becomes {ALT-KP2}{ALT-KP6}; the {ALT} added below ends the number.
        for (char d : std::to_string(code)) s += std::string("{ALT-KP") + d + "}";
        run(s + "{ALT}");
        char stored[ENCODE_BUFFER_SIZE];
        text_goto(&t, 0);
        line_get_stored(&t, stored);
        LineBuffer b;
        // A stored character can take more than one byte, as the escape pairs do, so the line is
        // decoded before its code is compared.
        line_decode(stored, b.chars, b.attrs);
        // Where char is signed, 200 would read as -56 without the cast.
        EXPECT_EQ((unsigned char)b.chars[0], code) << code;
    }
    start({""});
    run("{ALT-KP2}{ALT-KP6}a");   // another key ends the code too
    EXPECT_EQ(line(0), std::string("\x1a") + "a");
    run("{ALT-KP3}{ALT-KP2}{ALT-KP1}{ALT}");   // modulo 256
    // 321 - 256 = 65, the letter A.
    EXPECT_EQ(line(0), std::string("\x1a") + "aA");
}

}  // namespace
