/*
 * Checks the text form of a screen snapshot from both sides: the lines that screen_dump_format
 * writes, and what e2e_parse_screen reads back from them. Both tests start from blank_snapshot and
 * change the fields they examine. The expectations address dump lines by number, so a change to
 * the line order must be made in the writer, the parser and here together.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "e2e_util.h"
#include "platform/screen_dump.h"

namespace {
// Row 25 lies just below the last screen row, 24, and is dumped as a hidden cursor.
ScreenSnapshot blank_snapshot() {
    ScreenSnapshot s;
    std::memset(s.ch, ' ', sizeof s.ch);
    std::memset(s.attr, 0x07, sizeof s.attr);
    std::memset(s.font, 0, sizeof s.font);
    std::memset(s.flags, 0, sizeof s.flags);
    s.cursor_row = 25;
    s.cursor_col = 0;
    s.graphics = false;
    s.adapter = ADAPTER_EGA;
    s.bells = 0;
    return s;
}
}  // namespace

TEST(PlatformDump, LayoutOfTheDump) {
    ScreenSnapshot s = blank_snapshot();
    s.ch[0][0] = 0x84;   // Д
    s.ch[0][1] = 0x01;   // the smiling face
    s.ch[0][79] = 0xC9;  // ╔
    s.attr[0][0] = 0x1E;
    s.attr[24][79] = 0x70;
    // Font number and underline share one cell value: 2 + 8 = 10 is dumped as the digit A, and the
    // parser splits it into font 2 and underline on.
    s.font[3][4] = 2 + 8;
    s.cursor_row = 3;
    s.cursor_col = 12;
    s.graphics = true;
    s.bells = 2;
    std::string dump = screen_dump_format(s);
    std::vector<std::string> lines;
    std::istringstream in(dump);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // 25 text rows, a separator, 25 attribute rows, four state lines, a separator and 25 font rows
    // make 81.
    ASSERT_EQ(lines.size(), 81u);
    EXPECT_EQ(lines[0], "Д☺" + std::string(77, ' ') + "╔");
    EXPECT_EQ(lines[25], "--");
    EXPECT_EQ(lines[26].substr(0, 4), "1E07");
    EXPECT_EQ(lines[26].size(), 160u);
    EXPECT_EQ(lines[50].substr(156), "0770");
    EXPECT_EQ(lines[51], "cursor 3 12");
    EXPECT_EQ(lines[52], "mode graphics");
    EXPECT_EQ(lines[53], "adapter EGA");
    EXPECT_EQ(lines[54], "bells 2");
    EXPECT_EQ(lines[55], "--");
    EXPECT_EQ(lines[59].substr(0, 6), "0000A0");
    EXPECT_EQ(dump.back(), '\n');

    // The parser of the end-to-end tests reads back what the writer wrote.
    E2eScreen p = e2e_parse_screen(dump);
    ASSERT_TRUE(p.valid);
    EXPECT_EQ(p.cells(0, 0, 2), "Д☺");
    EXPECT_EQ(p.attr(0, 0), 0x1E);
    EXPECT_EQ(p.font(3, 4), 2);
    EXPECT_TRUE(p.underline(3, 4));
    EXPECT_FALSE(p.underline(3, 5));
    EXPECT_FALSE(p.cursor_hidden);
    EXPECT_EQ(p.cursor_row, 3);
    EXPECT_TRUE(p.graphics);
    EXPECT_EQ(p.bells, 2);
    EXPECT_EQ(p.find_row("╔"), 0);
}

TEST(PlatformDump, CursorAndAdapterLines) {
    struct Case { int row, col, adapter; const char* cursor; const char* name; } cases[] = {
        {25, 0, ADAPTER_MDA, "cursor hidden", "adapter MDA"},
        {30, 5, ADAPTER_HERCULES, "cursor hidden", "adapter Hercules"},
        {0, 0, ADAPTER_CGA, "cursor 0 0", "adapter CGA"},
        {24, 79, ADAPTER_VGA, "cursor 24 79", "adapter EGA"},
    };
    for (const Case& c : cases) {
        ScreenSnapshot s = blank_snapshot();
        s.cursor_row = c.row;
        s.cursor_col = c.col;
        s.adapter = c.adapter;
        std::string dump = screen_dump_format(s);
        // The newlines at both ends and in between demand whole lines that follow each other in
        // this order.
        EXPECT_NE(dump.find(std::string("\n") + c.cursor + "\nmode text\n" + c.name + "\n"), std::string::npos) << c.name;
    }
    EXPECT_FALSE(e2e_parse_screen("not a dump\n").valid);
    std::string cut = screen_dump_format(blank_snapshot());
    // The last font row is 80 digits and a newline, so cutting 40 bytes leaves 41 digits of it.
    EXPECT_FALSE(e2e_parse_screen(cut.substr(0, cut.size() - 40)).valid);
}
