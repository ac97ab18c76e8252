// The stand-in printer: the ESC/P interpreter's pages (positions in 1/2160
// inch), bad streams, and the cairo renderings.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "e2e_util.h"
#include "printing_test_util.h"
#include "platform/printer_escp.h"
#include "platform/printer_render.h"

namespace {

const std::string ESC = "\x1b";

std::vector<EscpPage> print(const std::string& s, int pins = 24, long* unknown = nullptr) {
    EscpSetup setup;
    setup.pins = pins;
    return escp_print(setup, (const uint8_t*)s.data(), s.size(), unknown);
}

// Where the head is after a stream: feeds and moves of both heads.
TEST(PrinterEscp, FeedsAndMovesInTheUnitsOfEachHead) {
    struct Case {
        std::string stream;
        int pins;
        int32_t x, y;
    } cases[] = {
        {ESC + "J\x2d", 24, 0, 45 * 12},            // 45/180 inch
        {ESC + "J\x2d", 9, 0, 45 * 10},             // 45/216 inch
        {ESC + "3\x1e\n", 24, 0, 30 * 12},          // line spacing n/180
        {ESC + "3\x1e\n", 9, 0, 30 * 10},           // n/216
        {ESC + "A\x0c\n", 24, 0, 12 * 36},          // n/60
        {ESC + "A\x0c\n", 9, 0, 12 * 30},           // n/72
        {ESC + "+\x48\n", 24, 0, 72 * 6},           // n/360
        {"\n\n", 24, 0, 2 * 360},                   // 1/6 inch by default
        {ESC + "0\n" + ESC + "1\n", 9, 0, 270 + 210},
        {ESC + std::string("$\x0a\x00", 3), 24, 10 * 36, 0},           // absolute, 1/60
        {ESC + std::string("\\\x2d\x00", 3), 24, 45 * 12, 0},          // relative, 1/180 in letter quality
        {ESC + std::string("x\x00", 2) + ESC + std::string("\\\x2d\x00", 3), 24, 45 * 18, 0},   // draft 1/120
        {ESC + std::string("\\\x2d\x00", 3), 9, 45 * 18, 0},           // 1/120 on 9 pins
        {"ab", 24, 2 * 216, 0},                     // 10 per inch
        {ESC + "Mab", 24, 2 * 180, 0},              // 12
        {ESC + "gab", 24, 2 * 144, 0},              // 15
        {"\x0f" "ab", 24, 2 * 126, 0},              // condensed 10: 17.1
        {ESC + "W\x01" "ab", 24, 4 * 216, 0},       // double width
        {ESC + "!\x01" "a", 24, 180, 0},            // master select: 12 per inch
        {ESC + "!\x20" "a", 24, 432, 0},            // double width
        {"ab\r", 24, 0, 0},
        {"ab\x08", 24, 216, 0},
        {"a\t", 24, 8 * 216, 0},
    };
    for (const Case& c : cases) {
        EscpPrinter p(EscpSetup{c.pins}, nullptr);
        p.write((const uint8_t*)c.stream.data(), c.stream.size());
        EXPECT_EQ(p.x, c.x) << c.stream << " pins " << c.pins;
        EXPECT_EQ(p.y, c.y) << c.stream << " pins " << c.pins;
        EXPECT_EQ(p.unknown_commands, 0) << c.stream;
    }
}

TEST(PrinterEscp, CharactersCarryTheirStyle) {
    auto pages = print(ESC + "E" + ESC + "4" + "A" + ESC + "F" + ESC + "5" + ESC + "k\x01" + ESC + "w\x01" + "\x8f" +
                       ESC + std::string("x\x00", 2) + ESC + "p\x01" + "P");
    ASSERT_EQ(pages.size(), 1u);
    const auto& g = pages[0].glyphs;
    ASSERT_EQ(g.size(), 3u);
    EXPECT_TRUE(g[0].bold && g[0].italic);
    EXPECT_EQ(g[0].face, ESCP_FACE_ROMAN);
    EXPECT_EQ(g[1].code, 0x8F);   // CP866 П
    EXPECT_TRUE(!g[1].bold && !g[1].italic && g[1].height_factor == 2 && g[1].face == ESCP_FACE_SANS);
    EXPECT_EQ(g[1].x, 216);
    EXPECT_TRUE(g[2].draft && g[2].proportional);
}

// Underline runs under characters, spaces and relative moves (a justified
// gap), not across an absolute move; each stretch ends where it stops.
TEST(PrinterEscp, UnderlineFollowsTheHead) {
    auto pages = print(ESC + "-\x01" + "ab " + ESC + std::string("\\\x0a\x00", 3) + "c" + ESC + std::string("-\x00", 2) + "d" +
                       ESC + "-1" + "e" + ESC + std::string("$\x28\x00", 3) + "f\r\n");
    ASSERT_EQ(pages.size(), 1u);
    const auto& r = pages[0].rules;
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].x0, 0);
    EXPECT_EQ(r[0].x1, 4 * 216 + 120);
    EXPECT_EQ(r[1].x0, 5 * 216 + 120);
    EXPECT_EQ(r[1].x1, 6 * 216 + 120);
    EXPECT_EQ(r[2].x0, 40 * 36);
    EXPECT_EQ(r[2].x1, 40 * 36 + 216);
}

// Bit images: the dots of every density the drivers use, at their size.
TEST(PrinterEscp, BitImagesLayDotsAtTheirDensity) {
    struct Case {
        std::string stream;
        int pins;
        size_t dots;
        int32_t step, row, advance;
    } cases[] = {
        {ESC + std::string("*\x00\x02\x00\x81\x01", 6), 24, 3, 36, 36, 72},
        {ESC + std::string("*\x01\x02\x00\x81\x01", 6), 9, 3, 18, 30, 36},
        {ESC + std::string("*\x03\x02\x00\x81\x01", 6), 9, 3, 9, 30, 18},
        {ESC + std::string("K\x02\x00\x81\x01", 5), 9, 3, 36, 30, 72},
        {ESC + std::string("L\x02\x00\x81\x01", 5), 24, 3, 18, 36, 36},
        {ESC + std::string("*\x27\x02\x00\x80\x00\x01\x00\x00\x01", 10), 24, 3, 12, 12, 24},
        {ESC + std::string("*\x28\x01\x00\xff\xff\xff", 7), 24, 24, 6, 12, 6},
        {ESC + std::string("*\x21\x01\x00\x00\x00\x01", 7), 24, 1, 18, 12, 18},
        {ESC + std::string("^\x00\x01\x00\x00\x80", 7), 9, 1, 36, 30, 36},   // the ninth pin
    };
    for (const Case& c : cases) {
        EscpPrinter p(EscpSetup{c.pins}, nullptr);
        p.write((const uint8_t*)c.stream.data(), c.stream.size());
        EXPECT_EQ(p.page.dots.size(), c.dots) << c.stream.substr(1, 2);
        EXPECT_EQ(p.x, c.advance) << c.stream.substr(1, 2);
        ASSERT_FALSE(p.page.dots.empty());
        const EscpDot& first = p.page.dots.front();
        EXPECT_EQ(first.x, c.step / 2);
        int row = (first.y - c.row / 2) / c.row;
        EXPECT_EQ(first.y, row * c.row + c.row / 2) << c.stream.substr(1, 2);
        EXPECT_EQ(first.diameter, c.pins == 9 ? 30 : 17);
    }
}

TEST(PrinterEscp, PagesEndAtFormFeedsAndAtThePageLength) {
    EXPECT_EQ(print("a\x0c" "b\x0c").size(), 2u);
    EXPECT_EQ(print("a\x0c\x0c" "b").size(), 3u);   // a blank sheet between
    EXPECT_EQ(print("").size(), 0u);
    // ESC C 2: two lines a page; five lines fill three pages.
    EXPECT_EQ(print(ESC + "C\x02" + "1\n2\n3\n4\n5").size(), 3u);
    // ESC C 0 1: pages of one inch (six lines).
    EXPECT_EQ(print(ESC + std::string("C\x00\x01", 3) + std::string(13, '\n') + "x").size(), 3u);
    // Past the right edge the line goes on below.
    auto wide = print(std::string(100, 'x'));
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_GT(wide[0].glyphs.back().y, 0);
}

// Bad input: unknown commands are skipped by their lengths and counted, a
// command cut by the end of the stream is counted, text around them prints.
TEST(PrinterEscp, UnknownAndCutCommandsAreSkippedAndCounted) {
    struct Case {
        std::string stream;
        long unknown;
        std::string printed;
    } cases[] = {
        {"a" + ESC + "zb", 1, "ab"},                         // unknown letter: two bytes
        {"a" + ESC + std::string("(Z\x02\x00xyb", 7), 0, "ab"},   // extended: by its length
        {"a\x01\x02" "b", 2, "ab"},                          // stray controls
        {"a" + ESC + "*", 1, "a"},                           // cut
        {"a" + ESC + std::string("*\x00\x05\x00xy", 6), 1, "a"},   // image cut short
        {"a" + ESC + std::string("*\x09\x01\x00" "xb", 6), 1, "ab"},   // unknown density, one byte a column
        // Too many tab stops: the list ends after 32, the rest are stray bytes.
        {"a" + ESC + "D" + std::string(40, '\x05') + "b", 9, "ab"},
        {"a" + ESC + std::string("D\x08\x10\x00", 4) + "b", 0, "ab"},
    };
    for (const Case& c : cases) {
        long unknown = -1;
        EscpSetup setup;
        std::vector<EscpPage> pages;
        EscpPrinter p(setup, [&](const EscpPage& pg) {
            pages.push_back(pg);
            return true;
        });
        // Byte by byte, as the print output may hand them over.
        for (char ch : c.stream) p.write((const uint8_t*)&ch, 1);
        p.finish();
        unknown = p.unknown_commands;
        EXPECT_EQ(unknown, c.unknown) << c.stream;
        std::string printed;
        for (const auto& pg : pages)
            for (const auto& g : pg.glyphs) printed += char(g.code);
        EXPECT_EQ(printed, c.printed) << c.stream;
    }
}

TEST(PrinterEscp, ARefusedPageStopsThePrinter) {
    int pages = 0;
    EscpPrinter p(EscpSetup{}, [&](const EscpPage&) { return ++pages < 2; });
    std::string s = "a\x0c" "b\x0c" "c\x0c";
    EXPECT_FALSE(p.write((const uint8_t*)s.data(), s.size()));
    EXPECT_FALSE(p.finish());
    EXPECT_EQ(pages, 2);
}

TEST(PrinterRender, KindsAndPageNames) {
    EXPECT_EQ(printer_render_kind_of("out.PDF"), PRINTER_RENDER_PDF);
    EXPECT_EQ(printer_render_kind_of("a/b.ps"), PRINTER_RENDER_PS);
    EXPECT_EQ(printer_render_kind_of("x.png"), PRINTER_RENDER_PNG);
    EXPECT_EQ(printer_render_kind_of(".pdf"), -1);
    EXPECT_EQ(printer_render_kind_of("TEXT.PRN"), -1);
    EXPECT_EQ(printer_render_png_page("d/x.png", 3), "d/x-3.png");
    int32_t w, h;
    EXPECT_TRUE(printer_paper_parse("letter", &w, &h));
    EXPECT_EQ(w, 18360);
    EXPECT_TRUE(printer_paper_parse("100x150", &w, &h));
    EXPECT_EQ(w, 8504);
    EXPECT_FALSE(printer_paper_parse("huge", &w, &h));
    EXPECT_EQ(h, 25257);   // A4 kept
}

// Every kind of output from one stream: PDF text comes back in order, the
// pages are counted, PNG pages get their numbered names.
TEST(PrinterRender, WritesPdfPostScriptAndPngPages) {
    E2eDir dir;
    std::string stream = ESC + "@" + "Hello \xaf\xe0\xa8\xa2\xa5\xe2" + ESC + "-\x01" + " world" + ESC + std::string("-\x00", 2) +
                         "\r\n" + ESC + std::string("*\x27\x01\x00\xff\xff\xff", 7) + "\x0c" + "second\x0c";
    for (PrinterRenderKind kind : {PRINTER_RENDER_PDF, PRINTER_RENDER_PS, PRINTER_RENDER_PNG}) {
        PrinterRenderOptions o;
        o.kind = kind;
        o.path = dir.at(kind == PRINTER_RENDER_PDF ? "o.pdf" : kind == PRINTER_RENDER_PS ? "o.ps" : "o.png");
        o.png_dpi = 20;
        std::string error;
        PrinterRender* r = printer_render_open(o, &error);
        ASSERT_TRUE(r) << error;
        EXPECT_TRUE(printer_render_write(r, (const uint8_t*)stream.data(), stream.size()));
        PrinterRenderResult result;
        EXPECT_TRUE(printer_render_close(r, &result)) << result.error;
        EXPECT_EQ(result.pages, 2);
        EXPECT_EQ(result.unknown_commands, 0);
    }
    EXPECT_EQ(dir.read("o.ps").substr(0, 4), "%!PS");
    EXPECT_TRUE(dir.exists("o-1.png"));
    EXPECT_TRUE(dir.exists("o-2.png"));
    EXPECT_FALSE(dir.exists("o-3.png"));
    if (access("/usr/bin/pdftotext", X_OK) != 0) GTEST_SKIP() << "no pdftotext (poppler-utils)";
    std::string text = command_output("pdftotext " + dir.at("o.pdf") + " -");
    EXPECT_NE(text.find("Hello привет world"), std::string::npos) << text;
    EXPECT_NE(text.find("second"), std::string::npos) << text;
    EXPECT_EQ(command_output("pdfinfo " + dir.at("o.pdf") + " | sed -n 's/^Pages: *//p'"), "2\n");
}

// A rendering that cannot make its file says so; one abandoned leaves none.
TEST(PrinterRender, FailuresLeaveNoFile) {
    E2eDir dir;
    PrinterRenderOptions o;
    o.path = dir.at("no/such/dir/o.pdf");
    std::string error;
    EXPECT_EQ(printer_render_open(o, &error), nullptr);
    EXPECT_NE(error.find("o.pdf"), std::string::npos);
    o.path = dir.at("o.pdf");
    PrinterRender* r = printer_render_open(o, &error);
    ASSERT_TRUE(r);
    printer_render_write(r, (const uint8_t*)"abc\x0c", 4);
    printer_render_abandon(r);
    EXPECT_TRUE(command_output("ls -A " + dir.path).empty());
}

}  // namespace
