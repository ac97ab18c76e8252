// The file chooser on a scratch directory tree: the listing order, where
// the cursor lands when walking into and out of directories, what ESC and
// PLUS leave current, and the full names handed back.
#include <gtest/gtest.h>

#include <deque>
#include <fcntl.h>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "e2e_util.h"
#include "script_keys.h"
#include "machine_reset.h"
#include "filer/chooser.h"
#include "filer/expand_file.h"
#include "keyboard/keyboard.h"
#include "keyboard/macros.h"
#include "platform/cp866.h"
#include "platform/key_script.h"
#include "platform/pc.h"
#include "screen/adapter.h"
#include "screen/status.h"
#include "screen/window.h"
#include "base/settings.h"
#include "text/heap.h"

namespace {

struct KeysUsedUp {};

// Keys for the chooser; when they run out the run stops right there, with
// the cursor cell still inverted on the screen.
struct ChooserFrontEnd : FrontEnd {
    std::deque<Keystroke> keys;
    std::function<void(size_t)> before_key;   // told how many keys are left
    bool waited = false;
    void present() override {}
    // A key is ready once the program has waited, as with a person typing.
    bool key_ready() override { return waited; }
    Keystroke next_key() override {
        waited = false;
        if (before_key) before_key(keys.size());
        if (keys.empty()) throw KeysUsedUp{};
        Keystroke k = keys.front();
        keys.pop_front();
        return k;
    }
    void idle(int) override { waited = true; }
    bool real_time() const override { return false; }
};

std::string cwd() { return dos_get_cwd(); }

class FilerChooser : public ::testing::Test {
protected:
    // The Load command's window: rows 8..17, columns 4..73.
    static constexpr int ROW = 8, COL = 4, ROWS = 10, COLS = 5, COLOUR = 14;

    ChooserFrontEnd fe;
    std::string root, start;

    void SetUp() override {
        machine_reset_for_test(&fe);
        start = cwd();
        char tmpl[] = "/tmp/skr_filer_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        ASSERT_EQ(dos_chdir(root.c_str()), 0);
    }
    void TearDown() override {
        pc_set_front_end(nullptr);
        dos_chdir(start.c_str());
        std::string cmd = "chmod -R u+rwx '" + root + "' 2>/dev/null; rm -rf '" + root + "'";
        if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "cannot remove " << root;
    }

    void file(const std::string& name) {
        int h = dos_create((root + "/" + name).c_str());
        ASSERT_GE(h, 0) << name;
        dos_close(h);
    }
    void dir(const std::string& name) { ASSERT_EQ(mkdir((root + "/" + name).c_str(), 0755), 0) << name; }

    void keys(const std::string& script) {
        script_keys(fe.keys, script);
    }

    // choose_file in the Load command's window; "<running>" when the keys
    // ran out before it ended.
    std::string choose(const std::string& pattern, const std::string& script) {
        keys(script);
        try {
            return choose_file(pattern.c_str(), ROW, COL, ROWS, COLS, COLOUR);
        } catch (const KeysUsedUp&) {
            return "<running>";
        }
    }

    static std::string cell(int r, int c, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += char(video_cell_get(r, c + i).ch);
        return s;
    }
    // The grid cell (row, column) as shown, trailing blanks dropped.
    static std::string grid_cell(int r, int c) {
        std::string s = utf8_from_cp866(cell(ROW + r, COL + c * 14, 12));
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    // The inverted 12 cells of the cursor, "" when none: (row, column, text).
    struct CursorCell { int row = -1, col = -1; std::string text; };
    static CursorCell cursor_cell() {
        CursorCell cc;
        for (int r = 0; r < ROWS; ++r)
            for (int c = 0; c < COLS; ++c)
                if (video_cell_get(ROW + r, COL + c * 14).attr == (COLOUR ^ SCREEN_ATTR_INVERT)) {
                    cc.row = r;
                    cc.col = c;
                    cc.text = grid_cell(r, c);
                    return cc;
                }
        return cc;
    }

    static std::vector<std::string> listing(const char* pattern) {
        FileList l = file_list_build(pattern);
        std::vector<std::string> names;
        for (FileEntry* e = l.first; e; e = e->next) names.push_back(e->name);
        int32_t n = l.count;
        file_list_free(l);
        EXPECT_EQ(n, int32_t(names.size()));
        return names;
    }
};

TEST_F(FilerChooser, ListingIsSortedByExtensionThenNameWithDirectoriesFirst) {
    file("B.TXT");
    file("A.TXT");
    dir("DOCS");
    file("readme");
    file("notes.doc");
    file("Zeta.txt");
    file(".hidden.txt");
    dir("pkg.d");
    dir("Alpha");
    file("x.tar.gz");
    EXPECT_EQ(listing("*.TXT"), (std::vector<std::string>{"..", "Alpha", "DOCS", "pkg.d", "A.TXT", "B.TXT", "Zeta.txt"}));
    // "*.*" takes names without an extension too; a name splits at its
    // first dot ("x" with the extension "tar.gz").
    EXPECT_EQ(listing("*.*"), (std::vector<std::string>{"..", "Alpha", "DOCS", "readme", "pkg.d", "notes.doc",
                                                        "x.tar.gz", "A.TXT", "B.TXT", "Zeta.txt"}));
    // Files that do not match are left out; directories never are.
    EXPECT_EQ(listing("*.pas"), (std::vector<std::string>{"..", "Alpha", "DOCS", "pkg.d"}));
}

TEST_F(FilerChooser, TheGridShowsTheListingColumnByColumn) {
    for (int i = 0; i < 12; ++i) file("f" + std::to_string(10 + i) + ".txt");
    EXPECT_EQ(choose("*.txt", ""), "<running>");
    // ".." is entry 0 in row 0; the tenth file is in row 0 of column 1.
    EXPECT_EQ(grid_cell(0, 0), "..");
    EXPECT_EQ(grid_cell(1, 0), "f10      txt");
    EXPECT_EQ(grid_cell(9, 0), "f18      txt");
    EXPECT_EQ(grid_cell(0, 1), "f19      txt");
    EXPECT_EQ(grid_cell(2, 1), "f21      txt");
    EXPECT_EQ(grid_cell(3, 1), "");
    CursorCell cc = cursor_cell();
    EXPECT_EQ(cc.row, 0);
    EXPECT_EQ(cc.col, 0);
    // The window has the pattern as its title and the chooser's two lines.
    EXPECT_NE(utf8_from_cp866(cell(ROW - 1, 0, 80)).find("*.txt"), std::string::npos);
    EXPECT_NE(utf8_from_cp866(cell(0, 0, 80)).find("Select file for loading"), std::string::npos);
    EXPECT_NE(utf8_from_cp866(cell(1, 0, 80)).find("PLUS-fix dir"), std::string::npos);
}

TEST_F(FilerChooser, WalkingIntoAndOutOfADirectoryPlacesTheCursor) {
    file("B.TXT");
    file("A.TXT");
    dir("DOCS");
    file("DOCS/inner.txt");
    // Into DOCS: the cursor is on "..".
    EXPECT_EQ(choose("*.TXT", "{DOWN}{ENTER}"), "<running>");
    EXPECT_EQ(cursor_cell().text, "..");
    EXPECT_EQ(grid_cell(1, 0), "inner    txt");
    EXPECT_EQ(cwd(), root) << "the start directory is current again";
    // And back out through "..": the cursor is on DOCS.
    EXPECT_EQ(choose("*.TXT", "{DOWN}{ENTER}{ENTER}"), "<running>");
    EXPECT_EQ(cursor_cell().text, "DOCS");
    EXPECT_EQ(grid_cell(2, 0), "A        TXT");
}

TEST_F(FilerChooser, WhatTheChooserHandsBackAndLeavesCurrent) {
    file("B.TXT");
    file("A.TXT");
    dir("DOCS");
    file("DOCS/inner.txt");
    dir("DOCS/deeper");
    struct Case { const char* pattern; const char* keys; std::string result; std::string current; };
    const std::vector<Case> cases = {
        // ENTER on a file: its full path; the start directory stays current.
        {"*.TXT", "{DOWN}{DOWN}{ENTER}", root + "/A.TXT", root},
        {"*.TXT", "{DOWN}{ENTER}{DOWN}{DOWN}{ENTER}", root + "/DOCS/inner.txt", root},
        // ESC: nothing, also after walking into a directory.
        {"*.TXT", "{ESC}", "", root},
        {"*.TXT", "{DOWN}{ENTER}{ESC}", "", root},
        // PLUS fixes the directory the chooser is in.
        {"*.TXT", "{DOWN}{ENTER}{PLUS}{ESC}", "", root + "/DOCS"},
        {"*.TXT", "{DOWN}{ENTER}{PLUS}{DOWN}{DOWN}{ENTER}", root + "/DOCS/inner.txt", root + "/DOCS"},
        // A directory in the pattern is where the chooser starts.
        {"DOCS/*.txt", "{DOWN}{DOWN}{ENTER}", root + "/DOCS/inner.txt", root},

        {"DOCS/*.txt", "{PLUS}{ESC}", "", root + "/DOCS"},
        // No such directory, or no wildcards: nothing, without the window.
        {"NOSUCH/*.txt", "", "", root},
        {"nosuch.txt", "", "", root},
        {"DOCS", "", "", root},
        {"DOCS/", "", "", root},
        // An existing file: its full name at once, no keys read.
        {"A.TXT", "", root + "/A.TXT", root},
        {"DOCS/inner.txt", "", root + "/DOCS/inner.txt", root},
        {"DOCS/../B.TXT", "", root + "/DOCS/../B.TXT", root},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.keys);
        fe.keys.clear();
        EXPECT_EQ(choose(c.pattern, c.keys), c.result);
        EXPECT_TRUE(fe.keys.empty()) << "keys left over";
        EXPECT_EQ(cwd(), c.current);
        ASSERT_EQ(dos_chdir(root.c_str()), 0);
    }
}

TEST_F(FilerChooser, AnExistingNameShowsNoWindow) {
    file("A.TXT");
    video_cell_set(0, 0, CellRecord{'#', 7, 0, false, 0});
    EXPECT_EQ(choose("A.TXT", ""), root + "/A.TXT");
    EXPECT_EQ(video_cell_get(0, 0).ch, '#');
    EXPECT_EQ(cell(ROW, COL, 3), "   ");
}

// 59 files and ".." in a grid of 50 cells: moves across the page ends.
TEST_F(FilerChooser, CursorKeysMoveTheCursorAndThePage) {
    for (int i = 0; i < 59; ++i) file("f" + std::to_string(100 + i) + ".txt");   // f100 .. f158
    struct Case { std::string keys; int row, col; std::string under; std::string first_cell; };
    auto rep = [](const std::string& k, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += k;
        return s;
    };
    const std::vector<Case> cases = {
        {"", 0, 0, "..", ".."},
        {"{DOWN}", 1, 0, "f100     txt", ".."},
        {"{DOWN}{UP}", 0, 0, "..", ".."},
        {"{UP}", 0, 0, "..", ".."},                                   // nothing before the first
        {"{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}", 0, 1, "f109     txt", ".."},
        {"{RIGHT}", 0, 1, "f109     txt", ".."},
        {"{RIGHT}{RIGHT}{RIGHT}{RIGHT}", 0, 4, "f139     txt", ".."},
        // From the last column the page moves on by a column's worth.
        {"{RIGHT}{RIGHT}{RIGHT}{RIGHT}{RIGHT}", 0, 4, "f149     txt", "f109     txt"},
        {"{RIGHT}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{LEFT}", 0, 3, "f139     txt", "f109     txt"},
        // From the first column LEFT moves the page back, the cursor stays in its cell.
        {"{RIGHT}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{LEFT}{LEFT}{LEFT}{LEFT}", 0, 0, "f109     txt", "f109     txt"},
        {"{RIGHT}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{LEFT}{LEFT}{LEFT}{LEFT}{LEFT}", 0, 0, "..", ".."},
        // RIGHT needs a column's worth of entries after the cursor.
        {"{END}{RIGHT}", 9, 4, "f158     txt", "f109     txt"},
        {"{END}", 9, 4, "f158     txt", "f109     txt"},
        {"{END}{HOME}", 0, 0, "..", ".."},
        {"{END}{DOWN}", 9, 4, "f158     txt", "f109     txt"},     // nothing after the last
        // DOWN from the last cell moves the page by one entry.
        {"{RIGHT}{RIGHT}{RIGHT}{RIGHT}" + rep("{DOWN}", 10), 9, 4, "f149     txt", "f100     txt"},
        // UP from the first cell moves it back by one.
        {"{END}" + rep("{UP}", 49), 0, 0, "f109     txt", "f109     txt"},
        {"{END}" + rep("{UP}", 50), 0, 0, "f108     txt", "f108     txt"},
        // Other keys do nothing.
        {"{DOWN}{PGDN}{F1}x{TAB}", 1, 0, "f100     txt", ".."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        fe.keys.clear();
        ASSERT_EQ(choose("*.txt", c.keys), "<running>");
        CursorCell cc = cursor_cell();
        EXPECT_EQ(cc.row, c.row);
        EXPECT_EQ(cc.col, c.col);
        EXPECT_EQ(cc.text, c.under);
        EXPECT_EQ(grid_cell(0, 0), c.first_cell);
    }
}

// Back out of a directory that lies beyond the first page: the cursor is
// on it, in the last cell.
TEST_F(FilerChooser, TheDirectoryJustLeftIsFoundBeyondTheFirstPage) {
    for (int i = 0; i < 59; ++i) file("f" + std::to_string(100 + i) + ".txt");
    dir("zz.txt");   // sorts after every file of the same extension
    ASSERT_EQ(choose("*.txt", "{END}{ENTER}{ENTER}"), "<running>");
    CursorCell cc = cursor_cell();
    EXPECT_EQ(cc.text, "zz       txt");
    EXPECT_EQ(cc.row, 9);
    EXPECT_EQ(cc.col, 4);
}

TEST_F(FilerChooser, LongNamesAreCutWithAMarkAndChosenWhole) {
    file("a_rather_long_name.txt");
    file("short.markdown");
    file("CMakeLists");
    file("averyveryverylongname");
    ASSERT_EQ(choose("*.*", ""), "<running>");
    // The mark is 0x10, which the PC shows as a right-pointing triangle.
    EXPECT_EQ(grid_cell(1, 0), "averyveryve\x10");
    EXPECT_EQ(grid_cell(2, 0), "CMakeLists");
    // A name longer than 8+3 is shown whole from column 0, as far as the
    // cell goes.
    EXPECT_EQ(grid_cell(3, 0), "short.markd\x10");
    EXPECT_EQ(grid_cell(4, 0), "a_rather_lo\x10");
    fe.keys.clear();
    // The message line names the entry under the cursor in full when its
    // cell is cut, and shows the heading again for one shown whole.
    std::vector<std::string> lines;
    fe.before_key = [&](size_t) { lines.push_back(utf8_from_cp866(cell(0, 0, 80))); };
    EXPECT_EQ(choose("*.*", "{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}"), root + "/a_rather_long_name.txt");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[0].find("Select file for loading"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("░ averyveryverylongname ░"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("Select file for loading"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("░ short.markdown ░"), std::string::npos) << lines[3];
    EXPECT_NE(lines[4].find("░ a_rather_long_name.txt ░"), std::string::npos) << lines[4];
    fe.before_key = nullptr;
    fe.keys.clear();
    EXPECT_EQ(choose("*.*", "{DOWN}{DOWN}{DOWN}{ENTER}"), root + "/short.markdown");
}

// Names are the host's bytes: UTF-8 names are listed in Cyrillic letters
// (a character CP866 lacks as its look-alike), a name that is no UTF-8 as
// its CP866 bytes, and the chosen name is the host's bytes.
TEST_F(FilerChooser, HostNamesAreListedInTheirLettersAndChosenAsTheirBytes) {
    file("отчёт.txt");
    file("\xAE\xE2.txt");                    // "от" in CP866: no valid UTF-8
    file("отчёт «2024» за год.txt");
    ASSERT_EQ(choose("*.txt", ""), "<running>");
    EXPECT_EQ(grid_cell(1, 0), "от       txt");
    EXPECT_EQ(grid_cell(2, 0), "отчёт    txt");
    EXPECT_EQ(grid_cell(3, 0), "отчёт \"2024\x10");
    fe.keys.clear();
    std::vector<std::string> lines;
    fe.before_key = [&](size_t) { lines.push_back(utf8_from_cp866(cell(0, 0, 80))); };
    EXPECT_EQ(choose("*.txt", "{DOWN}{DOWN}{DOWN}{ENTER}"), root + "/отчёт «2024» за год.txt");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[3].find("░ отчёт \"2024\" за год.txt ░"), std::string::npos) << lines[2];
    fe.before_key = nullptr;
    fe.keys.clear();
    EXPECT_EQ(choose("*.txt", "{DOWN}{ENTER}"), root + "/\xAE\xE2.txt");
}

TEST_F(FilerChooser, NamesKeepTheirCaseAndShowInTheProgramsCodePage) {
    file("Report.TXT");
    file("\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82.txt");   // "отчёт.txt" in UTF-8
    ASSERT_EQ(choose("*.txt", ""), "<running>");
    EXPECT_EQ(grid_cell(1, 0), "Report   TXT");
    EXPECT_EQ(grid_cell(2, 0), "\u043E\u0442\u0447\u0451\u0442    txt");
    fe.keys.clear();
    EXPECT_EQ(choose("*.txt", "{DOWN}{DOWN}{ENTER}"), root + "/\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82.txt");
}

// A directory whose entries cannot be read (here: one removed while it is
// current) lists nothing; the grid says so, ESC leaves, other keys ask for
// the listing again.
TEST_F(FilerChooser, AnUnreadableDirectoryGivesAnEmptyListing) {
    dir("gone");
    ASSERT_EQ(dos_chdir((root + "/gone").c_str()), 0);
    ASSERT_EQ(rmdir((root + "/gone").c_str()), 0);
    EXPECT_TRUE(listing("*.*").empty());
    define_window("*.*", frame_single | show_title, ROW, COL, ROWS, COLS * 14, COLOUR, ROW, COL,
                  ROW + ROWS - 1, COL + COLS * 14 - 1, ROW - 1, COL - 1, ROW + ROWS, COL + COLS * 14);
    draw_window();
    keys("{ESC}");
    EXPECT_EQ(file_grid_run("*.*", ""), 0);
    EXPECT_NE(utf8_from_cp866(cell(ROW, COL, 60)).find("No files"), std::string::npos);
    keys("{ENTER}");
    EXPECT_EQ(file_grid_run("*.*", ""), -1);
    EXPECT_STREQ(file_chosen_name(), "");
}

TEST_F(FilerChooser, AnUnreadableDirectoryInTheWalkIsLeftWithEsc) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
    dir("locked");
    ASSERT_EQ(chmod((root + "/locked").c_str(), 0311), 0);   // enter, not read
    EXPECT_EQ(choose("*.*", "{DOWN}{ENTER}{ENTER}{ESC}"), "");
    EXPECT_EQ(cwd(), root);
}

// A directory that goes away between the listing and ENTER: a notice, then
// the listing of the same directory again.
TEST_F(FilerChooser, ADirectoryThatCannotBeEnteredKeepsTheChooserWhereItIs) {
    dir("gone");
    file("a.txt");
    std::string notice;
    fe.before_key = [&](size_t left) {
        if (left == 2) rmdir((root + "/gone").c_str());          // before ENTER
        if (left == 1) notice = utf8_from_cp866(cell(0, 0, 80));  // the notice waits
    };
    EXPECT_EQ(choose("*.txt", "{DOWN}{ENTER}{ESC}"), "<running>");
    EXPECT_NE(notice.find("cannot be entered"), std::string::npos) << notice;
    EXPECT_EQ(grid_cell(0, 0), "..");
    EXPECT_EQ(grid_cell(1, 0), "a        txt");
    EXPECT_EQ(cursor_cell().text, "..");
    EXPECT_EQ(cwd(), root);
}

// No room in the heap: the notice blinks until a key, once for the files and
// once for the directories, and the listing keeps what it had.
TEST_F(FilerChooser, NoMemoryForTheListingGivesTheNoticeAndAShortListing) {
    file("a.txt");
    std::vector<std::string> notices;
    fe.before_key = [&](size_t) { notices.push_back(utf8_from_cp866(cell(0, 0, 19))); };
    keys("{ESC}{ESC}");
    heap_isolate();
    dos_faults().mem_alloc_fail = 1000;
    FileList l = file_list_build("*.txt");
    dos_faults().mem_alloc_fail = 0;
    EXPECT_EQ(l.count, 0);
    file_list_free(l);
    heap_restore();
    EXPECT_EQ(notices, (std::vector<std::string>{"No memory for filer", "No memory for filer"}));
}

TEST_F(FilerChooser, TheListingLivesInTheProgramsHeapAndIsFreed) {
    for (int i = 0; i < 20; ++i) file("f" + std::to_string(i) + ".txt");
    uint64_t before = heap_stats().used_blocks;
    EXPECT_EQ(choose("*.txt", "{DOWN}{ENTER}"), root + "/f0.txt");
    EXPECT_EQ(heap_stats().used_blocks, before);
    fe.keys.clear();
    EXPECT_EQ(choose("*.txt", "{DOWN}"), "<running>");   // an error unwinding frees it too
    EXPECT_EQ(heap_stats().used_blocks, before);
}

// Text - Load with a pattern in the real program: the chooser opens, ENTER
// on a file loads it into the window.
TEST(FilerChooserE2e, LoadWithAPatternOpensTheChooser) {
    E2eOptions o;
    o.files = {{"b.txt", "second file\r\n"}, {"a.txt", "first file\r\n"}};
    o.keys = "{F10}{ENTER}{ENTER}{ENTER}";   // Text, Load, the offered "*.*"
    E2eRun shown = e2e_run(o);
    ASSERT_TRUE(shown.screen.valid);
    EXPECT_TRUE(shown.screen.contains("Select file for loading") ||
                shown.screen.contains("Выберите файл для загрузки")) << shown.screen.text();
    EXPECT_EQ(shown.screen.cells(8, 4, 12), "..          ");
    EXPECT_EQ(shown.screen.cells(9, 4, 12), "a        txt");
    EXPECT_EQ(shown.screen.cells(10, 4, 12), "b        txt");
    o.keys += "{DOWN}{DOWN}{ENTER}";
    E2eRun loaded = e2e_run(o);
    EXPECT_TRUE(loaded.screen.contains("second file")) << loaded.screen.text();
    EXPECT_EQ(loaded.file("b.txt"), "second file\r\n");
}

TEST(FilerExpand, NamesBecomeFullPaths) {
    std::string here = dos_get_cwd();
    std::string base = here == "/" ? "" : here;
    struct Case { const char* name; std::string full; };
    const std::vector<Case> cases = {
        {"a.txt", base + "/a.txt"},
        {"sub/a.txt", base + "/sub/a.txt"},
        {"./a.txt", base + "/a.txt"},
        {"sub/./a.txt", base + "/sub/a.txt"},
        {"../a.txt", base + "/../a.txt"},
        {"sub//a.txt", base + "/sub/a.txt"},
        {"sub/", base + "/sub/"},
        {"/etc/passwd", "/etc/passwd"},
        {"/", "/"},
        {"", base + "/"},
    };
    for (const Case& c : cases) EXPECT_EQ(expand_file_name(c.name), c.full) << c.name;
}

}  // namespace
