// Printing as a user does it: F10, Text, Print, the print menu and the page
// prompt, in headless runs of the real program; the printout is compared
// byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "e2e_util.h"

namespace {

const std::string ESC = "\x1b";
// F10, Text, its last item Print.
const std::string OPEN_PRINT = "{F10}т{END}{ENTER}";
// The last print menu item (destination) to FILE, then Start, the file
// name as offered, ENTER at the page prompt.
const std::string TO_FILE = "{END}{ENTER}{HOME}{ENTER}{ENTER}{ENTER}";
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
}

TEST(PrintingE2e, EscAtTheFirstPagePromptPrintsNoText) {
    E2eRun r = print_run(OPEN_PRINT + "{END}{ENTER}{HOME}{ENTER}{ENTER}{ESC}");
    EXPECT_EQ(r.file("TEXT.PRN"), ESCP_INIT);
}

TEST(PrintingE2e, NoPrinterAttachedIsNotReady) {
    E2eRun r = print_run(OPEN_PRINT + "{ENTER}{ESC}1");
    EXPECT_FALSE(r.has_file("TEXT.PRN"));
    EXPECT_EQ(r.screen.cells(3, 1, 6), "1Hello");   // back in the editor
}

}  // namespace
