// The real program, headless: start-up with and without files, the window
// numbers of the command line, the main loop's window keys, and files that
// are only loaded never changing on disk.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e_util.h"

namespace {

// A SETUP.SKR that only switches the messages to English.
std::string english_setup() {
    std::string s = " 1985 0 0 0 1 1 20 10 0 1 0";
    for (int i = 0; i < 9; i++) s += " -1";
    return s + "\r\n";
}

E2eRun run_with(const std::string& keys, const std::vector<std::string>& args,
                const std::vector<std::pair<std::string, std::string>>& files = {}) {
    E2eOptions o;
    o.keys = keys;
    o.args = args;
    o.files = files;
    return e2e_run(o);
}

TEST(ShellE2e, NoArgumentsShowsTheCurrentWindowInsteadOfTheBanner) {
    E2eRun r = run_with("", {});
    EXPECT_EQ(r.status, 0);
    ASSERT_TRUE(r.screen.valid);
    EXPECT_FALSE(r.screen.contains("S K R I B A N"));
    EXPECT_TRUE(r.screen.contains("1══"));
    // Only the current window is drawn: the others are empty.
    EXPECT_FALSE(r.screen.contains("2══"));
}

TEST(ShellE2e, BadWindowNumberEndsTheProgram) {
    for (const char* arg : {"-W0", "-W11", "-w99", "-W"}) {
        SCOPED_TRACE(arg);
        // The message waits for a key; the key ends the program with 1.
        E2eRun r = run_with(" ", {arg, "x.txt"}, {{"x.txt", "abc\r\n"}, {"SETUP.SKR", english_setup()}});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.file("x.txt"), "abc\r\n");
        // Without the key the message is still up when the run ends.
        E2eRun shown = run_with("", {arg, "x.txt"}, {{"x.txt", "abc\r\n"}, {"SETUP.SKR", english_setup()}});
        EXPECT_TRUE(shown.screen.contains("Bad number of window")) << shown.screen.text();
        // Start-up has not replaced the banner yet.
        EXPECT_TRUE(shown.screen.contains("S K R I B A N")) << shown.screen.text();
    }
    E2eRun russian = run_with("", {"-W0", "x.txt"}, {{"x.txt", "abc\r\n"}});
    EXPECT_TRUE(russian.screen.contains("Неправильный номер окна")) << russian.screen.text();
}

TEST(ShellE2e, CommandLineFilesGoIntoTheirWindows) {
    // -W10 puts the file into window "0"; ALT-0 shows it.
    E2eRun r = run_with("{ALT-0}", {"-W10", "x.txt"}, {{"x.txt", "tenth window\r\n"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.screen.contains("tenth window")) << r.screen.text();
    EXPECT_TRUE(r.screen.contains("0══")) << r.screen.text();
    // The window number is a signed decimal number: +3 is window 3, and a
    // negative one is refused even after other files.
    E2eRun plus = run_with("{ALT-3}", {"-W+3", "x.txt"}, {{"x.txt", "third window\r\n"}});
    EXPECT_EQ(plus.status, 0);
    EXPECT_TRUE(plus.screen.contains("third window")) << plus.screen.text();
    EXPECT_TRUE(plus.screen.contains("3══")) << plus.screen.text();
    E2eRun minus = run_with(" ", {"x.txt", "x.txt", "-W-1", "x.txt"}, {{"x.txt", "abc\r\n"}});
    EXPECT_EQ(minus.status, 1);

    // Eleven files: the first ten load into windows "1".."0", the eleventh
    // is ignored.
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 1; i <= 11; i++) {
        std::string name = "f" + std::to_string(i) + ".txt";
        args.push_back(name);
        files.push_back({name, "file number " + std::to_string(i) + "\r\n"});
    }
    E2eRun first = run_with("", args, files);
    EXPECT_TRUE(first.screen.contains("file number 1")) << first.screen.text();
    E2eRun tenth = run_with("{ALT-0}", args, files);
    EXPECT_TRUE(tenth.screen.contains("file number 10")) << tenth.screen.text();
    EXPECT_FALSE(tenth.screen.contains("file number 11"));
    for (const auto& [name, bytes] : files) EXPECT_EQ(tenth.file(name), bytes);
}

// A run on z.txt in `dir` (kept, so that the file name on screen stays).
E2eRun run_on_z(const E2eDir& dir, const char* keys) {
    E2eOptions o;
    o.dir = &dir;
    o.keys = keys;
    o.args = {"z.txt"};
    return e2e_run(o);
}

TEST(ShellE2e, ZoomTogglesTheWindowGeometry) {
    E2eDir dir;   // one directory, so that the file name on screen is the same
    dir.write("z.txt", "zoom me\r\n");
    auto run = [&](const char* keys) { return run_on_z(dir, keys); };
    E2eRun plain = run("");
    int row = plain.screen.find_row("zoom me");
    ASSERT_GE(row, 3) << plain.screen.text();
    size_t col = plain.screen.row(row).find("zoom me");
    E2eRun zoomed = run("{ALT-F9}");
    int zrow = zoomed.screen.find_row("zoom me");
    ASSERT_GE(zrow, 3) << zoomed.screen.text();
    EXPECT_LT(zoomed.screen.row(zrow).find("zoom me"), col);
    E2eRun back = run("{ALT-F9}{ALT-F9}");
    EXPECT_EQ(back.screen.text(), plain.screen.text());
    // A key the main loop does not know re-enters the same window.
    E2eRun other = run("{SHIFT-F1}");
    EXPECT_EQ(other.screen.text(), plain.screen.text());
}

TEST(ShellE2e, UnusableFilesGetTheirMessageAndStayUntouched) {
    std::string binary;
    for (int i = 0; i < 6000; i++) binary += (char)((i * 37) & 0xFF);
    binary += std::string(9000, 'L');   // a long line without an end
    E2eDir dir;
    dir.write("bin.dat", binary);
    ::mkdir(dir.at("adir").c_str(), 0755);
    E2eOptions o;
    o.dir = &dir;
    o.args = {"bin.dat", "adir", "missing.txt"};
    o.files = {{"SETUP.SKR", english_setup()}};
    o.keys = "   ";   // one key for each message
    E2eRun r = e2e_run(o);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("bin.dat"), binary);
    EXPECT_FALSE(dir.exists("bin.bak"));
    EXPECT_FALSE(dir.exists("missing.txt"));

    E2eOptions shown = o;
    shown.keys = " ";   // the message for adir is still up
    E2eRun s = e2e_run(shown);
    EXPECT_TRUE(s.screen.contains("No such file")) << s.screen.text();
}


// Text -> WriteTo under the window's own name: the file is loaded, nothing
// is edited, and it is written back through the backup and the temporary.
const char* const write_back_keys = "{F10}{ENTER}{RIGHT}{RIGHT}{ENTER}{ENTER}{ENTER}";

TEST(ShellE2e, LoadEditNothingWriteBack) {
    struct Case { const char* name; std::string in, out; bool english; };
    std::string long_line(600, 'w');
    const std::vector<Case> cases = {
        {"well-formed text stays byte for byte",
         "one\r\n   two \xFF" "1it\xFF" "0 \xFF_u\xFF.x\r\n\r\n\x0C\r\n",
         "one\r\n   two \xFF" "1it\xFF" "0 \xFF_u\xFF.x\r\n\r\n\x0C\r\n", false},
        {"LF-only file keeps its lines and line ends", "ab\ncd\n", "ab\ncd\n", false},
        {"600 characters without a line end come back as they were", long_line, long_line, false},
        {"stamps, Russian month", "<xx-xxx-xxxx> <12:00:00> <1:00:00>\r\n",
         "<14-" + e2e_cp866("мар") + "-2026> < 9:26:53> <1:00:00>\r\n", false},
        {"stamps, English month", "<xx-xxx-xxxx>\r\n", "<14-mar-2026>\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::string, std::string>> files = {{"t.txt", c.in}};
        if (c.english) files.push_back({"SETUP.SKR", english_setup()});
        E2eRun r = run_with(write_back_keys, {"t.txt"}, files);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.file("t.txt"), c.out);
        EXPECT_EQ(r.file("t.bak"), c.in);
        EXPECT_FALSE(r.has_file("t.$$$"));
    }
}

TEST(ShellE2e, AFileTooBigForMemoryLeavesTheWindowEmpty) {
    std::string big;
    for (int i = 0; i < 40000; i++) big += "a line of the big text, number " + std::to_string(i) + "\r\n";
    E2eOptions o;
    o.args = {"--memory=1M", "big.txt"};
    o.files = {{"big.txt", big}, {"SETUP.SKR", english_setup()}};
    E2eRun shown = e2e_run(o);
    EXPECT_TRUE(shown.screen.contains("No memory: this file needs --memory=")) << shown.screen.text();
    o.keys = " ";
    E2eRun r = e2e_run(o);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.screen.contains("a line of the big text")) << r.screen.text();
    EXPECT_EQ(r.file("big.txt"), big);
    // The size the message names holds the file.
    std::string text = shown.screen.text();
    size_t at = text.find("--memory=");
    ASSERT_NE(at, std::string::npos);
    std::string size = text.substr(at + 9, text.find('M', at) + 1 - (at + 9));
    o.args = {"--memory=" + size, "big.txt"};
    o.keys = "";
    E2eRun opened = e2e_run(o);
    EXPECT_TRUE(opened.screen.contains("a line of the big text, number 0")) << size << "\n" << opened.screen.text();
    EXPECT_FALSE(opened.screen.contains("No memory")) << opened.screen.text();
}

TEST(ShellE2e, ANameThatCannotBeCreatedIsReported) {
    E2eRun r = run_with("{F10}{ENTER}{RIGHT}{RIGHT}{ENTER}no/such/dir/x.txt{ENTER}", {"t.txt"},
                        {{"t.txt", "keep\r\n"}, {"SETUP.SKR", english_setup()}});
    EXPECT_TRUE(r.screen.contains("Cannot create such file")) << r.screen.text();
    EXPECT_EQ(r.file("t.txt"), "keep\r\n");
    EXPECT_FALSE(r.has_file("t.bak"));
}

// A save that fails keeps the window's modified flag: leaving asks again.
TEST(ShellE2e, AFailedSaveKeepsTheTextUnsaved) {
    E2eRun r = run_with("{F9}x{F10}tw{HOME}no/such/dir/x.txt{ENTER}{ESC}{F10}e", {"t.txt"},
                        {{"t.txt", "keep\r\n"}, {"SETUP.SKR", english_setup()}});
    EXPECT_TRUE(r.screen.contains("Unsaved text in this window")) << r.screen.text();
    EXPECT_EQ(r.file("t.txt"), "keep\r\n");
}

// A WriteTo that fails leaves the window its old name: a Save afterwards
// goes to the file the text came from.
TEST(ShellE2e, AFailedWriteToKeepsTheOldName) {
    E2eRun r = run_with("{F9}x{F10}tw{HOME}no/such/dir/x.txt{ENTER}{ESC}{F10}ts", {"t.txt"},
                        {{"t.txt", "keep\r\n"}, {"SETUP.SKR", english_setup()}});
    EXPECT_EQ(r.file("t.txt"), "xkeep\r\n") << r.screen.text();
}

// A dump named after the text being edited, another input or the key file
// is refused before anything is written (status 2).
TEST(ShellE2e, OutputsOverInputsAreRefused) {
    struct Case { const char* what; std::vector<std::string> args; };
    const Case cases[] = {
        {"--screen over the text", {"--screen=t.txt", "t.txt"}},
        {"--png over the text", {"--png=./t.txt", "t.txt"}},
        {"--png over a file of another window", {"--png=u.txt", "t.txt", "-W5", "u.txt"}},
        {"--screen over the printer driver", {"--screen=t.txt", "-Pt.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        E2eRun r = run_with("x", c.args, {{"t.txt", "keep\r\n"}, {"u.txt", "also\r\n"}});
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(r.file("t.txt"), "keep\r\n");
        EXPECT_EQ(r.file("u.txt"), "also\r\n");
    }
    // The key file itself.
    E2eDir d;
    d.write("k.txt", "x");
    std::string cmd = std::string(SKRIBAN_EXE) + " --keys=" + d.at("k.txt") + " --png=" + d.at("k.txt") +
                      " >/dev/null 2>&1";
    int st = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(st), 2);
    EXPECT_EQ(d.read("k.txt"), "x");
}

// Without a terminal and without --keys no key can ever come: the program
// says so and ends with a nonzero status.
TEST(ShellE2e, NoTerminalAndNoKeysEndsWithAFailure) {
    int st = std::system((std::string(SKRIBAN_EXE) + " </dev/null >/dev/null 2>&1").c_str());
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_NE(WEXITSTATUS(st), 0);
}

// A whole SETUP.SKR: line 1 with the language, the layout and whether
// spelling is wanted, an empty ruler, ten window lines (window 1 at the
// given geometry, the others at their defaults) and the driver's name.
std::string full_setup(int language, int latin, int spelling, const std::string& window1,
                       const std::string& driver) {
    std::string s = " 1985 " + std::to_string(language) + " 0 " + std::to_string(latin) + " 1 1 20 0 0 1 " +
                    std::to_string(spelling);
    for (int i = 0; i < 9; i++) s += " -1";
    s += "\r\n\r\n";
    const int bg[10] = {1, 3, 7, 7, 0, 2, 1, 3, 0, 2}, fg[10] = {7, 0, 1, 0, 3, 0, 7, 0, 7, 0};
    for (int w = 1; w <= 10; w++) {
        char line[120];
        std::snprintf(line, sizeof line, " %2d  3  1 %2d 78 %2d %2d  1  1  1  5  0 62  1  0 60 15 -1 -1 -1\r\n", w,
                      22 - w, bg[w - 1], fg[w - 1]);
        s += w == 1 && !window1.empty() ? window1 + "\r\n" : std::string(line);
    }
    return s + driver + "\r\n";
}

// SETUP.SKR is read after the options: the layout, the wish for spelling
// and the printer driver it stores win over -L, -R, -S and -P.
TEST(ShellE2e, SetupWinsOverTheOptionsItHolds) {
    // A word the dictionaries do not know rings the bell when spelling is on.
    const char* keys = "q{ENTER}\u0439\u0446\u0443\u043a\u0435\u043d\u044b\u044b\u0444 ";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string setup;   // empty: no SETUP.SKR
        const char* first;   // what the key q typed
        bool bells;
    };
    const std::vector<Case> cases = {
        {"options alone", {"-L", "-S-"}, "", "q", false},
        {"stored Cyrillic and spelling", {"-L", "-S-"}, full_setup(0, 0, 1, "", "PRINTER.SKR"),
         "\u0439", true},
        {"stored Latin, no spelling", {"-R", "-S+"}, full_setup(0, 1, 0, "", "PRINTER.SKR"), "q", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::string, std::string>> files;
        if (!c.setup.empty()) files.push_back({"SETUP.SKR", c.setup});
        E2eRun r = run_with(keys, c.args, files);
        EXPECT_EQ(r.status, 0);
        ASSERT_TRUE(r.screen.valid);
        EXPECT_EQ(r.screen.cells(3, 1, 1), c.first) << r.screen.text();
        EXPECT_EQ(r.screen.bells > 0, c.bells) << r.screen.text();
    }

    // The driver named in SETUP.SKR is the one looked for, whatever -P says.
    E2eRun missing = run_with("", {"-PPRINTER.SKR"}, {{"SETUP.SKR", full_setup(0, 0, 0, "", "NONE.SKR")}});
    EXPECT_TRUE(missing.screen.contains("Cannot fild printer driver file. Using default driver."))
        << missing.screen.text();
    EXPECT_TRUE(missing.screen.contains("Press any key")) << missing.screen.text();
    E2eRun russian = run_with("", {"-PNONE.SKR"});
    EXPECT_TRUE(russian.screen.contains("Не могу найти файл дрйвера принтера. Использую простейший драйвер"))
        << russian.screen.text();
    // After the key the windows replace the banner.
    E2eRun on = run_with(" ", {"-PNONE.SKR"});
    EXPECT_FALSE(on.screen.contains("S K R I B A N")) << on.screen.text();
    EXPECT_TRUE(on.screen.contains("1══")) << on.screen.text();
}

// A window stored with the zoomed geometry (rows 3.., column 0, 22 by 80)
// is not zoomed further by ALT-F9: it goes back to the geometry the zoom
// fields hold, the default one.
TEST(ShellE2e, AltF9OnAWindowStoredZoomedRestoresTheDefaultGeometry) {
    const std::string zoomed = "  1  3  0 22 80  1  7  1  1  1  5  0 62  1  0 60 15 -1 -1 -1";
    E2eDir dir;   // one directory, so that the file name on screen is the same
    dir.write("SETUP.SKR", full_setup(0, 0, 0, zoomed, "PRINTER.SKR"));
    dir.write("z.txt", "zoomed text\r\n");
    auto run = [&](const char* keys) { return run_on_z(dir, keys); };
    E2eRun stored = run("");
    ASSERT_EQ(stored.screen.find_row("zoomed text"), 3) << stored.screen.text();
    EXPECT_EQ(stored.screen.row(3).find("zoomed text"), 0u) << stored.screen.text();
    E2eRun back = run("{ALT-F9}");
    ASSERT_EQ(back.screen.find_row("zoomed text"), 3) << back.screen.text();
    EXPECT_EQ(back.screen.cells(3, 1, 11), "zoomed text") << back.screen.text();
    EXPECT_EQ(back.screen.cells(3, 0, 1), "║") << back.screen.text();
    E2eRun again = run("{ALT-F9}{ALT-F9}");
    EXPECT_EQ(again.screen.text(), stored.screen.text());
}

}  // namespace

// "--" ends the options: the arguments after it are file names, also those
// that begin with '-' or "--"; the options before it still count.
TEST(ShellE2e, DoubleDashEndsTheOptions) {
    struct Case { std::vector<std::string> args; const char* frame; const char* name; const char* text; };
    const Case cases[] = {
        {{"--", "-notes.txt"}, "1══", "/-notes.txt", "dash"},
        {{"-W3", "--", "-W1"}, "3══", "/-W1", "window"},
        {{"--", "--"}, "1══", "/--", "twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        E2eRun r = run_with(c.frame[0] == '3' ? "{ALT-3}" : "", c.args, {{"-notes.txt", "dash\r\n"}, {"-W1", "window\r\n"}, {"--", "twice\r\n"}});
        EXPECT_EQ(r.status, 0) << r.err;
        ASSERT_TRUE(r.screen.valid);
        int row = r.screen.find_row(c.frame);
        ASSERT_GE(row, 0) << r.screen.text();
        EXPECT_NE(r.screen.row(row).find(c.name), std::string::npos) << r.screen.text();
        EXPECT_TRUE(r.screen.contains(c.text)) << r.screen.text();
    }
    // Without "--" a name with a dash is an option and nothing is loaded.
    E2eRun plain = run_with("", {"-notes.txt"}, {{"-notes.txt", "dash\r\n"}});
    EXPECT_FALSE(plain.screen.contains("dash"));
}
