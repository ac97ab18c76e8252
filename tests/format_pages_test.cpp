// Pagination, page commands, page and chapter moves, the contents list.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "format_util.h"
#include "platform/pc.h"
#include "base/errors.h"
#include "text/pages.h"
#include "text/para.h"

using namespace fmt_test;
using Lines = std::vector<std::string>;

namespace {

std::string esc(char c) { return std::string("\u00A0") + c; }

Lines numbered(int n) {
    Lines v;
    for (int i = 1; i <= n; ++i) v.push_back("line " + std::to_string(i));
    return v;
}

// Indexes of the break lines and the lines that follow each.
struct Break { size_t at; std::string number; };
std::vector<Break> breaks_of(const Lines& v) {
    std::vector<Break> b;
    for (size_t i = 0; i < v.size(); ++i) {
        const std::string& l = v[i];
        if (!l.empty() && (l[0] == '\f' || (l.size() > 1 && l[1] == '\f')))
            b.push_back({i, i + 1 < v.size() ? v[i + 1] : ""});
    }
    return b;
}

struct Pages : ::testing::Test, TextFixture {};

TEST_F(Pages, HundredLinesBreakBeforeLines40And79) {
    text_fill(&t, numbered(100));
    text_goto(&t, 50);
    t.row = 7;
    text_paginate(&t, "Header");
    Lines v = text_lines(&t);
    ASSERT_EQ(v.size(), 106u);
    EXPECT_EQ(v[38], "line 39");
    EXPECT_EQ(v[39], "\f");
    EXPECT_EQ(v[40], std::string(28, ' ') + "- 2 -");
    EXPECT_EQ(v[41], std::string(28, ' ') + "Header");
    EXPECT_EQ(v[42], "line 40");
    EXPECT_EQ(v[80], "line 78");
    EXPECT_EQ(v[81], "\f");
    EXPECT_EQ(v[82], std::string(28, ' ') + "- 3 -");
    EXPECT_EQ(v[84], "line 79");
    EXPECT_EQ(t.line_no, 50);
    EXPECT_EQ(t.row, 7);

    // Paginating again removes the delimiters and puts them back in place.
    text_paginate(&t, "Header");
    EXPECT_EQ(text_lines(&t), v);
    // Without a header only break and number lines are made.
    text_fill(&t, numbered(100));
    text_paginate(&t, "");
    EXPECT_EQ(text_lines(&t).size(), 104u);
    text_paginate(&t, "");
    EXPECT_EQ(text_lines(&t).size(), 104u);
}

TEST_F(Pages, FirstPageZeroHasNoNumberOnItsFirstBreak) {
    text_fill(&t, numbered(100));
    t.first_page = 0;
    text_paginate(&t, "H");
    std::vector<Break> b = breaks_of(text_lines(&t));
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].number, "line 40");
    EXPECT_EQ(b[1].number, std::string(28, ' ') + "- 2 -");
}

TEST_F(Pages, HardBreakStartsAPageAndIsKept) {
    Lines src = numbered(60);
    src.insert(src.begin() + 10, ".\f");
    text_fill(&t, src);
    text_paginate(&t, "");
    Lines v = text_lines(&t);
    std::vector<Break> b = breaks_of(v);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(v[b[0].at], ".\f");
    EXPECT_EQ(b[0].at, 10u);
    EXPECT_EQ(v[b[0].at + 2], "line 11");
    EXPECT_EQ(v[b[1].at], "\f");            // 39 lines after the hard break
    EXPECT_EQ(v[b[1].at + 2], "line 50");
    text_paginate(&t, "");
    EXPECT_EQ(text_lines(&t), v);
    // A hard break stays where it is when a command after it raises the page
    // height.
    t.page_height = 60;
    text_fill(&t, {esc('H') + "1", "a", "b", ".\f", esc('H') + "50", "c"});
    text_paginate(&t, "");
    v = text_lines(&t);
    ASSERT_EQ(v.size(), 11u);   // one line a page before the break
    EXPECT_EQ(v[6], "b");
    EXPECT_EQ(v[7], ".\f");
    EXPECT_EQ(v[9], esc('H') + "50");
    // A line whose second character is a form feed is a hard break too.
    text_fill(&t, {"a", "x\f", "b"});
    text_paginate(&t, "");
    EXPECT_EQ(text_lines(&t), (Lines{"a", ".\f", std::string(28, ' ') + "- 2 -", "b"}));
}

TEST_F(Pages, SpacingCommands) {
    // One interval a line between the i commands: 60 lines fill a page.
    Lines src = {esc('i') + "1"};
    for (int i = 1; i <= 70; ++i) src.push_back("line " + std::to_string(i));
    src.push_back(esc('i') + "0");            // back to the remembered 1.5
    for (int i = 71; i <= 120; ++i) src.push_back("line " + std::to_string(i));
    text_fill(&t, src);
    text_paginate(&t, "");
    std::vector<Break> b = breaks_of(text_lines(&t));
    Lines v = text_lines(&t);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(v[b[0].at + 2], "line 60");   // 59 lines of 1 fill 59 intervals
    // Page 2: lines 60..70 take 11, the command line nothing, then 1.5 each:
    // 11 + 32 x 1.5 = 59, the 33rd line reaches 60.5.
    EXPECT_EQ(v[b[1].at + 2], "line 103");

    // I changes the remembered spacing itself.
    src = {esc('I') + "2"};
    for (int i = 1; i <= 40; ++i) src.push_back("line " + std::to_string(i));
    src.push_back(esc('i') + "0");
    for (int i = 41; i <= 80; ++i) src.push_back("line " + std::to_string(i));
    text_fill(&t, src);
    text_paginate(&t, "");
    v = text_lines(&t);
    b = breaks_of(v);
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(v[b[0].at + 2], "line 30");
    EXPECT_EQ(v[b[1].at + 2], "line 59");   // 2 intervals again, not 1.5
}

TEST_F(Pages, HalfLineCommands) {
    // '+' counts half an interval; '-' and '=' too when a command line
    // other than '+' follows; at the end of the text the full spacing.
    Lines src;
    for (int i = 0; i < 38; ++i) src.push_back("x");   // 57 intervals
    src.push_back(esc('+'));                             // 57.5
    src.push_back(esc('-'));                             // 58 (next is =)
    src.push_back(esc('='));                             // 59.5 (next is plain)
    src.push_back("y");                                  // 61: a new page
    text_fill(&t, src);
    text_paginate(&t, "");
    Lines v = text_lines(&t);
    ASSERT_EQ(v.size(), 44u);
    EXPECT_EQ(v[41], "\f");
    EXPECT_EQ(v[43], "y");

    src.assign(39, "x");                                 // 58.5
    src.push_back(esc('='));                             // last line: 60
    text_fill(&t, src);
    text_paginate(&t, "");
    v = text_lines(&t);
    ASSERT_EQ(v.size(), 42u);
    EXPECT_EQ(v[39], "\f");
}

TEST_F(Pages, PageNumberAndHeightCommands) {
    Lines src = {esc('F') + "10"};
    for (int i = 1; i <= 50; ++i) src.push_back("line " + std::to_string(i));
    text_fill(&t, src);
    text_paginate(&t, "");
    std::vector<Break> b = breaks_of(text_lines(&t));
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].number, std::string(28, ' ') + "- 11 -");

    // A height command holds for the run only; a zero height cannot stall it.
    src = {esc('H') + "16"};
    for (int i = 1; i <= 30; ++i) src.push_back("line " + std::to_string(i));
    text_fill(&t, src);
    text_paginate(&t, "");
    EXPECT_EQ(breaks_of(text_lines(&t)).size(), 2u);   // 10 lines a page
    EXPECT_EQ(t.page_height, 60);
    src[0] = esc('H') + "0";
    text_fill(&t, src);
    text_paginate(&t, "");
    EXPECT_EQ(breaks_of(text_lines(&t)).size(), 31u);  // one line a page
}

TEST_F(Pages, NumberLinesOnlyGoRightAfterABreak) {
    t.right_margin = 5;
    text_fill(&t, {"a", "- 7 -", "\f", "- 2 -", "b"});
    EXPECT_EQ(page_marks_remove(&t, ""), 3);
    EXPECT_EQ(text_lines(&t), (Lines{"a", "- 7 -", "b"}));
    // With margins 0 and 5 the number line starts at column 0.
    t.page_height = 16;
    t.line_spacing = 60;
    text_fill(&t, {"a", "b", "c"});
    text_paginate(&t, "");
    EXPECT_EQ(text_lines(&t), (Lines{"a", "b", "\f", "- 2 -", "c"}));
}

TEST_F(Pages, MarksRemoveTakesSoftAndHardBreaksAndHeaders) {
    text_fill(&t, {"a", "\f", "    - 2 -", "     My header", "b", ".\f", "- 3 -", "c"});
    text_goto(&t, 1);
    t.row = 3;
    EXPECT_EQ(page_marks_remove(&t, "My header"), 2);
    EXPECT_EQ(text_lines(&t), (Lines{"a", "b", "c"}));
    EXPECT_EQ(t.line_no, 1);
    EXPECT_EQ(t.row, 3);

    // A block marked over the delimiters would point past its lines.
    text_fill(&t, {"a", "\f", "- 2 -", "b"});
    text_goto(&t, 3);
    t.block_mode = 1;
    t.block_offset = 3;   // anchored on "a"
    page_marks_remove(&t, "");
    EXPECT_EQ(t.block_mode, 0);
}

TEST_F(Pages, PageAndChapterSteps) {
    text_fill(&t, {"a", "b", "\f", "c", "   Глава 1", "d", ".\f", "e"});
    text_goto(&t, 0);
    EXPECT_EQ(page_step(&t, 1), 2);
    EXPECT_EQ(page_step(&t, 1), 4);
    EXPECT_EQ(page_step(&t, 1), 2);            // from the last page to the end
    EXPECT_EQ(t.line_no, 8);
    EXPECT_EQ(page_step(&t, -1), -2);
    EXPECT_EQ(t.line_no, 6);
    EXPECT_EQ(chapter_step(&t, -1), -2);
    EXPECT_EQ(t.line_no, 4);
    EXPECT_EQ(chapter_step(&t, -1), -4);       // no heading above: the top
    EXPECT_EQ(chapter_step(&t, 1), 4);
}

TEST_F(Pages, ChapterHeadings) {
    struct { const char* line; int want; } cases[] = {
        {"   Глава первая", 1}, {"Глава первая", 0}, {"   ГЛАВА 2", 1},
        {"  CHAPTER ONE", 1}, {"  Chapter one", 0}, {"  Приложение А", 1},
        {"  ПРИЛОЖЕНИЕ Б", 1}, {"  1. Intro", 1}, {"  12. Intro", 1},
        {"  123. Intro", 0}, {"  1 Intro", 0}, {"  Главный", 0},
    };
    t.left_margin = 1;
    for (auto& c : cases) {
        text_fill(&t, {c.line});
        EXPECT_EQ(is_chapter_heading(&t), c.want) << c.line;
    }
    text_fill(&t, {"  " + esc('1') + esc('_') + "2.1 x"});
    EXPECT_EQ(is_chapter_heading(&t), 1);
    text_clear(&t);
    EXPECT_EQ(is_chapter_heading(&t), 0);
}

TEST_F(Pages, ContentsListsHeadingsWithPageNumbers) {
    t.right_margin = 30;
    text_fill(&t, {"     Глава 1. Начало", "text", "\f", "- 2 -", "     Глава 2", "x",
                   esc('F') + "10", "  CHAPTER " + std::string(40, 'z'), "Глава 9 (not indented)"});
    text_goto(&t, 3);
    TextBuffer dest;
    text_init(&dest);
    line_insert_stored(&dest, 0, "kept");
    contents_build(&t, &dest);
    EXPECT_EQ(t.line_no, 3);
    EXPECT_EQ(dest.line_no, 0);
    Lines v = text_lines(&dest);
    ASSERT_EQ(v.size(), 4u);
    // The number takes columns 26..28, right-aligned.
    EXPECT_EQ(v[0], "Глава 1. Начало" + std::string(11, ' ') + "  1");
    EXPECT_EQ(v[1], "Глава 2" + std::string(19, ' ') + "  2");
    EXPECT_EQ(v[2], "CHAPTER " + std::string(18, 'z') + " 10");
    EXPECT_EQ(v[3], "kept");
    text_clear(&dest);
}

}  // namespace

namespace {

// A consistency check reports, waits for a key and unwinds with code 1.
int check_code(const std::function<void()>& f) {
    bios_key_reset();
    bios_key_push(Keystroke{30, 'a', 0});
    testing::internal::CaptureStderr();
    int code = 0;
    try {
        ErrorFrame frame;
        f();
    } catch (const ErrorRaised& e) {
        code = e.code;
    }
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("TX"), std::string::npos) << report;
    bios_key_reset();
    return code;
}

TEST_F(Pages, ChecksRefuseBadCalls) {
    text_fill(&t, {"a", "b"});
    EXPECT_EQ(check_code([&] { page_step(&t, 2); }), ERR_CHECK);
    EXPECT_EQ(check_code([&] { chapter_step(&t, 0); }), ERR_CHECK);
    t.block_mode = 0;
    EXPECT_EQ(check_code([&] { para_format(&t, 0, 0); }), ERR_CHECK);
    EXPECT_EQ(text_lines(&t), (Lines{"a", "b"}));
}

}  // namespace

namespace {

// Paginating twice gives the same text, and removing the delimiters gives
// back the text as it was, whatever page commands it holds.
TEST_F(Pages, RandomTextsPaginateStably) {
    unsigned seed = 777;
    auto rnd = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    const char* const commands[] = {"i1", "i0", "I2", "I0.5", "+", "-", "=", "F3", "H20", "H0", "x"};
    for (int round = 0; round < 200; ++round) {
        Lines src;
        int n = int(rnd(300));
        for (int i = 0; i < n; ++i) {
            if (rnd(15) == 0)
                src.push_back(esc(commands[rnd(11)][0]) + (commands[rnd(11)] + 1));
            else if (rnd(40) == 0)
                src.push_back(".\f");
            else
                src.push_back(std::string(rnd(3), ' ') + "text " + std::to_string(i));
        }
        text_fill(&t, src);
        Lines original = text_stored(&t);
        t.page_height = uint8_t(rnd(100));
        t.line_spacing = uint8_t(5 + rnd(30));
        t.first_page = int16_t(int(rnd(4)) - 1);
        const char* header = rnd(2) ? "Head line" : "";
        text_paginate(&t, header);
        Lines once = text_stored(&t);
        text_paginate(&t, header);
        Lines twice = text_stored(&t);
        if (twice != once) {
            size_t d = 0;
            while (d < once.size() && d < twice.size() && once[d] == twice[d]) ++d;
            std::string msg = "round " + std::to_string(round) + " height " +
                              std::to_string(t.page_height) + " spacing " +
                              std::to_string(t.line_spacing) + " at " + std::to_string(d);
            for (size_t k = d >= 3 ? d - 3 : 0; k < d + 4; ++k)
                msg += "\n" + (k < once.size() ? once[k] : "-") + " | " +
                       (k < twice.size() ? twice[k] : "-");
            FAIL() << msg;
        }
        text_move_top(&t);
        page_marks_remove(&t, header);
        Lines removed = text_stored(&t);
        Lines want;
        for (const std::string& l : original)
            if (l != ".\f") want.push_back(l);
        ASSERT_EQ(removed, want) << "round " << round;
    }
}

}  // namespace
