// The bytes of printed pages: composition, head moves, paper feed, print
// command lines and graphics passes, each compared with the byte stream the
// printer must receive.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "e2e_util.h"
#include "platform/pc.h"
#include "printing/compose.h"
#include "base/printer_driver.h"
#include "printing/driver_file.h"
#include "printing/print_menu.h"
#include "printing/print_output.h"
#include "printing/printer_fonts.h"
#include "base/print_units.h"
#include "printing_test_util.h"
#include "text/text_store.h"

namespace {

const std::string ESC = "\x1b";
const std::string ESCP_INIT_BYTES = ESC + "@" + ESC + "x\x01" + ESC + std::string("k\x00", 2) + ESC + "P";

// Prints stored lines as one job on continuous paper (no page prompt).
std::string print_job(const std::vector<std::string>& lines, int left_mm = 20, double spacing = 16.8) {
    EXPECT_EQ(print_job_start(int16_t(left_mm), spacing, 0, 60, 0), 1);
    for (const std::string& l : lines) EXPECT_EQ(print_line(0, l.c_str(), 0), 1);
    print_job_end();
    return "";
}

void load_escp() {
    std::string path = std::string(SKR_DATA_BUILD_DIR) + "/PRINTER.SKR";
    ASSERT_EQ(printer_driver_load(path.c_str()), 1);
    print_select(0, 0);
}

TEST(PrintingPage, BuiltInDriverPrintsLinesWithLineFeeds) {
    PrintCapture capture;
    print_select(0, 0);
    print_job({"ab", "cd"});
    // Left field 20 mm + 1: 198 dots, 8 characters of 24 dots = 8 blanks;
    // the line spacing (0 dots at 4 per inch) is at least 1: one line feed.
    EXPECT_EQ(capture.bytes(), "\r        ab\n        cd\n");
}

TEST(PrintingPage, EscpDriverStreamWithUnderlineAndBold) {
    PrintCapture capture;
    load_escp();
    // "Ab" with b underlined; "x" in bold (font 2).
    std::string line1 = "A\xff_b";
    std::string line2 = "\xff" "2x";
    print_job({line1, line2});
    std::string want = ESC + "@" + ESC + "x\x01" + ESC + std::string("k\x00", 2) + ESC + "P"   // initialisation
                       + "\r" + "        A" + ESC + "-\x01" + "b" + ESC + std::string("-\x00", 2)
                       + "\r" + ESC + "J\x1e"            // 180 x 16.8 / 100 = 30 dots
                       + "        " + ESC + "P" + ESC + "5" + ESC + "E" + "x"
                       + "\r" + ESC + "J\x1e" + "\r\x0c";  // pending feed, job end
    EXPECT_EQ(capture.bytes(), want);
}

TEST(PrintingPage, SecondJobSendsNoInitialisation) {
    PrintCapture capture;
    load_escp();
    print_job({"a"});
    capture.clear();
    print_job({"a"});
    EXPECT_EQ(capture.bytes(), "\r        a\r" + ESC + "J\x1e" + "\r\x0c");
}

TEST(PrintingPage, JustifiedLineSpreadsTheSpareDotsOverItsGaps) {
    PrintCapture capture;
    load_escp();
    compose_reset();
    compose_state.space_width = 18;
    print_job_state.left_offset = 0;
    print_job_state.line_spacing = 30;
    print_job_state.print_width = 3 * 18 + 7;   // 7 dots to spare over two gaps
    ASSERT_EQ(compose_and_print(0, "a  b c", 1), 1);
    // Gaps of 4 and 3 dots, below a space: head moves ESC \ n 0.
    EXPECT_EQ(capture.bytes(), "\ra" + ESC + "\\\x04" + std::string(1, '\0') + "b" + ESC + "\\\x03" +
                                   std::string(1, '\0') + "c");
    EXPECT_EQ(compose_state.pending_feed, 30);
}

TEST(PrintingPage, HeadMoveWithoutMoveSequenceDropsTheRest) {
    PrintCapture capture;
    compose_state.space_width = 24;
    head_move(50);
    EXPECT_EQ(capture.bytes(), "  ");
}

TEST(PrintingPage, LinesStartingWithAFontChangeArePrinted) {
    PrintCapture capture;
    print_select(0, 0);
    print_job({"\xff" "1x", "\xff_y"});
    EXPECT_EQ(capture.bytes(), "\r        x\n        y\n");
}

TEST(PrintingPage, CommandAndPageBreakLines) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::string sent;
    } cases[] = {
        // not printed; H and unknown letters do nothing
        {"comment", {"\xffHheader", "a"}, "\r        a\n"},
        // two intervals: 4 x 33.6 / 100 = 1 dot; then back to the remembered 0 -> 1
        {"spacing", {"\xffi2", "a", "\xffi0", "b"}, "\r        a\n        b\n"},
        // a form feed line: the form feed, no text; the next page begins at
        // its top, as the first did
        {"form feed", {"a", "\x0c", "b"}, "\r        a\x0c\r        b\n"},
        {"box mode", {"\xffL+", "a"}, "\r        a\n"},
    };
    for (const Case& c : cases) {
        PrintCapture capture;
        print_select(0, 0);
        print_job(c.lines);
        EXPECT_EQ(capture.bytes(), c.sent) << c.what;
    }
}

// Separate sheets: a page prompt before the first page and after every form
// feed; SPACE skips the page, whose text is then not sent.
TEST(PrintingPage, SpaceAtThePagePromptSkipsThePage) {
    PrintCapture capture;
    print_select(0, 0);
    ASSERT_TRUE(pc_keys_script(" {ENTER}"));
    ASSERT_EQ(print_job_start(20, 16.8, 0, 60, 1), 1);
    for (const char* l : {"a", "\x0c", "b"}) EXPECT_EQ(print_line(0, l, 0), 1);
    print_job_end();
    pc_keys_script(nullptr);
    EXPECT_EQ(capture.bytes(), "\x0c\r        b\n");
}

TEST(PrintingPage, SpacingCommandSetsLineSpacingInDots) {
    PrintCapture capture;
    load_escp();
    ASSERT_EQ(print_job_start(20, 16.8, 0, 60, 0), 1);
    EXPECT_EQ(print_job_state.line_spacing, 30);
    print_line(0, "\xffI2", 0);
    EXPECT_EQ(print_job_state.line_spacing, 60);   // 180 x 33.6 / 100
    print_line(0, "\xffi1", 0);
    EXPECT_EQ(print_job_state.line_spacing, 30);
    print_line(0, "\xffi0", 0);        // back to the remembered two intervals
    EXPECT_EQ(print_job_state.line_spacing, 60);
    print_line(0, "\xffi1e9", 0);      // beyond the 16-bit feed: the largest feed
    EXPECT_EQ(print_job_state.line_spacing, 32767);
    print_line(0, "\xffinan", 0);      // no number: the remembered spacing
    EXPECT_EQ(print_job_state.line_spacing, 60);
    EXPECT_EQ(capture.bytes().find("I2"), std::string::npos);
}

TEST(PrintingPage, BoxLineRepeatFillsTheLineSpacingWithStrokes) {
    PrintCapture capture;
    // A driver of one pass with advance 10, line spacing 30 dots.
    printer_driver.vertical_dpi = 180;
    printer_driver.vertical_move_max = 255;
    printer_driver.passes[0].advance = 10;
    print_select(0, 0);
    compose_reset();
    compose_state.space_width = 24;
    print_job_state.left_offset = 0;
    print_job_state.line_spacing = 30;
    compose_state.box_repeat_mode = 1;
    ASSERT_EQ(compose_and_print(0, "a\xc2" "b", 0), 1);   // a ┬ b
    // the line, then twice "│" under the ┬ only, each a line feed apart
    EXPECT_EQ(capture.bytes(), "\ra\xc2" "b\n" " \xb3\n" " \xb3");
    EXPECT_EQ(compose_state.pending_feed, 10);
}

// The box-line command holds for the rest of its job only.
TEST(PrintingPage, BoxLineModeEndsWithTheJob) {
    PrintCapture capture;
    print_select(0, 0);
    printer_driver.vertical_dpi = 100;   // 16.8 hundredths: 16 dots
    printer_driver.vertical_move_max = 50;
    printer_driver.passes[0].advance = 10;
    print_job({"\xffL+", "\xb3"});
    // the stroke, then once more in the 6 dots left of the line spacing
    EXPECT_EQ(capture.bytes(), "\r        \xb3\n        \xb3\n");
    capture.clear();
    print_job({"\xb3"});
    EXPECT_EQ(capture.bytes(), "\r        \xb3\n");
    printer_driver_use_builtin();
}

// The feed of a long run of empty lines is not lost when it passes what
// 16 bits can count: 800 lines of 45 dots feed 36000 dots in all.
TEST(PrintingPage, LongRunsOfEmptyLinesFeedInFull) {
    PrintCapture capture;
    load_escp();
    ASSERT_EQ(print_job_start(20, 25.2, 0, 60, 0), 1);
    for (int i = 0; i < 800; i++) ASSERT_EQ(print_line(0, "", 0), 1);
    print_job_end();
    std::string b = capture.bytes();
    long fed = 0;
    for (size_t at = b.find(ESC + "J"); at != std::string::npos; at = b.find(ESC + "J", at + 3))
        fed += uint8_t(b[at + 2]);
    EXPECT_EQ(fed, 800 * 45);
}

// A picture file: 32 bytes of header, then 200 rows of 80 bytes.
std::string picture_file() {
    std::string f(32, 'h');
    for (int row = 0; row < 200; row++) f += std::string(80, char(row));
    return f;
}

// The fixed raster sequences of a picture, each row sent twice.
std::string picture_bytes(int32_t left, int32_t resolution) {
    std::string want = "\r" + ESC + "&f0S" + "\r" + ESC + "*p+" + std::to_string(left) + "X" + ESC + "*t" +
                       std::to_string(resolution) + "R" + ESC + "*r1A";
    for (int row = 0; row < 200; row++)
        for (int twice = 0; twice < 2; twice++) want += ESC + "*b80W" + std::string(80, char(row));
    return want + ESC + "*rB" + ESC + "&f1S";
}

TEST(PrintingPage, PicturePrintsEveryRowTwice) {
    PrintCapture capture;
    E2eDir dir;
    dir.write("P.PIC", picture_file());
    picture_print(100, 75, dir.at("P.PIC").c_str());
    EXPECT_EQ(capture.bytes(), picture_bytes(100, 75));
    capture.clear();
    picture_print(100, 75, dir.at("NONE.PIC").c_str());   // no file: only the feed
    EXPECT_EQ(capture.bytes(), "\r");
}

// The picture command: the resolution from the third character, the file
// name from the sixth when the third is '7', else from the seventh; the
// picture goes at the job's left offset (192 dots with the built-in driver).
TEST(PrintingPage, PictureCommandLine) {
    E2eDir dir;
    dir.write("P.PIC", picture_file());
    struct Case {
        std::string line;
        int32_t resolution;
    } cases[] = {
        {"\xff" "f75 " + dir.at("P.PIC"), 75},
        {"\xff" "f150 " + dir.at("P.PIC"), 150},
        {"\xff\xe0" "300 " + dir.at("P.PIC"), 300},   // the Russian letter
    };
    for (const Case& c : cases) {
        PrintCapture capture;
        print_select(0, 0);
        ASSERT_EQ(print_job_start(20, 16.8, 0, 60, 0), 1);
        capture.clear();
        EXPECT_EQ(print_line(0, c.line.c_str(), 0), 1);
        EXPECT_EQ(capture.bytes(), picture_bytes(192, c.resolution)) << c.line;
    }
}

// The font assignment command gives a font number another printer font of
// the current set by its name; an unknown name or a bad digit changes nothing.
TEST(PrintingPage, FontAssignmentCommandLine) {
    PrintCapture capture;
    load_escp();
    print_job({"\xff" "U0NOSUCH", "\xff" "U9ELITE", "a", "\xff" "U0ELITE", "a"});
    // The second "a" selects ELITE (ESC M ESC 5 ESC F) and moves over the
    // left offset with ROMAN's 18-dot spaces first.
    std::string want = ESCP_INIT_BYTES + "\r        a" + "\r" + ESC + "J\x1e" + "        " + ESC + "M" + ESC + "5" +
                       ESC + "F" + "a" + "\r" + ESC + "J\x1e" + "\r\x0c";
    EXPECT_EQ(capture.bytes(), want);
    EXPECT_EQ(font_default_width(0), 15);
    load_escp();   // the set as the driver file has it
}

// A key typed while printing asks what to do: ESC stops the job, SPACE
// skips the rest of the page, ENTER goes on.
TEST(PrintingPage, KeyDuringPrintingAsks) {
    struct Case {
        const char* answer;
        int result;
        std::string sent;
    } cases[] = {
        {"{ESC}", 0, ""},
        {" ", 1, ""},
        {"{ENTER}", 1, "\r        a"},
    };
    for (const Case& c : cases) {
        PrintCapture capture;
        print_select(0, 0);
        ASSERT_EQ(print_job_start(20, 16.8, 0, 60, 0), 1);
        ASSERT_TRUE(pc_keys_script(c.answer));
        Keystroke k;
        k.scan = 30;
        k.ch = 'x';
        bios_key_push(k);
        EXPECT_EQ(print_line(0, "a", 0), c.result) << c.answer;
        pc_keys_script(nullptr);
        EXPECT_EQ(capture.bytes(), c.sent) << c.answer;
    }
}

// On continuous paper a skipped page ends at the next form feed line, which
// then prompts although the paper is continuous.
TEST(PrintingPage, SkippedPageOnContinuousPaperPromptsAtTheFormFeed) {
    PrintCapture capture;
    print_select(0, 0);
    ASSERT_EQ(print_job_start(20, 16.8, 0, 60, 0), 1);   // no prompt
    ASSERT_TRUE(pc_keys_script(" {ENTER}"));
    Keystroke k;
    k.scan = 30;
    k.ch = 'x';
    bios_key_push(k);
    EXPECT_EQ(print_line(0, "a", 0), 1);   // SPACE: the rest of the page goes
    EXPECT_EQ(print_line(0, "c", 0), 1);
    EXPECT_EQ(print_line(0, "\x0c", 0), 1);   // the page prompt: ENTER
    EXPECT_EQ(print_line(0, "b", 0), 1);
    print_job_end();
    pc_keys_script(nullptr);
    EXPECT_EQ(capture.bytes(), "\x0c\r        b\n");
}

// A pass that the quality leaves out still advances the paper.
TEST(PrintingPage, PassAboveTheQualityStillAdvances) {
    PrintCapture capture;
    printer_driver.vertical_dpi = 100;
    printer_driver.vertical_move_max = 1;   // a line feed a dot
    printer_driver.passes[0].advance = 3;
    printer_driver.passes[0].min_quality = 2;
    print_select(1, 0);
    compose_reset();
    print_job_state.left_offset = 0;
    print_job_state.line_spacing = 10;
    ASSERT_EQ(compose_and_print(0, "a", 0), 1);
    EXPECT_EQ(capture.bytes(), "");
    EXPECT_EQ(compose_state.pending_feed, 10);
    print_select(2, 0);
    ASSERT_EQ(compose_and_print(0, "b", 0), 1);
    EXPECT_EQ(capture.bytes(), std::string(10, '\n') + "b");
    EXPECT_EQ(compose_state.pending_feed, 10);
    printer_driver_use_builtin();
}

// A driver with one graphics font "G" (2 columns of 2 bytes, codes 65..66)
// in a font file of this test, graphics blocks of at most 5 bytes framed by
// "<" n and ">".
struct GraphicsDriver {
    E2eDir dir;
    PrinterFont fonts[2];
    FontSet set;
    PassRecord pass;
    uint8_t prefix[4] = {3, '<', 0xFF, 0x01};
    uint8_t prefix_full[5] = {4, '<', 0xFF, 0x01, 'B'};
    uint8_t suffix[2] = {1, '>'};
    std::string file;
    char gname[2] = "G", rname[2] = "R";

    GraphicsDriver() {
        std::string f;
        auto put16 = [&](unsigned v) { f += char(v & 0xFF); f += char(v >> 8); };
        put16(2101); put16(2); put16(16); put16(2); put16(65);
        f += std::string(4, '\0');
        f += "xx";                                   // one byte per character
        f += std::string("\x81\x01\x82\x02" "\x83\x03\x84\x04", 8);   // bitmap 1: A, B
        dir.write("G.PFN", f);
        file = dir.at("G.PFN");
        PrinterDriver& d = printer_driver;
        fonts[0].name = gname;
        fonts[0].file_name = file.data();
        fonts[0].first_code = 65;
        fonts[0].last_code = 66;
        fonts[0].default_width = 2;
        fonts[0].space_width = 0;
        fonts[1].name = rname;
        fonts[1].default_width = 2;
        fonts[1].space_width = 2;
        set.font_of[0] = 0;
        set.font_of[1] = 1;
        set.name = gname;
        pass.advance = 0;
        pass.bitmap = 1;
        d.fonts = fonts;
        d.font_count = 2;
        d.font_sets = &set;
        d.font_set_count = 1;
        d.passes = &pass;
        d.pass_count = 1;
        d.bitmap_count = 1;
        d.graphics_columns = 2;
        d.graphics_rows = 16;
        d.column_bytes = 2;
        d.graphics_block_max = 5;
        d.graphics_prefix = prefix_full;
        d.graphics_suffix = suffix;
        d.underline_pass = 1;
        d.underline_row = 16;     // the last bit of the second byte
        print_select(0, 0);
        compose_reset();
        print_job_state.left_offset = 1;
        print_job_state.line_spacing = 1;
    }
    ~GraphicsDriver() { font_unload(&fonts[0]); }
};

TEST(PrintingGraphics, GraphicsPassSendsColumnsInBlocks) {
    PrintCapture capture;
    GraphicsDriver g;
    // "A", an underlined blank in the resident font, "B".
    ASSERT_EQ(compose_and_print(0, "A\xff" "1\xff_ \xff" "0\xff.B", 0), 1);
    // left 1 column: 00 00; A: 81 01 82 02; blank of width 2 underlined: 00 01 00 01;
    // B: 83 03 84 04 -> 14 bytes in blocks of 5, 5, 4.
    std::string raster("\0\0\x81\x01\x82\x02\0\x01\0\x01\x83\x03\x84\x04", 14);
    std::string want = "\r<\x05" + raster.substr(0, 5) + "><\x05" + raster.substr(5, 5) + "><\x04" +
                       raster.substr(10) + ">";
    EXPECT_EQ(capture.bytes(), want);
}

TEST(PrintingGraphics, BadFontFileIsRefused) {
    PrintCapture capture;
    GraphicsDriver g;
    g.fonts[0].last_code = 67;   // three codes: the file holds two
    ASSERT_TRUE(pc_keys_script("{ENTER}{ENTER}"));   // the notice and the diagnostic line wait
    EXPECT_EQ(font_load(&g.fonts[0]), 0);
    pc_keys_script(nullptr);
    EXPECT_EQ(g.fonts[0].bitmaps, nullptr);
}

TEST(PrintingGraphics, RasterCharAddsWidthTimesColumnBytes) {
    PrintCapture capture;
    GraphicsDriver g;
    printer_driver.column_bytes = 3;
    printer_driver.graphics_columns = 12;
    // A font with 12-column cells of 3 bytes, loaded by hand.
    static uint8_t bitmap[2 * 12 * 3];
    static uint8_t* table[1] = {bitmap};
    g.fonts[0].bitmaps = table;
    compose_line.length = 1;
    compose_line.chars[0] = 'A';
    compose_line.font[0] = 0;
    compose_line.width[0] = 12;
    raster_state.fill = 0;
    ASSERT_EQ(raster_char(0, 1, 0), 1);
    EXPECT_EQ(raster_state.fill, 36);
    raster_state.fill = 0;
    g.fonts[0].bitmaps = nullptr;
}

}  // namespace
