// The printer driver file: loading, the built-in driver when it is missing,
// damaged files ending the program, and the parameter escapes of sequences.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_util.h"
#include "base/printer_driver.h"
#include "printing/driver_file.h"
#include "printing_test_util.h"

namespace {

// Puts a one-byte count before the body, the form sequence_send takes: "JS" becomes 02 4A 53. The
// count is a single byte, so a body may be at most 255 bytes long.
std::string seq(const std::string& bytes) { return std::string(1, char(bytes.size())) + bytes; }

TEST(PrintingDriverFile, GoodFileReplacesTheBuiltInDriver) {
    PrintCapture capture;
    E2eDir dir;
    DriverFileMaker maker;
    maker.init = {"\x1b@", "\x1bx\x01"};
    maker.job_start = "JS";
    // The literal is split before B because B is a hex digit and would otherwise be read as part
    // of \x02. The escape asks for the parameter as two binary bytes.
    maker.hmove = std::string("\x1b\\\xff\x02" "B", 5);
    // One width for each code from 32 to 255, hence 224 entries and an index of code minus 32. A
    // is given 12 among sevens so that a table shifted by one entry would show.
    maker.widths.assign(224, 7);
    maker.widths['A' - 32] = 12;
    dir.write("D.SKR", maker.bytes());
    ASSERT_EQ(printer_driver_load(dir.at("D.SKR").c_str()), 1);
    const PrinterDriver& d = printer_driver;
    EXPECT_EQ(printer_driver_loaded, 1);
    EXPECT_EQ(d.horizontal_dpi, 100);
    EXPECT_EQ(d.vertical_move_max, 50);
    ASSERT_EQ(d.font_count, 1);
    EXPECT_STREQ(d.fonts[0].name, "F");
    EXPECT_EQ(d.fonts[0].file_name, nullptr);
    ASSERT_NE(d.fonts[0].width_table, nullptr);
    EXPECT_EQ(d.fonts[0].width_table['A' - 32], 12);
    EXPECT_EQ(d.fonts[0].select, nullptr);       // absent sequences stay absent
    EXPECT_EQ(d.underline_on, nullptr);
    ASSERT_EQ(d.init_count, 2);
    // Four bytes are compared because the loaded sequence still begins with its count: 03, then
    // the three bytes of the body.
    EXPECT_EQ(std::string((const char*)d.init_sequences[1], 4), seq("\x1bx\x01"));
    EXPECT_EQ(std::string((const char*)d.job_start, 3), seq("JS"));
    ASSERT_EQ(d.font_set_count, 1);
    EXPECT_STREQ(d.font_sets[0].name, "S");
    EXPECT_EQ(d.bitmap_count, 0);
    // Absent sequences send nothing.
    sequence_send(d.page_start, 5);
    sequence_send(d.underline_off, 5);
    EXPECT_EQ(capture.bytes(), "");
}

TEST(PrintingDriverFile, MissingFileKeepsTheBuiltInDriver) {
    PrintCapture capture;
    // A file that cannot be found gives 0, not an end of the program. The values below differ from
    // those of the test above (240 against 100, DEFAULT against F), so a driver left over from it
    // would be noticed.
    EXPECT_EQ(printer_driver_load("/nonexistent-dir/PRINTER.SKR"), 0);
    EXPECT_EQ(printer_driver.horizontal_dpi, 240);
    EXPECT_EQ(printer_driver.vertical_dpi, 4);
    ASSERT_EQ(printer_driver.font_count, 1);
    EXPECT_STREQ(printer_driver.fonts[0].name, "DEFAULT");
}

TEST(PrintingDriverFile, BuiltDriversLoad) {
    PrintCapture capture;
    for (const char* name : {"PRINTER.SKR", "PLAIN.SKR"}) {
        std::string path = std::string(SKR_DATA_BUILD_DIR) + "/" + name;
        EXPECT_EQ(printer_driver_load(path.c_str()), 1) << name;
    }
}

// Parameter escapes: 0xFF, width, letter.
TEST(PrintingDriverFile, SequenceParameterEscapes) {
    // The body has no count byte; seq adds it. D sends decimal digits, zero-padded or cut to the
    // last ones, so 12345 in width 3 gives 345. M sends hex digits as 0x40 plus the digit, high
    // one first: 0x1A gives 41 4A. B sends binary, low byte first: 300 is 0x12C, so 2C 01. Z sends
    // width times parameter zeros, here 2 * 3.
    struct Case {
        std::string body;
        int32_t parameter;
        std::string sent;
    } cases[] = {
        {"\xff\x03" "D", 7, "007"},
        {"\xff\x03" "D", 12345, "345"},
        {"\xff\xff" "D", 12345, "12345"},
        {"\xff\x02" "M", 0x1A, "\x41\x4A"},
        {"\xff\xff" "M", 0x1A, "\x4A"},
        {std::string("\xff\x02" "Z", 3), 3, std::string(6, '\0')},
        {"\xff\x02" "B", 300, "\x2C\x01"},
        {"\xff\x01" "B", 300, "\x2C"},
        {"a\xff\x01" "Xb", 9, "ab"},                       // an unknown letter sends nothing
        {"\x1bJ\xff\x01" "B", 30, "\x1bJ\x1e"},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so bytes() is compared with the output of that case alone.
        PrintCapture capture;
        std::string s = seq(c.body);
        sequence_send((uint8_t*)s.data(), c.parameter);
        EXPECT_EQ(capture.bytes(), c.sent) << "parameter " << c.parameter;
    }
}

// A damaged driver file ends the real program with its message and exit 1.
TEST(PrintingDriverFile, DamagedFileEndsTheProgram) {
    struct Case {
        const char* what;
        DriverFileMaker maker;
        const char* message;
    };
    // The size must match the entries filled in below. An entry left unset would keep a null
    // message, which find() cannot take.
    std::vector<Case> cases(6);
    cases[0] = {"magic", {}, "Bad structure of printer driver file"};
    cases[0].maker.magic = 2107;
    cases[1] = {"end mark", {}, "Bad driver structure"};
    cases[1].maker.end_mark = 2110;
    cases[2] = {"ends early", {}, "Bad driver structure"};
    cases[2].maker.cut_at = 150;
    cases[3] = {"translation", {}, "TRANSLATION not yet implemented"};
    cases[3].maker.font_translation = 1;
    cases[4] = {"assignment", {}, "ASSIGNMENT INIT/LOAD/TERM not yet implemented"};
    cases[4].maker.assignment_byte = 1;
    cases[5] = {"sequence over 255 bytes", {}, "Bad driver structure"};
    // 300 is more than a one-byte count can hold; the load must refuse it, not shorten it.
    cases[5].maker.job_start = std::string(300, 'x');
    for (const Case& c : cases) {
        E2eOptions o;
        o.files = {{"PRINTER.SKR", c.maker.bytes()}};
        o.keys = "abc";
        E2eRun r = e2e_run(o);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << ": " << r.out;
        EXPECT_FALSE(r.has_file("TEXT.PRN"));
    }
}

// A driver that does not fit in memory ends the program too: a font table
// for 65535 fonts, or 8000 long initialisation sequences in 1 MB.
TEST(PrintingDriverFile, DriverThatDoesNotFitEndsTheProgram) {
    DriverFileMaker fonts;
    std::string many_fonts = fonts.bytes();
    // Both bytes of the font count become 0xFF, which makes 65535 in either byte order. The rest
    // of the file stays small, so the expected memory message means the table is asked for before
    // the fonts are found to be lacking.
    many_fonts[2] = many_fonts[3] = '\xff';
    DriverFileMaker sequences;
    // 255 is the longest body allowed, so the structure holds and memory gives out: 8000 * 255 is
    // about 2 million bytes, against 1 MB.
    sequences.init.assign(8000, std::string(255, 'x'));
    struct Case {
        std::string file;
        const char* message;
    } cases[] = {
        {many_fonts, "No memory for printer driver"},
        {sequences.bytes(), "No memory for ESC sequence"},
    };
    for (const Case& c : cases) {
        E2eOptions o;
        o.files = {{"PRINTER.SKR", c.file}};
        o.args = {"--memory=1M"};
        o.keys = "abc";
        E2eRun r = e2e_run(o);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.message << ": " << r.out;
    }
}

TEST(PrintingDriverFile, MissingFileIsAnnouncedAtStartUp) {
    E2eOptions o;
    o.data_dir = "none";
    o.env = {{"PATH", "/nonexistent"}};
    o.keys = "";
    E2eRun r = e2e_run(o);
    // Unlike a damaged file, a missing one is not fatal, so the exit status is 0.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.screen.contains("Нажмите любую клавишу")) << r.screen.text();
    // Only the start of the row is compared, since padding may follow. The first copy of the text
    // just supplies the length in bytes, so both copies must be changed together.
    EXPECT_EQ(r.screen.row(0).substr(0, std::string("Не могу найти файл дрйвера принтера. Использую простейший драйвер").size()),
              "Не могу найти файл дрйвера принтера. Использую простейший драйвер");
}

}  // namespace
