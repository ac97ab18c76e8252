// Printing as a user does it: F10, Text, Print, the print menu and the page
// prompt, in headless runs of the real program; the printout is compared
// byte for byte.
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "e2e_util.h"
#include "printing_test_util.h"

namespace {

const std::string ESC = "\x1b";
// F10, Text, its last item Print.
const std::string OPEN_PRINT = "{F10}т{END}{ENTER}";
// The destination item (before Preview, the last) to FILE, then Start, the file
// name as offered, ENTER at the page prompt.
const std::string TO_FILE = "{END}{LEFT}{ENTER}{HOME}{ENTER}{ENTER}{ENTER}";
const std::string ESCP_INIT = ESC + "@" + ESC + "x\x01" + ESC + std::string("k\x00", 2) + ESC + "P";

E2eRun print_run(const std::string& keys, E2eOptions o = {}) {
    o.keys = keys;
    o.files.push_back({"T.TXT", "Hello\r\n"});
    o.args = {"T.TXT"};
    E2eRun r = e2e_run(o);
    EXPECT_EQ(r.status, 0) << r.err;
    return r;
}

TEST(PrintingE2e, PrintToFileThroughTheDotMatrixDriver) {
    E2eRun r = print_run(OPEN_PRINT + TO_FILE);
    // Left field 20 mm: 8 blanks of 18 dots; line spacing 1.5 intervals =
    // 25.2 hundredths of an inch = 45 dots at 180 per inch.
    EXPECT_EQ(r.file("TEXT.PRN"), ESCP_INIT + "\r        Hello" + "\r" + ESC + "J\x2d" + "\r\x0c");
}

TEST(PrintingE2e, MenuShowsTheSettingsAndKeepsTheLeftFieldInRange) {
    // Quality 10 is lowered to the driver's 0 levels at start-up.
    E2eRun menu = print_run(OPEN_PRINT);
    EXPECT_EQ(menu.screen.row(1).substr(0, std::string("Начать Гарнитура:PICA Качество:0 ЛевоеПоле:20 ЛИСТЫ ПРИНТЕР ").size()),
              "Начать Гарнитура:PICA Качество:0 ЛевоеПоле:20 ЛИСТЫ ПРИНТЕР ");
    // The font set cycles; a left field of 150 is shown and used as 100.
    E2eRun changed = print_run(OPEN_PRINT + "{RIGHT}{ENTER}{RIGHT}{RIGHT}{ENTER}150{ENTER}{RIGHT}{ENTER}{RIGHT}{ENTER}");
    EXPECT_TRUE(changed.screen.contains("Начать Гарнитура:ELITE Качество:0 ЛевоеПоле:100 ЛЕНТА ФАЙЛ "))
        << changed.screen.text();
}

TEST(PrintingE2e, PrintToFileThroughTheBuiltInDriver) {
    E2eOptions o;
    o.data_dir = "none";
    o.env = {{"PATH", "/nonexistent"}};
    // ENTER first: the notice that the driver file is missing.
    E2eRun r = print_run("{ENTER}" + OPEN_PRINT + TO_FILE, o);
    EXPECT_EQ(r.file("TEXT.PRN"), "\r        Hello\n");
}

TEST(PrintingE2e, PrinterIsTheDeviceOfTheSetting) {
    E2eOptions o;
    o.env = {{"SKRIBAN_PRINTER", "LPT1.OUT"}};
    E2eRun r = print_run(OPEN_PRINT + "{ENTER}{ENTER}", o);   // Start, page prompt
    EXPECT_EQ(r.file("LPT1.OUT"), ESCP_INIT + "\r        Hello" + "\r" + ESC + "J\x2d" + "\r\x0c");
    EXPECT_FALSE(r.has_file("TEXT.PRN"));
    // Printing to a file never touches the printer.
    E2eRun to_file = print_run(OPEN_PRINT + TO_FILE, o);
    EXPECT_TRUE(to_file.has_file("TEXT.PRN"));
    EXPECT_FALSE(to_file.has_file("LPT1.OUT"));
}

TEST(PrintingE2e, EscAtTheFirstPagePromptPrintsNoText) {
    E2eRun r = print_run(OPEN_PRINT + "{END}{LEFT}{ENTER}{HOME}{ENTER}{ENTER}{ESC}");
    EXPECT_EQ(r.file("TEXT.PRN"), ESCP_INIT);
}

TEST(PrintingE2e, NoPrinterAttachedIsNotReady) {
    E2eRun asked = print_run(OPEN_PRINT + "{ENTER}");
    EXPECT_EQ(asked.screen.row(0).substr(0, std::string("Принтер не готов к печати. ESC - прекратить печать, ENTER - продолжить").size()),
              "Принтер не готов к печати. ESC - прекратить печать, ENTER - продолжить");
    E2eRun r = print_run(OPEN_PRINT + "{ENTER}{ESC}1");
    EXPECT_FALSE(r.has_file("TEXT.PRN"));
    EXPECT_EQ(r.screen.cells(3, 1, 6), "1Hello");   // back in the editor
}

// The quality starts at the top level of a driver with quality levels, so
// that a pass reserved for the better levels prints by default; the menu
// item cycles it 1..levels.
TEST(PrintingE2e, QualityStartsAtTheDriversTopLevel) {
    DriverFileMaker maker;
    maker.quality_levels = 3;
    maker.pass_min_quality = 1;
    E2eOptions o;
    o.files = {{"PRINTER.SKR", maker.bytes()}};
    E2eRun menu = print_run(OPEN_PRINT, o);
    EXPECT_EQ(menu.screen.row(1).substr(0, std::string("Начать Гарнитура:S Качество:3 ").size()),
              "Начать Гарнитура:S Качество:3 ");
    // Left field 21 mm: 82 dots, 8 characters of 10; 1.5 intervals = 25
    // dots of 100 per inch, one line feed of at most 50.
    E2eRun r = print_run(OPEN_PRINT + TO_FILE, o);
    EXPECT_EQ(r.file("TEXT.PRN"), "\r        Hello\n");
    E2eRun cycled = print_run(OPEN_PRINT + "{RIGHT}{RIGHT}{ENTER}", o);
    EXPECT_TRUE(cycled.screen.contains("Начать Гарнитура:S Качество:1 ")) << cycled.screen.text();
}

// Separate sheets: a page prompt before the first page and after the hard
// page break ('.' and a form feed); SPACE skips the first page, whose lines
// are not sent, ENTER prints the second.
TEST(PrintingE2e, SheetsPromptAtEveryPageAndSpaceSkipsOne) {
    E2eOptions o;
    o.files = {{"T.TXT", "one\r\n.\x0c\r\n- 2 -\r\ntwo\r\n"}};
    o.args = {"T.TXT"};
    o.keys = OPEN_PRINT + "{END}{LEFT}{ENTER}{HOME}{ENTER}{ENTER} {ENTER}";
    E2eRun r = e2e_run(o);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string feed = "\r" + ESC + "J\x2d";
    EXPECT_EQ(r.file("TEXT.PRN"), ESCP_INIT + "\r\x0c" + "\r        - 2 -" + feed + "        two" + feed + "\r\x0c");
}

// A printer that fails while printing: the error prompt at the first byte
// (of the initialisation); ESC drops the output until the page prompt, and
// ESC at the next error drops the rest: the job ends normally.
TEST(PrintingE2e, PrinterErrorDuringTheJobAsks) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full to fail the writes";
    E2eOptions o;
    o.env = {{"SKRIBAN_PRINTER", "/dev/full"}};
    E2eRun asked = print_run(OPEN_PRINT + "{ENTER}", o);   // Start
    EXPECT_EQ(asked.screen.row(0).substr(0, std::string("Ошибка на печатающем устройстве. ESC - прекратить печать, ENTER - продолжить").size()),
              "Ошибка на печатающем устройстве. ESC - прекратить печать, ENTER - продолжить");
    E2eRun r = print_run(OPEN_PRINT + "{ENTER}{ESC}{ENTER}{ESC}1", o);
    EXPECT_EQ(r.screen.cells(3, 1, 6), "1Hello");   // back in the editor
}

// A driver whose one font is a graphics font "G" (codes 65..66, cells of
// 2 columns of 1 byte) in G.PFN; the one pass draws bitmap 1, in blocks of
// at most 50 bytes framed by "<" n ":" and ">"; the underline dot is row 8.
DriverFileMaker graphics_driver() {
    DriverFileMaker m;
    m.font_name = "G";
    m.font_file = "G.PFN";
    m.first_code = 65;
    m.last_code = 66;
    m.font_width = 2;
    m.space_width = 0;
    m.graphics_rows = 8;
    m.graphics_columns = 2;
    m.column_bytes = 1;
    m.pass_bitmap = 1;
    m.underline_row = 8;
    m.graphics_block_max = 50;
    m.graphics_prefix = std::string("<\xff\xff" "D:", 5);
    m.graphics_suffix = ">";
    return m;
}

std::string graphics_font_file() {
    std::string f;
    auto put16 = [&](unsigned v) { f += char(v & 0xFF); f += char(v >> 8); };
    put16(2101); put16(2); put16(8); put16(2); put16(65);
    f += std::string(4, '\0');
    f += "ab";                          // one byte per character, not used
    f += "\x11\x12\x21\x22";            // bitmap 1: A, B
    return f;
}

// A line all in a graphics font is drawn as dot columns only (no text pass):
// the left offset (21 mm = 82 dots) as empty columns, A, B underlined.
TEST(PrintingE2e, GraphicsFontPrintsAsDotColumns) {
    E2eOptions o;
    o.files = {{"PRINTER.SKR", graphics_driver().bytes()}, {"G.PFN", graphics_font_file()}};
    o.files.push_back({"U.TXT", "A\xff_B\r\n"});
    o.args = {"U.TXT"};
    o.keys = OPEN_PRINT + TO_FILE;
    E2eRun ru = e2e_run(o);
    EXPECT_EQ(ru.status, 0) << ru.err;
    std::string raster = std::string(82, '\0') + "\x11\x12\x21\x22";
    raster[84] |= 1;   // the underline dot of B's two columns
    raster[85] |= 1;
    std::string want = "\r<50:" + raster.substr(0, 50) + "><36:" + raster.substr(50) + ">" + "\n";
    EXPECT_EQ(ru.file("TEXT.PRN"), want);
}

// A missing font file: the notice waits for a key and the job stops there.
TEST(PrintingE2e, MissingGraphicsFontFileStopsTheJob) {
    E2eOptions o;
    o.files = {{"PRINTER.SKR", graphics_driver().bytes()}, {"T.TXT", "AB\r\nBA\r\n"}};
    o.args = {"T.TXT"};
    o.keys = OPEN_PRINT + TO_FILE;
    E2eRun r = e2e_run(o);
    EXPECT_TRUE(r.screen.contains("Нет шрифтового файла G.PFN")) << r.screen.text();
    o.keys = OPEN_PRINT + TO_FILE + "{ENTER}1";
    E2eRun after = e2e_run(o);
    EXPECT_EQ(after.file("TEXT.PRN"), "\r");   // the pass's feed, no columns, no job end
    EXPECT_EQ(after.screen.cells(3, 1, 3), "1AB");
}

}  // namespace
