// Blocks and the Pocket, search and replace, and the font commands on a
// marked block, as the editor's keys run them.
#include "editor_fixture.h"

#include <cstring>

#include "text/blocks.h"
#include "base/errors.h"
#include "text/heap.h"
#include "text/search.h"

namespace {

class EditorBlocks : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        text_clear(&pocket);
        search_state.pattern[0] = search_state.replacement[0] = 0;
    }
    void TearDown() override {
        text_clear(&pocket);
        search_state.pattern[0] = search_state.replacement[0] = 0;
        EditorFixture::TearDown();
    }
};

TEST_F(EditorBlocks, CutAndPasteLines) {
    lines({"a", "b", "c", "d"});
    text_goto(&t, 1);
    t.row = 1;
    run("{F3}{F3}{CTRL-F3}");
    EXPECT_EQ(t.line_count, 2);
    EXPECT_EQ(line(0), "a");
    EXPECT_EQ(line(1), "d");
    EXPECT_EQ(t.block_mode, 0);
    EXPECT_EQ(pocket.line_count, 2);
    EXPECT_EQ(row(1), "d");
    run("{DOWN}{CTRL-F4}");
    EXPECT_EQ(t.line_count, 4);
    EXPECT_EQ(line(2), "b");
    EXPECT_EQ(line(3), "c");
    EXPECT_EQ(t.block_mode, 1);   // the pasted lines are marked
    EXPECT_EQ(row(2), "b");
    EXPECT_TRUE(inverted(2, 0));
    EXPECT_TRUE(edit_text_changed());
}

TEST_F(EditorBlocks, PasteRectangleAtTheCursorColumn) {
    lines({"xy"});
    line_insert_stored(&pocket, 0, "12");
    run("{F3}{F4}");
    lines({"abcd", "efgh"});
    t.column = 2;
    run("{SHIFT-F4}");
    EXPECT_EQ(line(0), "ab12cd");
    EXPECT_EQ(t.block_mode, 2);
}

// A rectangle pasted near the end of a line is cut at column 250, and so
// is the marked rectangle: its columns stay where the cursor can go, and it
// can be cut again.
TEST_F(EditorBlocks, RectanglePastedPastColumn250EndsThere) {
    line_insert_stored(&pocket, 0, "0123456789ABCDEFGHIJ");
    lines({std::string(240, 'a'), "b"});
    t.column = 240;
    run("{SHIFT-F4}");
    EXPECT_EQ(line(0), std::string(240, 'a') + "0123456789");
    EXPECT_EQ(line(1), "b");
    ASSERT_EQ(t.block_mode, 2);
    EXPECT_EQ(t.column, 240);
    EXPECT_EQ(t.block_column, 250);
    run("{CTRL-F3}");
    EXPECT_EQ(line(0), std::string(240, 'a'));
    ASSERT_EQ(pocket.line_count, 1);
    text_move_top(&pocket);
    char stored[ENCODE_BUFFER_SIZE];
    line_get_stored(&pocket, stored);
    EXPECT_STREQ(stored, "0123456789");
}

TEST_F(EditorBlocks, EmptyPocketPastesNothing) {
    lines({"a"});
    run("{CTRL-F4}{SHIFT-F4}");
    EXPECT_EQ(t.line_count, 1);
    EXPECT_FALSE(edit_text_changed());
}

TEST_F(EditorBlocks, FindMovesToTheMatchOrSaysSo) {
    std::vector<std::string> v;
    for (int i = 0; i < 30; ++i) v.push_back(i == 25 ? "here is the word" : "line");
    lines(v);
    std::strcpy(search_state.pattern, "word");
    run("{CTRL-F1}");
    EXPECT_EQ(t.line_no, 25);
    EXPECT_EQ(t.column, 12);
    EXPECT_EQ(t.row, 2);   // found beyond the window: shown on row 2
    EXPECT_EQ(row(2), "here is the word");
    run("{CTRL-F1}{ESC}");
    EXPECT_EQ(t.line_no, 25);
    EXPECT_EQ(t.column, 12);   // not found again: the column is back
}

TEST_F(EditorBlocks, ReplaceHereAndReplaceAll) {
    lines({"cat cat", "dog cat", "cat"});
    std::strcpy(search_state.pattern, "cat");
    std::strcpy(search_state.replacement, "lion");
    run("{CTRL-F2}");
    EXPECT_EQ(line(0), "lion cat");
    EXPECT_EQ(row(0), "lion cat");
    t.column = 0;
    run("{SHIFT-F2}");
    EXPECT_EQ(line(0), "lion lion");
    EXPECT_EQ(line(1), "dog lion");
    EXPECT_EQ(line(2), "lion");
    EXPECT_EQ(t.block_mode, 0);
}

// A replace that finds no match at the cursor still leaves the line being
// typed intact: the characters typed after it land where they should (in
// DOC mode too, where the next word may wrap).
TEST_F(EditorBlocks, ReplaceHereWithoutAMatchKeepsTheLineBeingTyped) {
    struct Case { const char* name; std::vector<std::string> text; int16_t column; uint8_t flags; const char* keys;
                  std::vector<std::string> expected; };
    const Case cases[] = {
        {"a blank typed at the end", {"abc"}, 3, 0, " {CTRL-F2}x", {"abc x"}},
        {"a new line past the end", {}, 0, 0, "word {CTRL-F2}x", {"word x"}},
        {"blanks typed past the margin", {"aa bb"}, 5, TEXT_DOC_MODE, "  {CTRL-F2}cc", {"aa bb", "cc"}},
    };
    std::strcpy(search_state.pattern, "zz");
    std::strcpy(search_state.replacement, "q");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines(c.text);
        t.flags = c.flags;
        t.right_margin = 5;
        t.left_margin = 0;
        t.first_indent = 0;
        t.column = c.column;
        EXPECT_EQ(run(c.keys), KEY_F10);   // not ended by an error
        std::vector<std::string> got;
        for (int32_t i = 0; i < t.line_count; ++i) got.push_back(line(i));
        EXPECT_EQ(got, c.expected);
        EXPECT_FALSE(edit_text_changed() && got == c.text);
    }
}

TEST_F(EditorBlocks, ReplaceAllInsideALineBlockOnly) {
    lines({"a", "a", "a", "a"});
    std::strcpy(search_state.pattern, "a");
    std::strcpy(search_state.replacement, "b");
    text_goto(&t, 1);
    t.row = 1;
    run("{F3}{F3}{SHIFT-F2}");
    EXPECT_EQ(line(0), "a");
    EXPECT_EQ(line(1), "b");
    EXPECT_EQ(line(2), "b");
    EXPECT_EQ(line(3), "a");
}

// An occurrence whose line would grow past 250 columns stays; the ones
// after it are replaced (and a message says that some were refused).
TEST_F(EditorBlocks, ReplaceAllGoesOnAfterAReplacementTooLongForItsLine) {
    lines({std::string(247, 'x') + "a a", "short a"});
    std::strcpy(search_state.pattern, "a");
    std::strcpy(search_state.replacement, "aaaaaa");
    run("{SHIFT-F2}");
    EXPECT_EQ(line(0), std::string(247, 'x') + "a a");
    EXPECT_EQ(line(1), "short aaaaaa");
    EXPECT_TRUE(edit_text_changed());
}

// A paste that runs out of memory part-way keeps the lines pasted so far:
// the text then counts as changed, so that Save and Exit know it is unsaved.
TEST_F(EditorBlocks, APasteStoppedByTheMemoryLimitCountsAsAChange) {
    const uint64_t limit = dos_mem_limit();
    heap_isolate();
    std::vector<std::string> text;
    for (int i = 0; i < 200; ++i) text.push_back("line " + std::to_string(i) + " of the pocket");
    int partial = 0;
    for (int room = 1; room <= 40 && !HasFailure(); room += 3) {
        lines(text);
        text_goto(&t, 0);   // every line into the Pocket
        t.block_mode = 1;
        t.block_offset = -199;
        block_to_pocket(&t, &pocket, 0, 1);
        ASSERT_EQ(pocket.line_count, 200);
        lines({"target"});
        // The heap filled up to the limit, then room for a few lines made.
        dos_mem_set_limit(dos_mem_in_use());
        std::vector<void*> filler;
        try {
            ErrorFrame frame;
            for (;;) filler.push_back(mem_alloc(40));
        } catch (const ErrorRaised&) {
        }
        for (int k = 0; k < room && !filler.empty(); ++k) {
            mem_free(filler.back());
            filler.pop_back();
        }
        run("{CTRL-F4}");
        for (void* p : filler) mem_free(p);
        dos_mem_set_limit(limit);
        if (t.line_count > 1) {
            EXPECT_TRUE(edit_text_changed()) << room << ": " << t.line_count << " lines";
        }
        if (t.line_count > 1 && t.line_count < 201) ++partial;
        text_clear(&pocket);
    }
    EXPECT_GT(partial, 0);
    text_clear(&t);
    heap_restore();
}

TEST_F(EditorBlocks, ReplaceAllWithoutAMatchChangesNothing) {
    lines({"abc"});
    std::strcpy(search_state.pattern, "zzz");
    std::strcpy(search_state.replacement, "y");
    run("{SHIFT-F2}");
    EXPECT_EQ(line(0), "abc");
    EXPECT_FALSE(edit_text_changed());
}

TEST_F(EditorBlocks, FontCommandOnARectangleChangesOnlyItsCells) {
    lines({"abcd", "efgh"});
    t.column = 1;
    run("{SHIFT-F3}{RIGHT}{DOWN}{ALT-F2}");
    EXPECT_EQ(attrs_of(0), std::vector<uint8_t>({0, 8, 8, 0}));
    EXPECT_EQ(attrs_of(1), std::vector<uint8_t>({0, 8, 8, 0}));
    EXPECT_EQ(t.typing_attribute, 0);
    run("{ALT-F3}");   // toggles per character
    EXPECT_EQ(attrs_of(0), std::vector<uint8_t>({0, 9, 9, 0}));
}

TEST_F(EditorBlocks, FontCommandOnLinesTogglesPerCharacter) {
    lines({"ab"});
    line_replace_stored(&t, 0, "a\xFF" "1b");
    run("{F3}{ALT-F3}");
    EXPECT_EQ(attrs_of(0), std::vector<uint8_t>({1, 0}));
}

// Keys typed ahead: the window and the status line wait for the keyboard to
// be idle, so the busy note of a long command is still shown after it.  The
// loop looks for a waiting key just after it has read one, so the last key
// of the script is taken from the keyboard while the key before it is read:
// the mode field is noted then.
struct TypedAheadNotes : FrontEnd {
    std::deque<Keystroke>* keys = nullptr;
    std::string mode_field_at_last_read;
    void present() override {}
    bool key_ready() override { return !keys->empty(); }
    Keystroke next_key() override {
        if (keys->empty()) return Keystroke{68, 0, 0};
        if (keys->size() == 1) mode_field_at_last_read = EditorFixture::screen_row(2).substr(1, 19);
        Keystroke k = keys->front();
        keys->pop_front();
        return k;
    }
    void idle(int) override {}
    bool real_time() const override { return false; }
};

TEST_F(EditorBlocks, LongCommandsShowTheirBusyNote) {
    struct Case {
        const char* keys;   // the command
        const char* note;
    };
    const Case cases[] = {
        {"{F3}{CTRL-F3}", "CUT.WAIT"},
        {"{CTRL-F4}", "PASTE.WAIT"},
        {"{SHIFT-F4}", "PASTE.WAIT"},
        {"{SHIFT-F2}", "REPLACE.WAIT"},
        {"{SHIFT-UP}", "GO UP.WAIT"},
        {"{SHIFT-DOWN}", "GO DOWN.WAIT"},
        {"{F3}{ALT-F2}", "FONT.WAIT"},
    };
    settings.message_language = 0;
    std::strcpy(search_state.pattern, "b");
    std::strcpy(search_state.replacement, "c");
    for (const Case& c : cases) {
        lines({"a", "b"});
        t.block_mode = 0;   // a paste leaves its lines marked
        text_clear(&pocket);
        line_insert_stored(&pocket, 0, "p");
        keys(std::string(c.keys) + "{LEFT}{LEFT}");
        TypedAheadNotes ahead;
        ahead.keys = &fe.keys;
        pc_set_front_end(&ahead);
        edit_loop(&t, 0, 0);
        pc_set_front_end(&fe);
        std::string field = ahead.mode_field_at_last_read;
        while (!field.empty() && field.back() == ' ') field.pop_back();
        EXPECT_EQ(field, c.note) << c.keys;
    }
}

}  // namespace
