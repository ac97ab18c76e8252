// Shifting and centring lines, key names, page breaks, marking blocks, the
// keys that end the loop and the error frame.
#include "editor_fixture.h"

#include "base/print_units.h"
#include "base/errors.h"

namespace {

class EditorCommands : public EditorFixture {};

TEST_F(EditorCommands, ShiftLineLeftAndRight) {
    lines({" ab"});
    t.column = 2;
    // Each shift moves the cursor along with the text: the indent goes from 1 to 3 and the column
    // from 2 to 4.
    run("{CTRL-F6}{CTRL-F6}");
    EXPECT_EQ(line(0), "   ab");
    EXPECT_EQ(t.column, 4);
    // Four shifts against an indent of three: the last one has nothing left to remove and must not
    // eat into the text.
    run("{CTRL-F5}{CTRL-F5}{CTRL-F5}{CTRL-F5}");
    EXPECT_EQ(line(0), "ab");   // never left of column 0
    EXPECT_EQ(row(0), "ab");
}

TEST_F(EditorCommands, ShiftRightRefusedAtColumn250) {
    lines({std::string(249, 'a')});
    run("{CTRL-F6}");
    EXPECT_EQ(indent_of(0), 0);
}

TEST_F(EditorCommands, ShiftLineBlock) {
    lines({"a", " b", "c", "d"});
    run("{F3}{DOWN}{DOWN}{CTRL-F6}");
    EXPECT_EQ(line(0), " a");
    EXPECT_EQ(line(1), "  b");
    EXPECT_EQ(line(2), " c");
    EXPECT_EQ(line(3), "d");
    EXPECT_EQ(t.line_no, 2);
    // The block is still marked after the first shift. Each line stops at column 0 by itself: "a"
    // is there after one step, "b" needs both.
    run("{CTRL-F5}{CTRL-F5}");
    EXPECT_EQ(line(0), "a");
    EXPECT_EQ(line(1), "b");
}

TEST_F(EditorCommands, CentreLine) {
    int16_t unit = font_default_width(0);
    // The unit is a divisor below, so a zero width has to stop the test here.
    ASSERT_GT(unit, 0);
    lines({"abcd"});
    t.left_margin = 0;
    t.right_margin = 20;
    run("{F8}");
    int expected = 0;
    {
        int32_t width = 0;
        for (char c : std::string("abcd")) width += char_print_width(uint8_t(c), 0);
        // Centring works in print widths, then rounds down to whole blanks. If each letter were
        // one unit wide, this would be (20 - 4) / 2 = 8.
        expected = int((unit * 20 - width) / unit / 2);
    }
    EXPECT_EQ(indent_of(0), expected);
    EXPECT_EQ(row(0), std::string(size_t(expected), ' ') + "abcd");

    // The cursor moves with the line: what is typed next goes where it was
    // in the text, after a word typed and centred, and inside the line.
    lines({""});
    // Taking the text from the indent on keeps this check independent of the font's widths. Were
    // the cursor left at its old column, the "s" would land inside or before the word.
    run("Title{F8}s{F8}");
    EXPECT_EQ(line(0).substr(size_t(indent_of(0))), "Titles");
    lines({"abcd"});
    run("{RIGHT}{RIGHT}{F8}X");
    EXPECT_EQ(line(0).substr(size_t(indent_of(0))), "abXcd");
}

TEST_F(EditorCommands, KeyNameInsertsTheBraceForm) {
    lines({"ab"});
    t.column = 1;
    // The key after F2 is taken as text, so SHIFT-F3 starts no rectangle here. Its name is 10
    // characters long, which moves the cursor from 1 to 11; the plain x after the second F2 adds
    // nothing.
    run("{F2}{SHIFT-F3}{F2}x");
    EXPECT_EQ(line(0), "a{SHIFT-F3}b");
    EXPECT_EQ(t.column, 11);
    settings.insert_mode = 0;
    t.column = 0;
    // In overwrite mode the four characters of "{F1}" replace "a{SH" and the rest of the line
    // stays in place.
    run("{F2}{F1}");
    EXPECT_EQ(line(0), "{F1}IFT-F3}b");
}

TEST_F(EditorCommands, PageBreakInsertedAboveTheLine) {
    lines({"one", "two"});
    text_goto(&t, 1);
    t.row = 1;
    run("{SHIFT-F8}");
    EXPECT_EQ(t.line_count, 3);
    EXPECT_EQ(line(1), ".\f");
    EXPECT_EQ(t.line_no, 2);
    EXPECT_EQ(row(1), std::string(COLS, '='));
    EXPECT_EQ(row(2), "two");
}

TEST_F(EditorCommands, LineBlockMarksAndUnmarks) {
    lines({"a", "b", "c", "d"});
    run("{F3}{F3}{F3}");
    EXPECT_EQ(t.block_mode, 1);
    // The offset is the cursor's line less the line where marking began: 2 - 0. The highlight
    // covers the full width, past the end of the text.
    EXPECT_EQ(t.block_offset, 2);
    EXPECT_TRUE(inverted(0, 0));
    EXPECT_TRUE(inverted(2, COLS - 1));
    EXPECT_FALSE(inverted(3, 0));
    run("{UP}");
    EXPECT_FALSE(inverted(2, 0));
    EXPECT_TRUE(inverted(1, 0));
    run("{F4}");
    EXPECT_EQ(t.block_mode, 0);
    EXPECT_FALSE(inverted(0, 0));
    run("{CTRL-F3}");   // no block: nothing
    EXPECT_EQ(t.line_count, 4);
}

TEST_F(EditorCommands, RectangleFollowsTheCursor) {
    lines({"abcdef", "ghijkl", "mnopqr"});
    t.column = 1;
    // Both corners belong to the rectangle: from column 1, two RIGHTs and a DOWN mark columns 1 to
    // 3 of rows 0 and 1.
    run("{SHIFT-F3}{RIGHT}{RIGHT}{DOWN}");
    EXPECT_EQ(t.block_mode, 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(inverted(r, c), c >= 1 && c <= 3) << r << "," << c;
    // Shrinking has to restore column 3 on both rows, not just on the cursor's.
    run("{LEFT}");
    EXPECT_FALSE(inverted(0, 3));
    EXPECT_FALSE(inverted(1, 3));
    EXPECT_TRUE(inverted(1, 2));
    run("{F4}");
}

TEST_F(EditorCommands, BlockIgnoresTypingAndEditing) {
    lines({"abc"});
    // ENTER would show up in the line count and the other keys in the text; the block itself must
    // survive them all.
    run("{F3}xy{DEL}{ENTER}{BACKSPACE}");
    EXPECT_EQ(line(0), "abc");
    EXPECT_EQ(t.line_count, 1);
    EXPECT_EQ(t.block_mode, 1);
}

TEST_F(EditorCommands, UnboundKeysEndTheLoopAndEscDoesNot) {
    lines({"abc"});
    EXPECT_EQ(run("{ESC}x{F1}"), KEY_F1);
    EXPECT_EQ(line(0), "xabc");   // stored before the loop returned
    EXPECT_EQ(run("{ALT-3}"), KEY_ALT_3);
    EXPECT_EQ(run("{F10}"), KEY_F10);
}

TEST_F(EditorCommands, FirstKeyIsProcessedBeforeReading) {
    lines({"abc"});
    // The second argument is handed to the loop as a key already read, so END acts although the
    // script is empty.
    run("", KEY_END);
    EXPECT_EQ(t.column, 3);
}

TEST_F(EditorCommands, InsertKeyTogglesTheMode) {
    lines({""});
    run("{INS}");
    EXPECT_EQ(settings.insert_mode, 0);
    EXPECT_EQ(screen_row(2).substr(13, 3), "OVR") << screen_row(2);
    run("{INS}");
    EXPECT_EQ(settings.insert_mode, 1);
    EXPECT_EQ(screen_row(2).substr(13, 3), "   ");
}

TEST_F(EditorCommands, ErrorInsideTheLoopReturnsZeroWithTheStoredText) {
    lines({"abc"});
    // A bad macro: playback nested too deep raises an error inside the loop.
    uint8_t saved = settings.own_keyboard_driver;
    keys("x{DOWN}");
    // Compared again after the loop, to show that the error left no frame of the loop behind.
    int frames = error_frames_in_use();
    KeyCode k;
    {
        // The loop's own frame catches what a command raises.
        struct Raise : FrontEnd {
            EditorFrontEnd* inner;
            int n = 0;
            void present() override {}
            bool key_ready() override { return inner->key_ready(); }
            Keystroke next_key() override {
                // The first two reads deliver x and DOWN, so the error comes from inside the loop
                // once the line has been stored. Only the third read raises; later ones reach the
                // script again.
                if (++n == 3) raise_error(ERR_NO_MEMORY);
                return inner->next_key();
            }
            void idle(int ms) override { inner->idle(ms); }
            bool real_time() const override { return false; }
        } r;
        r.inner = &fe;
        pc_set_front_end(&r);
        fe.keys.push_back(Keystroke{68, 0, 0});   // the key after the message
        k = edit_loop(&t, 0, 0);
        // Put back before r goes out of scope, or the front end in use would be a dead object.
        pc_set_front_end(&fe);
    }
    settings.own_keyboard_driver = saved;
    // KEY_NONE marks a loop ended by an error; a normal end returns the key that caused it.
    EXPECT_EQ(k, KEY_NONE);
    EXPECT_EQ(error_frames_in_use(), frames);
    EXPECT_EQ(line(0), "xabc");   // committed by DOWN before the error
    EXPECT_EQ(t.block_mode, 0);
}

}  // namespace
