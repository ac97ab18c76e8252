// The terminal renderer on synthetic snapshots: the bytes it writes, and
// the cells a terminal shows after reading them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "platform/terminal_render.h"

namespace {

// A small terminal: what the renderer's bytes leave on an 80 x 25 screen.
struct MiniTerm {
    // The text is one whole UTF-8 sequence, so a box character fills one cell with three bytes. An
    // empty sgr stands for the rendition after a reset.
    struct Cell { std::string text = " "; std::string sgr; };
    Cell cells[25][80];
    int row = 0, col = 0;
    bool cursor_visible = true;
    std::string sgr;   // parameters of the rendition in force
    int bells = 0;
    // Characters that arrive while the cursor is outside the 80 x 25 grid are counted here and
    // dropped. The tests that look at it expect zero.
    int writes_past_edge = 0;
    // Both ends are zero-based and inclusive, while the escape sequence is one-based: "5;24" is
    // kept as 4 and 23.
    int top = 0, bottom = 24;   // the scroll region

    // The copy runs away from the vacated row's far end, so a row is read before it is
    // overwritten. With from 4, to 23 and d 1, rows 4..22 take rows 5..23, and row 23 becomes
    // blank in the rendition in force.
    void scroll(int from, int to, int d) {   // lines from..to move up (d 1) or down (d -1)
        if (d == 1) {
            for (int r = from; r < to; ++r)
                for (int c = 0; c < 80; ++c) cells[r][c] = cells[r + 1][c];
            for (auto& c : cells[to]) c = Cell{" ", sgr};
        } else {
            for (int r = to; r > from; --r)
                for (int c = 0; c < 80; ++c) cells[r][c] = cells[r - 1][c];
            for (auto& c : cells[from]) c = Cell{" ", sgr};
        }
    }

    // Cursor, rendition and scroll region carry over from one call to the next, but a
    // half-received sequence does not: a string must end on a whole sequence. A failed ASSERT
    // leaves feed (or csi), not the calling test, which goes on with the failure recorded.
    void feed(const std::string& s) {
        size_t i = 0;
        while (i < s.size()) {
            unsigned char b = uint8_t(s[i]);
            if (b == 0x1B) {
                ASSERT_LT(i + 1, s.size());
                if (s[i + 1] == 'D' || s[i + 1] == 'M') {   // index, reverse index
                    // At the region's edge the lines move and the cursor stays; elsewhere just the
                    // cursor moves. With region 4..23, an index at row 23 scrolls, and one at row
                    // 10 goes to row 11.
                    if (s[i + 1] == 'D') { if (row == bottom) scroll(top, bottom, 1); else ++row; }
                    else { if (row == top) scroll(top, bottom, -1); else --row; }
                    i += 2;
                    continue;
                }
                ASSERT_EQ(s[i + 1], '[') << "only CSI expected at " << i;
                // Digits, ';' and '?' lie below 0x40, so the scan stops at the letter that ends
                // the sequence: for "\x1b[2J" the parameters are "2" and the final byte is 'J'.
                size_t j = i + 2;
                while (j < s.size() && !(uint8_t(s[j]) >= 0x40 && uint8_t(s[j]) <= 0x7E)) ++j;
                ASSERT_LT(j, s.size());
                csi(s.substr(i + 2, j - i - 2), s[j]);
                i = j + 1;
                continue;
            }
            if (b == '\a') { ++bells; ++i; continue; }
            // CR and LF fail here as well, so a frame has to place its rows by cursor movement.
            // The small-terminal notice breaks its lines with CR LF, so it cannot be fed to this
            // terminal.
            ASSERT_GE(b, 0x20) << "control byte " << int(b) << " at " << i;
            // The lead byte gives the length: 0xD0 of a Cyrillic letter means 2 bytes, 0xE2 of a
            // box character 3. Whatever its length, a character takes one column.
            size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            if (row < 25 && col < 80) {
                cells[row][col].text = s.substr(i, n);
                cells[row][col].sgr = sgr;
            } else {
                ++writes_past_edge;
            }
            // There is no wrap at the right edge. After a write to column 79 the column is 80, and
            // a further character counts as past the edge until the cursor is moved.
            ++col;
            i += n;
        }
    }

    // Takes the parameters without the "\x1b[" and the final byte. A sequence that no branch knows
    // fails the test, so a new one in the renderer needs a branch here too. Mode 2026 is accepted
    // and changes nothing in the model.
    void csi(const std::string& p, char f) {
        if (f == 'H') {
            // Missing parameters stay 1, so a bare "\x1b[H" goes to the top left corner, and
            // "4;17" becomes row 3, column 16.
            int r = 1, c = 1;
            if (!p.empty()) std::sscanf(p.c_str(), "%d;%d", &r, &c);
            row = r - 1;
            col = c - 1;
        } else if (f == 'r') {
            // The full screen is set first, so the sequence without parameters lifts an earlier
            // region.
            top = 0;
            bottom = 24;
            if (!p.empty()) {
                std::sscanf(p.c_str(), "%d;%d", &top, &bottom);
                --top;
                --bottom;
            }
            // Setting or lifting the region also sends the cursor home, as on a real terminal, so
            // a position set before it is lost.
            row = col = 0;
        } else if (f == 'J') {
            for (auto& line : cells)
                for (auto& c : line) c = Cell{" ", sgr};
        } else if (f == 'm') {
            // The rendition is replaced, not merged, which fits sequences that begin with a reset:
            // "0;93;44" is kept as "93;44". Without a ';' find gives npos, npos + 1 wraps to 0,
            // and the whole string is kept.
            sgr = p == "0" ? "" : p.substr(p.find(';') + 1);
        } else if (p == "?25" && (f == 'h' || f == 'l')) {
            cursor_visible = f == 'h';
        } else if (p == "?2026" && (f == 'h' || f == 'l')) {
        } else {
            ADD_FAILURE() << "unexpected CSI " << p << f;
        }
    }
};

ScreenSnapshot blank_screen(uint8_t attr = 0x07, bool graphics = false, int adapter = ADAPTER_VGA) {
    ScreenSnapshot s;
    // Zero first, so that the fields not set below, such as fonts, flags and the bell count,
    // compare equal from one snapshot to the next.
    std::memset(&s, 0, sizeof s);
    std::memset(s.ch, ' ', sizeof s.ch);
    std::memset(s.attr, attr, sizeof s.attr);
    // One below the last row (24): the position that hides the cursor.
    s.cursor_row = 25;
    s.cursor_col = 0;
    s.graphics = graphics;
    s.adapter = adapter;
    return s;
}

// The bytes of text are CP866 codes, one to a cell, not UTF-8. Nothing is clipped, so the text
// must fit between col and column 79.
void put(ScreenSnapshot& s, int row, int col, const char* text, uint8_t attr) {
    for (; *text; ++text, ++col) {
        s.ch[row][col] = uint8_t(*text);
        s.attr[row][col] = attr;
    }
}

// The renderer remembers what it last sent, so the result depends on the earlier calls with the
// same r. An empty string means the terminal already shows s.
std::string frame(TermRenderer& r, const ScreenSnapshot& s) {
    std::string out;
    term_render_frame(r, s, out);
    return out;
}

TEST(TerminalRender, DiffWritesOnlyChangedCellsAndTheTerminalShowsTheScreen) {
    TermRenderer r;
    MiniTerm t;
    ScreenSnapshot s = blank_screen(0x1E);
    put(s, 0, 0, "\xC9\xCD\xBB", 0x1E);       // ╔═╗
    put(s, 3, 10, "\x8F\xE0\xA8\xA2\xA5\xE2", 0x1E);  // Привет
    // Sent raw, this byte would trip the control byte check in MiniTerm::feed; it has to arrive as
    // a printable character.
    s.ch[24][79] = 0x0C;                        // form feed shows as the PC shows it
    s.cursor_row = 3;
    s.cursor_col = 16;
    std::string full = frame(r, s);
    t.feed(full);
    EXPECT_EQ(t.cells[0][0].text + t.cells[0][1].text + t.cells[0][2].text, "╔═╗");
    std::string word;
    for (int c = 10; c < 16; ++c) word += t.cells[3][c].text;
    EXPECT_EQ(word, "Привет");
    EXPECT_EQ(t.cells[24][79].text, "♀");
    EXPECT_EQ(t.writes_past_edge, 0);
    EXPECT_EQ(t.row, 3);
    EXPECT_EQ(t.col, 16);
    EXPECT_TRUE(t.cursor_visible);

    // The same screen again: not one byte.
    EXPECT_EQ(frame(r, s), "");

    // One typed character: its cell, the cursor, and little else.
    s.ch[3][16] = 'X';
    s.cursor_col = 17;
    std::string one = frame(r, s);
    t.feed(one);
    EXPECT_EQ(t.cells[3][16].text, "X");
    EXPECT_EQ(t.col, 17);
    // A row of 80 characters takes at least 80 bytes, so this bound rules out rewriting the whole
    // row for one letter.
    EXPECT_LT(one.size(), 80u);
    EXPECT_EQ(one.find("\x1b[2J"), std::string::npos);

    // A scrolled window: every changed row rewritten, the rest untouched.
    for (int row = 5; row < 24; ++row) put(s, row, 1, ("line " + std::to_string(row)).c_str(), 0x1E);
    t.feed(frame(r, s));
    std::string line;
    for (int c = 1; c < 8; ++c) line += t.cells[23][c].text;
    EXPECT_EQ(line, "line 23");
    EXPECT_EQ(t.cells[3][16].text, "X");
}

TEST(TerminalRender, ScrolledRowsMoveInTheTerminalAndOnlyTheNewRowIsWritten) {
    for (int d : {1, -1}) {
        TermRenderer r;
        MiniTerm t;
        ScreenSnapshot s = blank_screen(0x1E);
        for (int row = 0; row < 25; ++row) {
            // The row number makes the rows differ, so a row that lands in the wrong place shows
            // in the comparison below.
            std::string line = "\xBA row " + std::to_string(row) + " of a window that is the whole width";
            put(s, row, 0, line.c_str(), 0x1E);
            s.ch[row][79] = 0xBA;
        }
        put(s, 0, 0, "status line", 0x70);
        t.feed(frame(r, s));
        // Rows 4..23 scroll by one; rows 0-3 and 24 stay.
        ScreenSnapshot next = s;
        if (d == 1) {
            // The source is s, not next, so no row is read after it was changed. Attributes need
            // no copy, as rows 4..23 all have 0x1E.
            for (int row = 4; row < 23; ++row) std::memcpy(next.ch[row], s.ch[row + 1], 80);
            put(next, 23, 1, " a new line at the bottom            ", 0x1E);
        } else {
            for (int row = 23; row > 4; --row) std::memcpy(next.ch[row], s.ch[row - 1], 80);
            put(next, 4, 1, " a new line at the top               ", 0x1E);
        }
        std::string out = frame(r, next);
        t.feed(out);
        EXPECT_LT(out.size(), 400u) << "direction " << d;
        for (int row = 0; row < 25; ++row)
            for (int col = 0; col < 80; ++col)
                ASSERT_EQ(t.cells[row][col].text, cp866_to_utf8(next.ch[row][col]))
                    << "direction " << d << " row " << row << " col " << col;
        // A region left narrowed would stay in force in the terminal and confine later scrolling
        // to those rows.
        EXPECT_EQ(t.top, 0);
        EXPECT_EQ(t.bottom, 24);
        // The renderer's own record must have moved along with the rows; otherwise it would find
        // differences here and write again.
        EXPECT_EQ(frame(r, next), "");
    }
}

TEST(TerminalRender, ColoursInTruecolorAnd16Colours) {
    struct Case { uint8_t attr; const char* truecolor; const char* ansi; };
    // The low four bits are the foreground and the high ones the background. PC and ANSI number
    // the colours differently: in 0x1E, background 1 is blue, ANSI 44, and foreground 14 is
    // yellow, ANSI 93. Colour 6 is brown, with its green at 85 rather than 170.
    const Case cases[] = {
        {0x07, "38;2;170;170;170;48;2;0;0;0", "37;40"},
        {0x1E, "38;2;255;255;85;48;2;0;0;170", "93;44"},   // yellow on blue
        {0x4F, "38;2;255;255;255;48;2;170;0;0", "97;41"},  // white on red
        {0x36, "38;2;170;85;0;48;2;0;170;170", "33;46"},   // brown on cyan
        {0x08, "38;2;85;85;85;48;2;0;0;0", "90;40"},       // intensity: the bright colours
    };
    for (const auto& c : cases) {
        ScreenSnapshot s = blank_screen(c.attr);
        EXPECT_EQ(term_sgr(term_cell_style(s, 0, 0), TERM_COLOURS_TRUE), std::string("\x1b[0;") + c.truecolor + "m");
        EXPECT_EQ(term_sgr(term_cell_style(s, 0, 0), TERM_COLOURS_16), std::string("\x1b[0;") + c.ansi + "m");
    }
    // Blink is SGR 5 in text mode; in graphics mode bit 7 is a bright background.
    ScreenSnapshot text = blank_screen(0x9E);
    // 0x9E is 0x1E with bit 7 set. Here the background stays 1 (44) and blink is added; in
    // graphics mode below it becomes 9 (104).
    EXPECT_EQ(term_sgr(term_cell_style(text, 0, 0), TERM_COLOURS_16), "\x1b[0;5;93;44m");
    ScreenSnapshot gfx = blank_screen(0x9E, true);
    EXPECT_EQ(term_sgr(term_cell_style(gfx, 0, 0), TERM_COLOURS_16), "\x1b[0;93;104m");
}

TEST(TerminalRender, GraphicsModeShowsFontsUnderlineAndInversion) {
    struct Case { int adapter; uint8_t attr, font, flags; CellStyle want; };
    auto style = [](int fg, int bg, bool bold, bool italic, bool faint, bool underline) {
        CellStyle st;
        st.fg = uint8_t(fg); st.bg = uint8_t(bg);
        st.bold = bold; st.italic = italic; st.faint = faint; st.underline = underline;
        return st;
    };
    // The font values add up: 3 + 8 is italic, bold and underline, and 6 is bold with the faint
    // upper group. The EGA attribute already holds the colours as shown, so the inverted flag must
    // not swap them again. On CGA and Hercules the colours are 15 on 0 whatever the attribute, and
    // there the flag does swap them.
    const Case cases[] = {
        {ADAPTER_VGA, 0x1E, 0, 0, style(14, 1, false, false, false, false)},
        {ADAPTER_VGA, 0x1E, 1, 0, style(14, 1, false, true, false, false)},       // italic
        {ADAPTER_VGA, 0x1E, 2, 0, style(14, 1, true, false, false, false)},       // bold
        {ADAPTER_VGA, 0x1E, 3 + 8, 0, style(14, 1, true, true, false, true)},     // bold italic underlined
        {ADAPTER_VGA, 0x1E, 4, 0, style(14, 1, false, false, true, false)},       // upper group
        {ADAPTER_EGA, 0xE1, 0, CELL_INVERTED, style(1, 14, false, false, false, false)},  // as shown
        {ADAPTER_CGA, 0x1E, 0, 0, style(15, 0, false, false, false, false)},      // two colours
        {ADAPTER_CGA, 0x1E, 0, CELL_INVERTED, style(0, 15, false, false, false, false)},
        {ADAPTER_HERCULES, 0x07, 6, CELL_INVERTED, style(0, 15, true, false, true, false)},
    };
    for (const auto& c : cases) {
        ScreenSnapshot s = blank_screen(c.attr, true, c.adapter);
        s.font[0][0] = c.font;
        s.flags[0][0] = c.flags;
        CellStyle got = term_cell_style(s, 0, 0);
        EXPECT_EQ(term_sgr(got, TERM_COLOURS_16), term_sgr(c.want, TERM_COLOURS_16))
            << "adapter " << c.adapter << " font " << int(c.font);
    }
    // Text mode ignores the font record: the attribute byte says it all.
    ScreenSnapshot s = blank_screen(0x1E);
    s.font[0][0] = 3 + 8;
    EXPECT_EQ(term_sgr(term_cell_style(s, 0, 0), TERM_COLOURS_16), "\x1b[0;93;44m");
}

TEST(TerminalRender, MonochromeTextAttributes) {
    struct Case { uint8_t attr; const char* sgr; };
    // The attribute is not read as a colour pair here: 0x01 gives underlined normal text instead
    // of blue, and 0x87 is normal text with blink.
    const Case cases[] = {
        {0x07, "\x1b[0;37;40m"}, {0x0F, "\x1b[0;97;40m"}, {0x70, "\x1b[0;30;47m"},
        {0x01, "\x1b[0;4;37;40m"}, {0x00, "\x1b[0;30;40m"}, {0x87, "\x1b[0;5;37;40m"},
    };
    for (int adapter : {ADAPTER_MDA, ADAPTER_HERCULES})
        for (const auto& c : cases) {
            ScreenSnapshot s = blank_screen(c.attr, false, adapter);
            EXPECT_EQ(term_sgr(term_cell_style(s, 0, 0), TERM_COLOURS_16), c.sgr) << int(c.attr);
        }
}

TEST(TerminalRender, CursorFollowsTheProgramAndHidesOffScreen) {
    TermRenderer r;
    MiniTerm t;
    ScreenSnapshot s = blank_screen();
    s.cursor_row = 10;
    s.cursor_col = 5;
    t.feed(frame(r, s));
    EXPECT_TRUE(t.cursor_visible);
    EXPECT_EQ(t.row, 10);
    s.cursor_row = 25;
    t.feed(frame(r, s));
    EXPECT_FALSE(t.cursor_visible);
    // The hidden state is remembered too, so hiding is not sent again.
    EXPECT_EQ(frame(r, s), "");
    s.cursor_row = 2;
    s.cursor_col = 79;
    t.feed(frame(r, s));
    EXPECT_TRUE(t.cursor_visible);
    EXPECT_EQ(t.row, 2);
    EXPECT_EQ(t.col, 79);
}

// The notice breaks its lines at blanks, never inside "80 x 25" or the
// size, and no line is wider than the terminal.
TEST(TerminalRender, SmallTerminalNoticeWrapsAtBlanks) {
    for (int cols : {79, 60, 40, 20}) {
        SCOPED_TRACE(cols);
        TermRenderer r;
        r.rows = 20;
        r.cols = cols;
        std::string notice;
        term_render_small_notice(r, notice);
        std::string size = std::to_string(cols) + " x 20";
        EXPECT_NE(notice.find("80 x 25"), std::string::npos) << notice;
        EXPECT_NE(notice.find(size), std::string::npos) << notice;
        // Its lines as a terminal shows them, after the clearing sequence.
        std::string text = notice.substr(notice.find("\x1b[2J") + 4);
        size_t at = 0;
        int lines = 0;
        while (at < text.size()) {
            size_t end = text.find("\r\n", at);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(at, end - at);
            int width = 0;
            // UTF-8 continuation bytes (10xxxxxx) are left out, so a two-byte Cyrillic letter
            // counts as one column.
            for (unsigned char c : line) width += (c & 0xC0) != 0x80;
            EXPECT_LE(width, cols) << line;
            EXPECT_FALSE(line.empty() || line.front() == ' ' || line.back() == ' ') << "[" << line << "]";
            ++lines;
            // Skips the CR LF. After the last line end is text.size(), so at passes the size and
            // the loop ends.
            at = end + 2;
        }
        // Also keeps the checks in the loop from passing on an empty text.
        EXPECT_GE(lines, 2);
    }
}

TEST(TerminalRender, SmallTerminalNoticeThenFullRepaint) {
    TermRenderer r;
    r.rows = 20;
    r.cols = 70;
    ScreenSnapshot s = blank_screen();
    put(s, 0, 0, "Hello", 0x07);
    std::string notice = frame(r, s);
    EXPECT_NE(notice.find("80 x 25"), std::string::npos);
    EXPECT_NE(notice.find("70 x 20"), std::string::npos);
    EXPECT_EQ(frame(r, s), "");   // the notice stays up without being rewritten
    r.rows = 30;
    r.cols = 100;                 // larger: the screen at the top left
    // Made after the notice, so it sees nothing but the bytes of this frame. The snapshot has not
    // changed, so "He" can appear only if the renderer sends the screen again once the size allows
    // it.
    MiniTerm t;
    t.feed(frame(r, s));
    EXPECT_EQ(t.cells[0][0].text + t.cells[0][1].text, "He");
    EXPECT_EQ(t.writes_past_edge, 0);
}

TEST(TerminalRender, ModeChangeAndInvalidateRepaintEverything) {
    TermRenderer r;
    ScreenSnapshot s = blank_screen();
    // Brings r up to date with s, so the repaints below come from the invalidation and the mode
    // change, not from changed cells.
    frame(r, s);
    term_render_invalidate(r);
    EXPECT_NE(frame(r, s).find("\x1b[2J"), std::string::npos);
    s.graphics = true;
    EXPECT_NE(frame(r, s).find("\x1b[2J"), std::string::npos);
    // A bell rings once per frame however many rang since the last one.
    s.bells = 3;
    // Nothing but the bell count differs from the last frame, so the output is exactly one BEL,
    // with no cursor or colour sequence around it.
    std::string out = frame(r, s);
    EXPECT_EQ(out, "\a");
}

}  // namespace
