// ENTER, DEL, BACKSPACE, SHIFT-BACKSPACE and SHIFT-DEL.
#include "editor_fixture.h"

namespace {

// Runs the edit loop on a small text and checks what the line keys do to the stored lines and to
// the window, since one could be right while the other is stale. A test fills the buffer with
// lines(), sets cursor, mode and margins directly in t and settings, and then calls run(). The
// cursor and the text carry on from one run() to the next within a test. To start on a line other
// than the first, text_goto() and t.row must be set together.
class EditorLines : public EditorFixture {};

TEST_F(EditorLines, EnterSplitsAtTheBaseColumnInTextMode) {
    lines({"    first second"});
    t.column = 10;   // on the s of "second"
    run("{ENTER}");
    ASSERT_EQ(t.line_count, 2);
    // line() trims nothing, so this also shows that the blank before "second" is dropped.
    EXPECT_EQ(line(0), "    first");
    EXPECT_EQ(line(1), "    second");
    EXPECT_EQ(t.line_no, 1);
    EXPECT_EQ(t.column, 4);
    EXPECT_EQ(row(0), "    first");
    EXPECT_EQ(row(1), "    second");
}

TEST_F(EditorLines, EnterStartsAtTheLeftMarginInDocMode) {
    lines({"    first second", "below"});
    t.flags = TEXT_DOC_MODE;
    t.left_margin = 2;
    t.first_indent = 3;
    t.column = 10;
    run("{ENTER}");
    EXPECT_EQ(line(1), "  second");
    EXPECT_EQ(line(2), "below");
    // At the end of a line the empty new line takes the first-line indent.
    t.column = 20;
    run("{ENTER}x");
    EXPECT_EQ(line(2), "     x");
}

TEST_F(EditorLines, EnterInOverwriteModeOnlyMovesDown) {
    lines({"  one two", "three"});
    settings.insert_mode = 0;
    t.column = 6;
    run("{ENTER}");
    EXPECT_EQ(t.line_count, 2);
    EXPECT_EQ(t.line_no, 1);
    // Column 2 is the indent of the line just left; "three" itself starts at 0.
    EXPECT_EQ(t.column, 2);
}

TEST_F(EditorLines, EnterAtTheBottomRowScrollsTheWindow) {
    std::vector<std::string> v;
    for (int i = 0; i < ROWS; ++i) v.push_back("line" + std::to_string(i));
    lines(v);
    text_goto(&t, ROWS - 1);
    t.row = ROWS - 1;
    t.column = 5;
    run("{ENTER}new");
    EXPECT_EQ(t.row, ROWS - 1);
    EXPECT_EQ(row(0), "line1");
    EXPECT_EQ(row(ROWS - 1), "new");
}

TEST_F(EditorLines, DelJoinsTheNextLineInInsertModeOnly) {
    lines({"ab", "   cd", "ef"});
    // DEL right of the end joins at the end of the text, column 2, and not at the cursor.
    t.column = 5;
    run("{DEL}");
    EXPECT_EQ(t.line_count, 2);
    EXPECT_EQ(line(0), "abcd");
    EXPECT_EQ(line(1), "ef");
    EXPECT_EQ(t.column, 2);
    EXPECT_EQ(row(0), "abcd");
    EXPECT_EQ(row(1), "ef");
    EXPECT_EQ(row(2), "");
    settings.insert_mode = 0;
    t.column = 4;
    run("{DEL}");
    EXPECT_EQ(t.line_count, 2);
}

TEST_F(EditorLines, DelRefusesAJoinPastColumn250) {
    // 200 + 51 = 251, one more than fits.
    lines({std::string(200, 'a'), std::string(51, 'b')});
    t.column = 200;
    run("{DEL}{ESC}");
    EXPECT_EQ(t.line_count, 2);
    EXPECT_EQ(line(0), std::string(200, 'a'));
    EXPECT_EQ(line(1), std::string(51, 'b'));
}

TEST_F(EditorLines, DelOnACharacterAndLeftOfTheLine) {
    lines({"   abc"});
    t.column = 4;
    run("{DEL}");
    EXPECT_EQ(line(0), "   ac");
    EXPECT_EQ(row(0), "   ac");
    t.column = 1;
    run("{DEL}");
    EXPECT_EQ(line(0), "  ac");
    settings.insert_mode = 0;
    t.column = 2;
    run("{DEL}");
    // In overwrite mode the a leaves a blank behind and the c keeps its column, so the indent
    // grows from 2 to 3.
    EXPECT_EQ(line(0), "   c");
}

TEST_F(EditorLines, BackspaceNeverJoinsLines) {
    lines({"ab", "cd"});
    text_goto(&t, 1);
    t.row = 1;
    t.column = 0;
    run("{BACKSPACE}");
    EXPECT_EQ(t.line_count, 2);
    EXPECT_EQ(t.column, 0);
    t.column = 2;
    // Two of the three delete d and c; the last finds column 0 and does nothing.
    run("{BACKSPACE}{BACKSPACE}{BACKSPACE}");
    EXPECT_EQ(t.line_count, 2);
    EXPECT_EQ(line(1), "");
    EXPECT_EQ(line(0), "ab");
}

TEST_F(EditorLines, BackspaceRightOfTheEndOnlyMovesLeft) {
    lines({"ab"});
    t.column = 6;
    run("{BACKSPACE}");
    EXPECT_EQ(t.column, 5);
    EXPECT_EQ(line(0), "ab");
    EXPECT_FALSE(edit_text_changed());
}

TEST_F(EditorLines, ShiftBackspaceDeletesToTheLineStart) {
    lines({"  hello world"});
    // Column 8 is the w. The indent of 2 survives the deletion.
    t.column = 8;
    run("{SHIFT-BACKSPACE}");
    EXPECT_EQ(line(0), "  world");
    EXPECT_EQ(t.column, 2);
    EXPECT_EQ(row(0), "  world");
}

TEST_F(EditorLines, ShiftBackspaceAfterAShiftedKeyIsBackspace) {
    lines({"hello"});
    t.column = 5;
    run("X{SHIFT-BACKSPACE}");   // X is typed with Shift held
    EXPECT_EQ(line(0), "hello");
}

TEST_F(EditorLines, ShiftDelCutsTheLineAtTheCursor) {
    lines({"hello world"});
    t.column = 5;
    run("{SHIFT-DEL}");
    EXPECT_EQ(line(0), "hello");
    EXPECT_EQ(row(0), "hello");
}

TEST_F(EditorLines, KeysThatChangeNothingStoreNothingPastTheEnd) {
    lines({"one"});
    // DOWN leads to the place below the last line, where these keys must not create one.
    run("{DOWN}{DEL}{SHIFT-DEL}{SHIFT-BACKSPACE}{UP}");
    EXPECT_EQ(t.line_count, 1);
    EXPECT_FALSE(edit_text_changed());
}

}  // namespace
