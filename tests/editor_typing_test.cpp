// Typing: insert and overwrite, the first column, padding, the 250 limit,
// page-break lines, the space left of a line, word wrap in DOC mode.
#include "editor_fixture.h"

namespace {

class EditorTyping : public EditorFixture {};

TEST_F(EditorTyping, EmptyLineTakesTheCursorColumnAsIndent) {
    lines({""});
    t.column = 30;
    run("abc");
    EXPECT_EQ(indent_of(0), 30);
    EXPECT_EQ(line(0), std::string(30, ' ') + "abc");
    EXPECT_EQ(t.column, 33);
    EXPECT_TRUE(edit_text_changed());
}

TEST_F(EditorTyping, PastTheLineEndPadsWithBlanksOfTheTypingAttribute) {
    lines({"12345678901234567890"});
    t.column = 40;
    t.typing_attribute = ATTR_UNDERLINE | 1;
    run("x");
    EXPECT_EQ(line(0), "12345678901234567890" + std::string(20, ' ') + "x");
    std::vector<uint8_t> a = attrs_of(0);
    ASSERT_EQ(a.size(), 41u);
    EXPECT_EQ(a[20], ATTR_UNDERLINE | 1);
    EXPECT_EQ(a[40], ATTR_UNDERLINE | 1);
}

TEST_F(EditorTyping, InsertAndOverwrite) {
    lines({"abcd"});
    t.column = 1;
    run("XY");
    EXPECT_EQ(line(0), "aXYbcd");
    EXPECT_EQ(row(0), "aXYbcd");
    settings.insert_mode = 0;
    t.column = 0;
    run("12345678");
    EXPECT_EQ(line(0), "12345678");
    EXPECT_EQ(row(0), "12345678");
}

TEST_F(EditorTyping, FullLineTakesNothingMoreInInsertMode) {
    std::string full(250, 'a');
    lines({full});
    t.column = 10;
    run("b");
    EXPECT_EQ(line(0), full);
    t.column = 250;
    run("b");
    EXPECT_EQ(line(0), full);
    settings.insert_mode = 0;
    t.column = 10;
    run("b");
    EXPECT_EQ(line(0), std::string(10, 'a') + "b" + std::string(239, 'a'));
    t.column = 250;
    run("c");
    EXPECT_EQ(line(0).size(), 250u);
}

TEST_F(EditorTyping, FullLineFromAnIndentTakesNothingMore) {
    lines({std::string(10, ' ') + std::string(240, 'a')});
    t.column = 250;
    run("zz");
    EXPECT_EQ(indent_of(0), 10);
    EXPECT_EQ(line(0).size(), 250u);
    EXPECT_EQ(t.line_count, 1);
}

TEST_F(EditorTyping, PageBreakLineSendsTheCursorDown) {
    lines({".\f", "next"});
    run("x");
    EXPECT_EQ(line(0), ".\f");
    EXPECT_EQ(line(1), "next");   // the character is not typed
    EXPECT_EQ(t.line_no, 1);
    EXPECT_EQ(t.line_count, 2);
    EXPECT_EQ(row(0), std::string(COLS, '='));
}

TEST_F(EditorTyping, PastTheEndStartsANewLine) {
    lines({"one"});
    run("{DOWN}two");
    EXPECT_EQ(t.line_count, 2);
    EXPECT_EQ(line(1), "two");
    EXPECT_EQ(row(1), "two");
}

TEST_F(EditorTyping, SpaceLeftOfTheLineMovesIt) {
    lines({"    word"});
    t.column = 1;
    run(" ");
    EXPECT_EQ(line(0), "     word");
    EXPECT_EQ(t.column, 2);
    settings.insert_mode = 0;
    t.column = 1;
    run(" ");
    EXPECT_EQ(line(0), "     word");
    EXPECT_EQ(t.column, 2);
}

TEST_F(EditorTyping, TypingLeftOfTheLineFillsTheGap) {
    lines({"      word"});
    t.column = 2;
    run("x");
    EXPECT_EQ(line(0), "  x    word");   // inserted before the blanks
    EXPECT_EQ(indent_of(0), 2);
    lines({"      word"});
    settings.insert_mode = 0;
    t.column = 2;
    run("x");
    EXPECT_EQ(line(0), "  x   word");   // written over the first blank
}

TEST_F(EditorTyping, DocModeWrapsTheLastWordAtTheMargin) {
    t.flags = TEXT_DOC_MODE;
    lines({""});
    t.flags = TEXT_DOC_MODE;
    t.right_margin = 30;
    t.left_margin = 0;
    t.first_indent = 0;
    // 31 columns of words, the 32nd character passes right margin + 1.
    run("aaaa bbbb cccc dddd eeee ffff gggg");
    ASSERT_EQ(t.line_count, 2);
    EXPECT_LE(line(0).size(), 31u);
    EXPECT_EQ(line(1).substr(0, 4), "gggg");
    EXPECT_EQ(t.line_no, 1);
    EXPECT_EQ(t.column, 4);   // after the character just typed
    EXPECT_EQ(row(1).substr(0, 4), "gggg");
    run("h");
    EXPECT_EQ(line(1).substr(0, 5), "ggggh");
}

TEST_F(EditorTyping, DocModeWrapInTheMiddleKeepsEveryWordAndTheCursor) {
    lines({"one two three four five six seven eight nine ten eleven"});
    t.flags = TEXT_DOC_MODE;
    t.right_margin = 30;
    t.left_margin = 0;
    t.first_indent = 0;
    t.column = 35;   // inside "eight", past the margin
    run("X");
    std::string all;
    for (int32_t i = 0; i < t.line_count; ++i) all += line(i) + " ";
    std::string words;
    for (char c : all)
        if (c != ' ' || (!words.empty() && words.back() != ' ')) words += c;
    EXPECT_EQ(words, "one two three four five six seven eXight nine ten eleven ");
    EXPECT_GE(t.line_count, 2);
    for (int32_t i = 0; i < t.line_count; ++i) EXPECT_LE(line(i).size(), 31u) << i;
    // The cursor is still right after the character just typed.
    EXPECT_EQ(line(t.line_no).substr(size_t(t.column) - 2, 2), "eX");
    EXPECT_EQ(row(t.row).substr(0, 5), "seven");
}

// Blanks typed past the margin with no word before them have nothing to
// wrap: they stay as typed, and the keys after them are not lost (the
// letter that follows wraps, and the paragraph starts at the line's first
// column as formatting always does).
TEST_F(EditorTyping, DocModeBlanksPastTheMarginWithNoWordBeforeThem) {
    struct Case { const char* name; const char* text; int16_t column; const char* keys; const char* expected; };
    const Case cases[] = {
        // A word begun past the margin moves whole to the next line (at the
        // left margin); its line stays empty.
        {"an empty line, the cursor far right", "", 20, " x", "|x"},
        {"blanks in front of the line's first word", "              word", 14, "  ",
         "                word"},
        {"a blank, then a letter before the word", "            word", 12, " y", "|yword"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines({c.text});
        t.flags = TEXT_DOC_MODE;
        t.right_margin = 10;
        t.left_margin = 0;
        t.first_indent = 0;
        t.column = c.column;
        // The loop ends with the F10 after the script, not with an error.
        EXPECT_EQ(run(c.keys), KEY_F10);
        std::string all;
        for (int32_t i = 0; i < t.line_count; ++i) all += line(i) + "|";
        EXPECT_EQ(all, std::string(c.expected) + "|");
    }
}

TEST_F(EditorTyping, TextModeDoesNotWrap) {
    lines({""});
    t.right_margin = 10;
    run("aaaa bbbb cccc dddd");
    EXPECT_EQ(t.line_count, 1);
    EXPECT_EQ(line(0), "aaaa bbbb cccc dddd");
}

TEST_F(EditorTyping, CharacterTypedFarRightOfAShortLineShowsInAScrolledWindow) {
    // The padding starts left of the window; the typed character and the
    // padding inside the window are shown all the same.
    for (uint8_t mode : {uint8_t(1), uint8_t(0)}) {
        lines({"ab"});
        t.scroll_column = 60;
        t.column = 70;
        t.typing_attribute = ATTR_UNDERLINE;
        settings.insert_mode = mode;
        run("x");
        EXPECT_EQ(t.scroll_column, 60) << int(mode);
        EXPECT_EQ(row(0), std::string(10, ' ') + "x") << "insert " << int(mode);
        EXPECT_TRUE(video_cell_get(TOP, LEFT + 5).underline) << "insert " << int(mode);
        text_window_draw(&t);
        EXPECT_EQ(row(0), std::string(10, ' ') + "x") << "insert " << int(mode);
    }
}

TEST_F(EditorTyping, TypingPastTheWindowEdgeScrollsColumnByColumn) {
    lines({""});
    run(std::string(45, 'x'));
    EXPECT_EQ(t.scroll_column, 45 - COLS + 1);
    EXPECT_EQ(row(0), std::string(COLS - 1, 'x'));
}

}  // namespace
