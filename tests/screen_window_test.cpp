// Text-mode output on the emulated adapter: clipping, escapes, clearing and
// inverting, frames and titles, scrolling rows in and out.
#include <cstring>

#include "screen_fixture.h"

// Starts an emulated EGA adapter once per test; loops that need a blank screen for each case reset
// it themselves.
class ScreenText : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        start(ADAPTER_EGA, -1, 0);
    }
};

// Cells left of the clip still use up characters: text from column 7 puts a, b and c on columns 7
// to 9, so d is the first one shown, at column 10. On the right, text from column 17 ends with c
// at column 19.
TEST_F(ScreenText, WritesAreCutToTheClip) {
    struct Case {
        const char* name;
        int row, col;
        const char* text;
        const char* expect_row5;   // columns 8..23 of row 5 afterwards
    };
    // clip rows 5-6, columns 10-19
    const Case cases[] = {
        {"inside", 5, 12, "abc", "..  abc         "},
        {"starts left of the clip", 5, 7, "abcdefgh", "..defgh         "},
        {"runs past the right edge", 5, 17, "abcdefgh", "..       abc    "},
        {"row above the clip", 4, 12, "abcdefgh", "..              "},
        {"row below the clip", 7, 12, "abcdefgh", "..              "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        video_reset();
        set_video_mode(0);
        whole_screen(0x07);
        // The dots go to columns 8 and 9 while the clip is still the whole screen. They sit just
        // left of the clip set next, so text leaking out on that side would overwrite them.
        screen_goto(5, 8);
        screen_put_text("..");
        whole_screen(0x1E, 5, 10, 6, 19);
        screen_goto(5, 10);
        screen_clear_cells(10);
        screen_goto(int16_t(k.row), int16_t(k.col));
        screen_put_text(k.text);
        std::string got = text(5, 8, 16);
        for (char& c : got)
            if (c == 0) c = ' ';
        EXPECT_EQ(got, k.expect_row5);
        for (int c = 0; c < 80; ++c) {
            EXPECT_NE(ch(4, c), 'a');
            EXPECT_NE(ch(7, c), 'a');
        }
        EXPECT_EQ(at(5, 9), 0x07) << "outside the clip untouched";
        EXPECT_EQ(at(5, 20), 0x07);
    }
}

TEST_F(ScreenText, AHiddenRowStaysHiddenHoweverLongTheTextAndTheNextGotoWorks) {
    // The clip starts at row 3, so row 2 is hidden. The 40000 characters exceed 32767, so a signed
    // 16-bit column could not count them all.
    whole_screen(0x07, 3, 0, 24, 79);
    std::string long_text(40000, 'x');
    screen_goto(2, 0);
    screen_put_text(long_text.c_str());
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) ASSERT_NE(ch(r, c), 'x') << r << "," << c;
    screen_goto(3, 4);
    screen_put_text("ok");
    EXPECT_EQ(text(3, 4, 2), "ok");
}

TEST_F(ScreenText, EscapesSetUnderlineAndFontAndShowLiteral0xFF) {
    whole_screen(0x17);
    screen_goto(0, 0);
    // By column: a at 0, underlined b and c at 1 and 2, plain d at 3, then e in font 3 at 4. A
    // doubled 0xFF shows one at 5, f follows at 6, and the unknown escape z shows both its bytes
    // at 7 and 8 before g at 9. The literal is split because a hex escape swallows every hex digit
    // after it, so 3e or f would become part of the number.
    screen_put_text("a\xFF_bc\xFF.d\xFF" "3e\xFF\xFF" "f\xFFzg\xFF");
    EXPECT_EQ(text(0, 0, 10), std::string("abcde\xFF" "f\xFFzg", 10).substr(0, 10));
    // Underline sets bit 0x08, turning 0x17 into 0x1F; font 3 appears as an XOR with 3, giving
    // 0x14.
    struct { int col; uint8_t attr; } expect[] = {
        {0, 0x17}, {1, 0x1F}, {2, 0x1F}, {3, 0x17},
        {4, 0x17 ^ 3}, {5, 0x17 ^ 3}, {6, 0x17 ^ 3}, {7, 0x17 ^ 3}, {8, 0x17 ^ 3}, {9, 0x17 ^ 3},
    };
    for (auto& e : expect) EXPECT_EQ(at(0, e.col), e.attr) << "column " << e.col;
    // 0xFF at the very end shows one 0xFF
    EXPECT_EQ(ch(0, 10), 0xFF);
    EXPECT_EQ(pen.font, 3) << "the font stays as the text left it";
    CellRecord rec = video_cell_get(0, 1);
    EXPECT_TRUE(rec.underline);
    EXPECT_EQ(video_cell_get(0, 4).font, 3);
}

TEST_F(ScreenText, ClearAndInvertCounts) {
    whole_screen(0x07);
    screen_goto(1, 0);
    screen_put_text("abcdefgh");
    struct { const char* name; int16_t n; int16_t column_after; } cases[] = {
        {"zero", 0, 4}, {"negative moves back", -3, 1}, {"positive", 2, 6},
    };
    // The row is written once and shared by the cases. Zero and -3 must leave it unchanged, so the
    // checks after the loop see the last case only: e and f at columns 4 and 5 blanked, then
    // inverted.
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        screen_goto(1, 4);
        screen_clear_cells(k.n);
        EXPECT_EQ(pen.column, k.column_after);
        screen_goto(1, 4);
        screen_invert_cells(k.n);
        EXPECT_EQ(pen.column, k.column_after);
    }
    EXPECT_EQ(text(1, 0, 8), "abcd  gh");
    EXPECT_EQ(at(1, 3), 0x07) << "negative counts draw nothing";
    EXPECT_EQ(at(1, 4), 0x70);
    EXPECT_EQ(at(1, 5), 0x70);
}

TEST_F(ScreenText, InvertingTwiceRestoresAndGivesTheComplementedColours) {
    // Each pair differs by XOR with 0x77, as in 0x1E to 0x69. The three colour bits of foreground
    // and background flip while the intensity and blink bits, 0x88, stay, so a second pass gives
    // the first value back.
    const uint8_t attrs[][2] = {{0x07, 0x70}, {0x1E, 0x69}, {0x8F, 0xF8}};
    for (auto& a : attrs) {
        whole_screen(a[0]);
        screen_goto(10, 0);
        screen_put_text("xyz");
        screen_goto(10, 0);
        screen_invert_cells(3);
        EXPECT_EQ(at(10, 1), a[1]);
        EXPECT_TRUE(video_cell_get(10, 1).flags & CELL_INVERTED);
        screen_goto(10, 0);
        screen_invert_cells(3);
        EXPECT_EQ(at(10, 1), a[0]);
        EXPECT_EQ(text(10, 0, 3), "xyz");
        EXPECT_FALSE(video_cell_get(10, 1).flags & CELL_INVERTED);
    }
}

class ScreenFrames : public ScreenText {};

// The frame falls on rows 4 and 7 and columns 9 and 20. The title shows in the cases whose flags
// contain 4 and starts after half the spare width, rounded down: AB leaves 8 cells and starts at
// column 14, TITLE leaves 5 and starts at column 12.
TEST_F(ScreenFrames, FrameSetsAndCentredTitles) {
    struct Case {
        WindowFlags flags;
        const char* title;
        const char* top;       // row 4, columns 9..20
        const char* mid;       // row 5
        const char* bottom;    // row 7
    };
    // interior rows 5-6, columns 10-19 (width 10)
    const Case cases[] = {
        {6, "AB", "\xC9\xCD\xCD\xCD\xCD" "AB" "\xCD\xCD\xCD\xCD\xBB", "\xBA          \xBA",
         "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC"},
        {4, "TITLE", "   TITLE    ", "            ", "            "},
        {3, "AB", "\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC", "\xDD          \xDE",
         "\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF"},
        {1, "AB", "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF", "\xB3          \xB3",
         "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.flags));
        video_reset();
        set_video_mode(0);
        // The frame lies outside the inner clip of rows 5-6 and columns 10-19, so drawing it needs
        // the wider outer clip given last. Afterwards the inner clip must be in force again.
        define_window(k.title, k.flags, 5, 10, 2, 10, 0x1F, 5, 10, 6, 19, 3, 0, 24, 79);
        draw_window();
        auto show = [](std::string s) { for (char& c : s) if (c == 0) c = ' '; return s; };
        EXPECT_EQ(show(text(4, 9, 12)), k.top);
        EXPECT_EQ(show(text(5, 9, 12)), k.mid);
        EXPECT_EQ(show(text(7, 9, 12)), k.bottom);
        EXPECT_EQ(at(6, 10), 0x1F) << "interior cleared in the window's colours";
        EXPECT_FALSE(pen.outer_clip_active);
        EXPECT_EQ(pen.clip.top, 5);
        EXPECT_EQ(pen.clip.right, 19);
    }
}

TEST_F(ScreenFrames, ATitleWiderThanTheWindowStartsLeftAndIsCutByTheOuterClip) {
    // width 4, title of 10: starts 3 left of the origin; outer clip from column 8
    define_window("0123456789", 6, 5, 10, 2, 4, 0x07, 5, 10, 6, 13, 3, 8, 24, 79);
    draw_window();
    // Half of 4 - 10 is -3, which puts the first digit at column 7. On the right the outer clip
    // reaches column 79, so the title runs on past the frame corner at column 14.
    EXPECT_NE(ch(4, 7), '0') << "outside the outer clip";
    EXPECT_EQ(text(4, 8, 9), "123456789");
    EXPECT_EQ(ch(5, 9), 0xBA);
}

TEST_F(ScreenFrames, MonochromeTextModeAlwaysUses07) {
    for (AdapterKind k : {ADAPTER_MDA, ADAPTER_HERCULES}) {
        reset_all();
        start(k, -1, 0);
        // The colour 0x1E is replaced as soon as the window is defined, not when text is drawn.
        define_window(nullptr, 0, 5, 5, 2, 4, 0x1E, 5, 5, 6, 8, 0, 0, 24, 79);
        EXPECT_EQ(screen_window.attribute, 0x07);
        window_write_text(0, 0, "ab");
        EXPECT_EQ(at(5, 5), 0x07);
        EXPECT_EQ(screen_adapter.params.text_segment, 0xB000);
    }
}

class ScreenLines : public ScreenText {
protected:
    // A window of rows 10-13, columns 20-29 with "row0".."row3" written.
    void fill() {
        whole_screen(0x07);
        // Rows 9 and 14 border the window, so a scroll that reaches one row too far would disturb
        // the # characters.
        screen_goto(9, 0);
        screen_put_text(std::string(80, '#').c_str());
        screen_goto(14, 0);
        screen_put_text(std::string(80, '#').c_str());
        define_window(nullptr, 0, 10, 20, 4, 10, 0x07, 10, 20, 13, 29, 10, 20, 13, 29);
        for (int r = 0; r < 4; ++r) {
            char t[8];
            std::snprintf(t, sizeof t, "row%d", r);
            window_write_text(int16_t(r), 0, t);
        }
    }
    std::string rows() {
        std::string s;
        for (int r = 10; r < 14; ++r) s += text(r, 20, 4) + "|";
        return s;
    }
};

// Inserting pushes rows down and loses the last one; deleting pulls the rows below up and puts the
// new text in the last row. On the last row both give the same result.
TEST_F(ScreenLines, InsertAndDeleteLine) {
    struct Case { const char* name; bool insert; int16_t row; const char* expect; };
    const Case cases[] = {
        {"insert in the middle", true, 1, "row0|new |row1|row2|"},
        {"insert on the last row", true, 3, "row0|row1|row2|new |"},
        {"delete in the middle", false, 1, "row0|row2|row3|new |"},
        {"delete on the last row", false, 3, "row0|row1|row2|new |"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fill();
        uint8_t beside = ch(11, 19), beside_attr = at(11, 30);
        if (k.insert)
            window_insert_line(k.row, 0, "new");
        else
            window_delete_line(k.row, 0, "new");
        EXPECT_EQ(rows(), k.expect);
        EXPECT_EQ(text(9, 0, 80), std::string(80, '#'));
        EXPECT_EQ(text(14, 0, 80), std::string(80, '#'));
        EXPECT_EQ(ch(11, 19), beside) << "columns beside the window untouched";
        EXPECT_EQ(at(11, 30), beside_attr);
        EXPECT_EQ(cells(12, 20, 4), text(12, 20, 4)) << "the cell records moved along";
    }
}

TEST_F(ScreenLines, ScrollRegionIsCutToTheClipAndAOneRowRegionDoesNotMove) {
    fill();
    scroll_region(0, 24, 0, 79, 1);   // the clip is the window
    EXPECT_EQ(rows(), std::string("row1|row2|row3|") + "    |");
    EXPECT_EQ(text(9, 0, 80), std::string(80, '#'));
    fill();
    // A single row has nowhere to move to, and it must not be blanked either.
    scroll_region(11, 11, 20, 29, 1);
    EXPECT_EQ(rows(), "row0|row1|row2|row3|");
}

TEST_F(ScreenText, InvertOutlineTwiceRestores) {
    whole_screen(0x07);
    define_window(nullptr, 0, 5, 10, 3, 4, 0x07, 0, 0, 24, 79, 0, 0, 24, 79);
    window_invert_outline(0, 0, 3, 4);
    int inverted = 0;
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c)
            if (at(r, c) == 0x70) ++inverted;
    // Top and bottom have 4 + 2 cells each, corners included, and the sides 3 each: 18. A corner
    // inverted twice would fall back to 0x07 and lower the count.
    EXPECT_EQ(inverted, 2 * 6 + 2 * 3);
    EXPECT_EQ(at(4, 9), 0x70);
    EXPECT_EQ(at(8, 14), 0x70);
    EXPECT_EQ(at(6, 12), 0x07);
    window_invert_outline(0, 0, 3, 4);
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) ASSERT_EQ(at(r, c), 0x07);
}

TEST_F(ScreenText, WindowStateSnapshotsTheCurrentWindow) {
    define_window("T", 6, 4, 1, 20, 78, 0x1E, 4, 1, 23, 78, 3, 0, 24, 79);
    WindowState s;
    save_window_state(&s);
    EXPECT_EQ(s.visible_width, 78);
    EXPECT_EQ(s.visible_height, 20);
    EXPECT_EQ(s.first_visible_row, 0);
    // This window differs in title, colour and left edge, so the checks after the restore cannot
    // pass on leftovers.
    define_window(nullptr, 0, 0, 0, 25, 80, 0x07, 0, 0, 24, 79, 0, 0, 24, 79);
    restore_window_state(&s);
    EXPECT_STREQ(screen_window.title, "T");
    EXPECT_EQ(screen_window.attribute, 0x1E);
    EXPECT_EQ(pen.clip.left, 1);
}
