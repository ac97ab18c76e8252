// Cursor movement: lines, words, pages, tabs and the horizontal scroll.
#include "editor_fixture.h"

namespace {

class EditorMove : public EditorFixture {
protected:
    void numbered(int n) {
        std::vector<std::string> v;
        for (int i = 0; i < n; ++i) v.push_back("line" + std::to_string(i));
        lines(v);
    }
};

TEST_F(EditorMove, UpAndDownStopAtTheEnds) {
    numbered(2);
    run("{UP}");
    EXPECT_EQ(t.line_no, 0);
    run("{DOWN}{DOWN}{DOWN}{DOWN}");
    EXPECT_EQ(t.line_no, 2);   // past the end
    EXPECT_EQ(t.row, 2);
    EXPECT_EQ(t.line_count, 2);
}

TEST_F(EditorMove, DownAtTheBottomScrollsByOneRow) {
    numbered(30);
    run(std::string("{DOWN}").append(std::string()).c_str());
    std::string s;
    for (int i = 0; i < ROWS + 2; ++i) s += "{DOWN}";
    run(s);
    EXPECT_EQ(t.line_no, ROWS + 3);
    EXPECT_EQ(t.row, ROWS - 1);
    EXPECT_EQ(row(0), "line4");
    EXPECT_EQ(row(ROWS - 1), "line" + std::to_string(ROWS + 3));
    std::string up;
    for (int i = 0; i < ROWS; ++i) up += "{UP}";
    run(up);
    EXPECT_EQ(t.row, 0);
    EXPECT_EQ(row(0), "line3");
}

TEST_F(EditorMove, PageKeysKeepTheRow) {
    numbered(40);
    text_goto(&t, 3);
    t.row = 3;
    run("{PGDN}");
    EXPECT_EQ(t.line_no, 3 + ROWS - 1);
    EXPECT_EQ(t.row, 3);
    EXPECT_EQ(row(3), "line" + std::to_string(3 + ROWS - 1));
    run("{PGUP}");
    EXPECT_EQ(t.line_no, 3);
    EXPECT_EQ(t.row, 3);
    EXPECT_EQ(row(0), "line0");
}

TEST_F(EditorMove, WordMoves) {
    lines({"  one, two", "three"});
    struct Step {
        const char* keys;
        int32_t line;
        int16_t column;
    };
    const Step steps[] = {
        {"{CTRL-RIGHT}", 0, 2},    // left of the first character: to it
        {"{CTRL-RIGHT}", 0, 7},    // over "one, "
        {"{CTRL-RIGHT}", 0, 10},   // over "two" to the end
        {"{CTRL-RIGHT}", 1, 0},    // at the end: the next line
        {"{CTRL-LEFT}", 0, 10},    // column 0: the end of the line above
        {"{CTRL-LEFT}", 0, 7},
        {"{CTRL-LEFT}", 0, 2},
        {"{CTRL-LEFT}", 0, 0},     // at the first character: column 0
    };
    for (const Step& s : steps) {
        run(s.keys);
        EXPECT_EQ(t.line_no, s.line) << s.keys << " to " << s.column;
        EXPECT_EQ(t.column, s.column) << s.keys << " on line " << s.line;
    }
    t.column = 30;
    run("{CTRL-LEFT}");
    EXPECT_EQ(t.column, 10);   // right of the end: to the end
}

TEST_F(EditorMove, HomeEndAndShiftArrows) {
    lines({"    text"});
    t.column = 6;
    run("{HOME}");
    EXPECT_EQ(t.column, 4);
    run("{END}");
    EXPECT_EQ(t.column, 8);
    run("{SHIFT-RIGHT}");
    EXPECT_EQ(t.column, COLS - 1);
    run("{SHIFT-LEFT}");
    EXPECT_EQ(t.column, 0);
}

TEST_F(EditorMove, TabAndBacktab) {
    lines({""});
    t.left_margin = 4;
    t.right_margin = 40;
    run("{TAB}");
    EXPECT_EQ(t.column, 40);   // no stops: to the right margin
    run("{BACKTAB}");
    EXPECT_EQ(t.column, 4);
    std::strcpy(settings.tab_ruler, "          !         !");
    t.column = 0;
    run("{TAB}");
    EXPECT_EQ(t.column, 10);
    run("{TAB}");
    EXPECT_EQ(t.column, 20);
    run("{TAB}");
    EXPECT_EQ(t.column, 40);
    run("{BACKTAB}");
    EXPECT_EQ(t.column, 20);
    run("{BACKTAB}{BACKTAB}");
    EXPECT_EQ(t.column, 4);
}

TEST_F(EditorMove, F5AndF6ScrollTheWindow) {
    lines({"0123456789"});
    t.column = 5;
    run("{F5}{F5}{F5}");
    EXPECT_EQ(t.scroll_column, 3);
    EXPECT_EQ(row(0), "3456789");
    run("{F6}");
    EXPECT_EQ(t.scroll_column, 2);
    EXPECT_EQ(row(0), "23456789");
    t.column = 0;
    run("");
    EXPECT_EQ(t.scroll_column, 0);   // the cursor left of the window scrolls back
}

TEST_F(EditorMove, ShiftUpAndShiftDown) {
    numbered(25);
    run("{SHIFT-DOWN}");
    EXPECT_EQ(t.line_no, 25);
    EXPECT_EQ(t.row, ROWS - 1);
    EXPECT_EQ(row(ROWS - 2), "line24");
    run("{SHIFT-UP}");
    EXPECT_EQ(t.line_no, 0);
    EXPECT_EQ(t.row, 0);
    EXPECT_EQ(row(0), "line0");
}

}  // namespace

namespace {

// Keys typed ahead: each one is waiting while the one before is handled.
struct TypedAhead : FrontEnd {
    std::deque<Keystroke>* keys = nullptr;
    int reads = 0;
    std::vector<std::string> row0_at_read, note_at_read;
    void present() override {}
    bool key_ready() override { return !keys->empty(); }
    Keystroke next_key() override {
        ++reads;
        row0_at_read.push_back(EditorFixture::row(0));
        note_at_read.push_back(EditorFixture::screen_row(2));
        if (keys->empty()) return Keystroke{68, 0, 0};
        Keystroke k = keys->front();
        keys->pop_front();
        return k;
    }
    void idle(int) override {}
    bool real_time() const override { return false; }
};

class EditorTypedAhead : public EditorMove {};

TEST_F(EditorTypedAhead, RedrawsWaitUntilNoKeyIsWaiting) {
    numbered(40);
    keys("{DOWN}{PGDN}{RIGHT}{RIGHT}");
    TypedAhead ahead;
    ahead.keys = &fe.keys;
    pc_set_front_end(&ahead);
    edit_loop(&t, 0, 0);
    pc_set_front_end(&fe);
    ASSERT_EQ(ahead.reads, 5);
    // While keys were waiting the page move did not redraw the window and the
    // note stayed as it was; once none waited both caught up.
    EXPECT_EQ(ahead.row0_at_read[3], "line0");
    EXPECT_EQ(ahead.note_at_read[3], ahead.note_at_read[0]);
    EXPECT_EQ(ahead.row0_at_read[4], "line" + std::to_string(ROWS - 1));
    EXPECT_NE(ahead.note_at_read[4].find("(40 " + std::to_string(ROWS + 1) + ",3 FN0)"), std::string::npos)
        << ahead.note_at_read[4];
}

TEST_F(EditorTypedAhead, HeldDownScrollsRowByRow) {
    numbered(40);
    std::string s;
    for (int i = 0; i < ROWS + 5; ++i) s += "{DOWN}";
    keys(s);
    TypedAhead ahead;
    ahead.keys = &fe.keys;
    pc_set_front_end(&ahead);
    edit_loop(&t, 0, 0);
    pc_set_front_end(&fe);
    ASSERT_EQ(ahead.reads, ROWS + 6);
    // Each DOWN past the bottom row moved the window by one line at once
    // (a waiting key is taken in as soon as the one before it is read, so
    // read i + 1 sees the screen after i keys).
    for (int i = ROWS; i < ROWS + 4; ++i)
        EXPECT_EQ(ahead.row0_at_read[size_t(i + 1)], "line" + std::to_string(i - ROWS + 1)) << i;
}

}  // namespace
