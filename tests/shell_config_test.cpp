// SETUP.SKR: the exact 13 lines, save and load round trips, and files that
// are short, damaged or of the wrong mark.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "file_bytes.h"
#include "editor/edit_loop.h"
#include "platform/pc.h"
#include "base/print_units.h"
#include "shell/config.h"
#include "base/settings.h"
#include "editor/window_frames.h"
#include "shell/program_reset.h"
#include "text/text_store.h"

namespace {

// Everything the configuration holds, to compare before and after.
struct Settings {
    int16_t language, layout, graphics, spelling, destination, left_field, quality, font_set, paper;
    uint8_t insert;
    std::string ruler, driver;
    std::string windows;   // every window field, written out
    // Copies the values out of the globals, so a snapshot stays as it was when they change. The
    // modified marks of the windows are not part of it.
    static Settings now() {
        Settings s{};
        s.language = settings.message_language; s.layout = settings.latin_layout; s.graphics = settings.config_screen_mode;
        s.spelling = settings.spelling_wanted; s.destination = settings.print_destination; s.left_field = settings.print_left_field;
        s.quality = settings.print_quality; s.font_set = settings.print_font_set; s.paper = settings.print_paper_kind;
        s.insert = settings.insert_mode; s.ruler = settings.tab_ruler; s.driver = settings.printer_driver_name;
        for (int i = 0; i < WINDOW_COUNT; i++) {
            const WindowSlot& ws = window_table.slots[i];
            const TextBuffer* t = ws.text;
            int v[] = {ws.top, ws.left, ws.height, ws.width, ws.background, ws.foreground, t->flags,
                       t->left_margin, t->right_margin, t->page_height, t->line_spacing, t->first_indent,
                       t->first_page, t->print_width_mm};
            // The comma keeps neighbours apart: 1,12 and 11,2 would otherwise give the same
            // string.
            for (int x : v) s.windows += std::to_string(x) + ",";
            s.windows += std::string(ws.file_name) + ";";
        }
        return s;
    }
    bool operator==(const Settings& o) const {
        return language == o.language && layout == o.layout && graphics == o.graphics &&
               spelling == o.spelling && destination == o.destination && left_field == o.left_field &&
               quality == o.quality && font_set == o.font_set && paper == o.paper &&
               insert == o.insert && ruler == o.ruler && driver == o.driver && windows == o.windows;
    }
};

// Each test gets its own directory for SETUP.SKR and starts from reset globals, since the
// settings, the windows and the run state live outside the fixture.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/skr_config_XXXXXX";
        // mkdtemp writes the chosen name over the X characters, so tmpl must be a writable array.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        path = dir + "/SETUP.SKR";
        program_reset();
        run_state.graphics_mode = 0;
        settings.config_screen_mode = 0;
    }
    void TearDown() override {
        // Cleared here too, because a failed ASSERT can leave a test while its faults are still
        // set.
        dos_faults() = DosFaults{};
        program_reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // A few settings away from their defaults.
    void change_settings() {
        settings.message_language = 0;
        // The save takes the screen mode from here: config_screen_mode is still 0 from SetUp, yet
        // the saved first line has a 1 for the mode.
        run_state.graphics_mode = 1;
        settings.latin_layout = 1;
        settings.insert_mode = 0;
        settings.print_destination = 0;
        settings.print_left_field = 35;
        settings.print_quality = 2;
        settings.print_font_set = 1;
        settings.print_paper_kind = 0;
        settings.spelling_wanted = 0;
        std::strcpy(settings.tab_ruler, "!       !    !");
        std::strcpy(settings.printer_driver_name, "LASER.SKR");
        window_table.slots[2].top = 5;
        window_table.slots[2].left = 7;
        window_table.slots[2].height = 9;
        window_table.slots[2].width = 40;
        window_table.slots[2].background = 4;
        window_table.slots[2].foreground = 14;
        TextBuffer* t = window_table.slots[2].text;
        // A plain assignment drops any other flags, so the third flag column of window 3 is saved
        // as 0.
        t->flags = TEXT_DOC_MODE | TEXT_HYPHENATE;
        t->first_indent = -3;
        t->left_margin = 4;
        t->right_margin = 70;
        t->first_page = 12;
        t->print_width_mm = 160;
        t->page_height = 60;
        t->line_spacing = 15;
    }

    std::string dir, path;
};

TEST_F(ConfigTest, SavedFileHasTheExactThirteenLines) {
    change_settings();
    ASSERT_EQ(config_save_to(path.c_str()), 1);
    std::string s = slurp(path);
    std::istringstream in(s);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) {
        ASSERT_FALSE(line.empty());
        // getline cuts at the line feed only, so the carriage return must still be there. The
        // check for an empty line comes first because back() needs a character.
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
        lines.push_back(line);
    }
    // Settings, ruler, ten windows and the driver name make 13. Window n stands in lines[n + 1],
    // and slots[2] is window 3, so its line is lines[4].
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], " 1985 0 1 1 0 0 35 2 1 0 0 -1 -1 -1 -1 -1 -1 -1 -1 -1");
    EXPECT_EQ(lines[1], "!.......!....!");
    // Window 3: DOC, HYP, JUS in that order.
    EXPECT_EQ(lines[4], "  3  5  7  9 40  4 14  1  1  0 -3  4 70 12 160 60 15 -1 -1 -1");
    // The first 21 characters are seven fields of three: number, top, left, height, width,
    // background and foreground.
    EXPECT_EQ(lines[2].substr(0, 21), "  1  3  1 21 78  1  7");
    EXPECT_EQ(lines[11].substr(0, 21), " 10  3  1 12 78  2  0");
    EXPECT_EQ(lines[12], "LASER.SKR");
}

// The stops marked ! survive a round trip. Blanks are written as dots and come back as blanks, and
// so do the letters of x!y, which is saved as .!. and loaded without its x and y.
TEST_F(ConfigTest, RulerEdgeCases) {
    struct Case { const char* ruler; const char* line2; const char* back; };
    const Case cases[] = {
        {"", "", ""},
        {"!       !", "!.......!", "!       !"},
        {"x!y", ".!.", " ! "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ruler);
        std::memset(settings.tab_ruler, 0, sizeof settings.tab_ruler);
        std::strcpy(settings.tab_ruler, c.ruler);
        ASSERT_EQ(config_save_to(path.c_str()), 1);
        std::string s = slurp(path);
        size_t a = s.find("\r\n") + 2;
        EXPECT_EQ(s.substr(a, s.find("\r\n", a) - a), c.line2);
        // Overwrites the ruler, so the comparison can succeed only if the load put it back.
        std::strcpy(settings.tab_ruler, "garbage");
        config_load(path.c_str());
        EXPECT_STREQ(settings.tab_ruler, c.back);
    }
}

TEST_F(ConfigTest, SaveThenLoadChangesNothing) {
    change_settings();
    // After the load config_screen_mode holds 1, but change_settings has set that value only in
    // the run state. Without this line the snapshot would hold 0 and differ from the loaded
    // settings.
    settings.config_screen_mode = 1;
    Settings before = Settings::now();
    ASSERT_EQ(config_save_to(path.c_str()), 1);
    // Moves the windows and several settings away from what was saved, so equality has to come
    // from the file.
    window_slots_init();
    settings.message_language = 1;
    settings.latin_layout = 0;
    settings.insert_mode = 1;
    settings.print_left_field = 20;
    std::strcpy(settings.tab_ruler, "");
    std::strcpy(settings.printer_driver_name, "PRINTER.SKR");
    config_load(path.c_str());
    EXPECT_TRUE(Settings::now() == before);
}

TEST_F(ConfigTest, BadFilesChangeNothing) {
    change_settings();
    ASSERT_EQ(config_save_to(path.c_str()), 1);
    std::string good = slurp(path);
    window_slots_init();
    // A load that goes through clears the file names, so this one surviving shows that the windows
    // were not touched.
    std::strcpy(window_table.slots[0].file_name, "/keep/me");
    settings.message_language = 1;
    settings.config_screen_mode = run_state.graphics_mode;   // what every load starts from
    Settings before = Settings::now();
    struct Case { const char* name; std::string bytes; };
    std::string wrong_mark = good;
    // Position 1, because the line starts with a blank before the mark.
    wrong_mark.replace(1, 4, "1986");
    const Case cases[] = {
        {"missing", ""},
        {"empty", "\r\n"},
        {"short first line", " 1985 0 1 1\r\n"},
        {"wrong mark", wrong_mark},
        {"not numbers", " 1985 x\r\n"},
        {"binary", std::string("\0\xFF\x1A\x01", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string p = dir + "/bad.skr";
        unlink(p.c_str());
        if (std::string(c.name) != "missing") spit(p, c.bytes);
        config_load(p.c_str());
        EXPECT_TRUE(Settings::now() == before);
        EXPECT_STREQ(window_table.slots[0].file_name, "/keep/me");
    }
}

TEST_F(ConfigTest, AWindowLineWithTheWrongNumberLeavesThatWindow) {
    change_settings();
    ASSERT_EQ(config_save_to(path.c_str()), 1);
    std::string s = slurp(path);
    // The third window line begins with 4 instead of 3; the fifth is cut short.
    size_t p3 = s.find("\r\n  3 ") + 2;
    s.replace(p3, 3, "  4");
    size_t p5 = s.find("\r\n  5 ") + 2;
    // The line end stays in place, so only window 5 loses fields and the lines after it keep their
    // position.
    s.replace(p5, s.find("\r\n", p5) - p5, "  5  9  9");
    spit(path, s);
    window_slots_init();
    for (int i = 0; i < WINDOW_COUNT; i++) {
        std::strcpy(window_table.slots[i].file_name, "name");
        window_table.slots[i].modified = 1;
        // 20 marks a window whose line was not taken; the other eight were saved with a top of 3.
        window_table.slots[i].top = 20;
    }
    config_load(path.c_str());
    for (int i = 0; i < WINDOW_COUNT; i++) {
        SCOPED_TRACE(i);
        // Names and modified marks are cleared in all the windows, the two with refused lines
        // included.
        EXPECT_STREQ(window_table.slots[i].file_name, "");
        EXPECT_EQ(window_table.slots[i].modified, 0);
        if (i == 2 || i == 4) {
            EXPECT_EQ(window_table.slots[i].top, 20);
        } else {
            EXPECT_EQ(window_table.slots[i].top, 3);
        }
    }
    EXPECT_STREQ(settings.printer_driver_name, "LASER.SKR");
}

TEST_F(ConfigTest, WithoutAFileTheScreenModeStaysAsItIs) {
    run_state.graphics_mode = 1;
    settings.config_screen_mode = 0;
    // With no file to read, the load takes over the mode the program is running in, which is 1
    // here.
    config_load((dir + "/none").c_str());
    EXPECT_EQ(settings.config_screen_mode, 1);
}

// A save that cannot be completed keeps the configuration that was there:
// the old file is replaced only once the new one is wholly written.
TEST_F(ConfigTest, AFailedSaveLeavesTheOldFileWhole) {
    ASSERT_EQ(config_save_to(path.c_str()), 1);
    const std::string old = slurp(path);
    // Set now so that the plain save further down can show whether replacing the file keeps these
    // bits.
    chmod(path.c_str(), 0640);
    change_settings();
    struct Case { const char* name; DosFaults faults; };
    DosFaults full, create;
    full.write_fail_after = 100;
    create.create_fail = 2;   // neither the temporary nor the file itself
    for (const Case& c : {Case{"disk full", full}, Case{"cannot create", create}}) {
        SCOPED_TRACE(c.name);
        dos_faults() = c.faults;
        EXPECT_EQ(config_save_to(path.c_str()), 0);
        // Lifted before the file is read back, so the faults act on the save alone.
        dos_faults() = DosFaults{};
        EXPECT_EQ(slurp(path), old);
        EXPECT_FALSE(std::filesystem::exists(path + ".$$$"));
    }
    // A rename that fails, or a temporary that cannot be made, still leaves
    // the new settings in the file.
    DosFaults rename, no_temporary;
    rename.rename_fail = 1;
    // One refused creation stops the temporary and the save still writes the file itself; with 2,
    // as above, both ways fail.
    no_temporary.create_fail = 1;
    for (const Case& c : {Case{"rename fails", rename}, Case{"no temporary", no_temporary}}) {
        SCOPED_TRACE(c.name);
        // Flipped for each case, so the file must differ from what the previous save left: 0
        // becomes 1 for the first case and 0 again for the second.
        settings.message_language = settings.message_language ? 0 : 1;
        dos_faults() = c.faults;
        EXPECT_EQ(config_save_to(path.c_str()), 1);
        dos_faults() = DosFaults{};
        EXPECT_EQ(slurp(path).substr(0, 8), settings.message_language ? " 1985 1 " : " 1985 0 ");
        EXPECT_FALSE(std::filesystem::exists(path + ".$$$"));
    }
    // A plain save replaces the file and keeps its permission bits.
    settings.message_language = 1;
    ASSERT_EQ(config_save_to(path.c_str()), 1);
    EXPECT_EQ(slurp(path).substr(0, 8), " 1985 1 ");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // A file that may not be written is left as it is.
    if (geteuid() != 0) {
        const std::string now = slurp(path);
        // The directory would still allow a rename over the file, so the save has to respect the
        // mode of the file itself.
        chmod(path.c_str(), 0444);
        settings.message_language = 0;
        EXPECT_EQ(config_save_to(path.c_str()), 0);
        EXPECT_EQ(slurp(path), now);
    }
}

}  // namespace
