// The screen in real headless runs: the status line's indicator and clock
// fields as the dump shows them in both languages, the graphics start-up on
// the emulated adapters and the switch to text mode.
#include <gtest/gtest.h>

#include <string>

#include "e2e_util.h"

namespace {

// SETUP.SKR asking for the message language; the window lines do not
// convert, so the windows keep their defaults.
std::string setup_with_language(int language) {
    std::string s = " 1985 " + std::to_string(language) + " 1 0 1 1 20 0 0 1 1";
    for (int i = 11; i < 20; ++i) s += " -1";
    s += "\r\n!.......!.......!\r\n";
    for (int w = 0; w < 10; ++w) s += "x\r\n";
    s += "PRINTER.SKR\r\n";
    return s;
}

}  // namespace

TEST(ScreenE2e, StatusLineIndicatorAndClockInBothLanguages) {
    struct Case { int language; const char* expect; };
    const Case cases[] = {
        {1, " РУС   14 мар  9:26 "},
        {0, " RUS   14 mar  9:26 "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.language);
        E2eOptions o;
        o.files = {{"SETUP.SKR", setup_with_language(k.language)}};
        E2eRun r = e2e_run(o);
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_TRUE(r.screen.valid);
        EXPECT_EQ(r.screen.cells(2, 60, 20), k.expect) << r.screen.row(2);
        // inverted fields, plain separators
        EXPECT_EQ(r.screen.attr(2, 61), 0x70);
        EXPECT_EQ(r.screen.attr(2, 65), 0x07);
        EXPECT_EQ(r.screen.attr(2, 70), 0x70);
        EXPECT_EQ(r.screen.attr(2, 59), 0x07);
        EXPECT_EQ(r.screen.attr(2, 20), 0x07);
    }
}

TEST(ScreenE2e, StartUpIsInGraphicsModeOnEveryAdapterButMda) {
    struct Case { const char* machine; bool graphics; const char* adapter; };
    const Case cases[] = {
        {"EGA", true, "EGA"}, {"VGA", true, "EGA"}, {"CGA", true, "CGA"},
        {"HERCULES", true, "Hercules"}, {"MDA", false, "MDA"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.machine);
        E2eOptions o;
        o.adapter = k.machine;
        E2eRun r = e2e_run(o);
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_TRUE(r.screen.valid);
        EXPECT_EQ(r.screen.graphics, k.graphics);
        EXPECT_EQ(r.screen.adapter, k.adapter);
        EXPECT_EQ(r.screen.cells(2, 60, 5), " РУС ") << r.screen.text();
    }
}

TEST(ScreenE2e, ShiftF9SwitchesToTextModeAndBack) {
    E2eOptions o;
    o.keys = "{SHIFT-F9}";
    E2eRun r = e2e_run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.screen.valid);
    EXPECT_FALSE(r.screen.graphics);
    EXPECT_EQ(r.screen.cells(2, 60, 5), " РУС ");
    o.keys = "{SHIFT-F9}{SHIFT-F9}";
    r = e2e_run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.screen.graphics);
}

TEST(ScreenE2e, MdaOptionKeepsTextModeWhateverTheKeys) {
    E2eOptions o;
    o.args = {"-AM"};
    o.keys = "{SHIFT-F9}";
    E2eRun r = e2e_run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.screen.valid);
    EXPECT_FALSE(r.screen.graphics);
    EXPECT_EQ(r.screen.adapter, "MDA");
}

// -AM, -AH, -AC and -AE give the emulated PC that adapter: every choice
// shows the same picture as a machine that has it (SKRIBAN_ADAPTER), in
// both modes, where before the default VGA was driven as a Hercules card.
TEST(ScreenE2e, AdapterOptionGivesThePcThatAdapter) {
    struct Case { const char* option; const char* machine; const char* dump; bool graphics; };
    const Case cases[] = {
        {"-AM", "MDA", "MDA", false},
        {"-AH", "HERCULES", "Hercules", true},
        {"-AC", "CGA", "CGA", true},
        {"-AE", "EGA", "EGA", true},
    };
    E2eDir pictures;
    for (const Case& c : cases) {
        for (const char* keys : {"abc", "abc{SHIFT-F9}"}) {
            SCOPED_TRACE(std::string(c.option) + " " + keys);
            std::string by_option = pictures.at("option.png"), by_machine = pictures.at("machine.png");
            E2eOptions o;
            o.keys = keys;
            o.args = {c.option, "--png=" + by_option};
            E2eRun chosen = e2e_run(o);
            o.args = {"--png=" + by_machine};
            o.adapter = c.machine;
            E2eRun machine = e2e_run(o);
            ASSERT_TRUE(chosen.screen.valid && machine.screen.valid);
            EXPECT_EQ(chosen.screen.adapter, c.dump);
            bool toggled = std::string(keys).find("SHIFT") != std::string::npos;
            EXPECT_EQ(chosen.screen.graphics, c.graphics && !toggled);
            EXPECT_TRUE(chosen.screen.raw == machine.screen.raw) << chosen.screen.text();
            EXPECT_TRUE(chosen.screen.contains("Для входа в меню нажмите F10")) << chosen.screen.text();
            std::string picture = pictures.read("option.png");
            EXPECT_FALSE(picture.empty());
            EXPECT_TRUE(picture == pictures.read("machine.png")) << "the pictures differ";
        }
    }
}

// Line numbers of five digits and more keep the whole note with its ")":
// the font label after the numbers gives way first, then the note starts
// further left over the end of the title; the fields right of it stay.
TEST(ScreenE2e, PositionNoteHoldsLongLineNumbers) {
    struct Case { int lines; const char* note; };
    const Case cases[] = {{59688, "(59688 59688,1)"}, {120000, "(120000 120000,1)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        std::string text;
        for (int i = 0; i < c.lines; ++i) text += "x\r\n";
        E2eOptions o;
        o.files = {{"a-rather-long-file-name.txt", text}};
        o.args = {"a-rather-long-file-name.txt"};
        o.keys = "{CTRL-PGDN}{UP}";   // on the last "x": the note names its font
        E2eRun r = e2e_run(o);
        ASSERT_TRUE(r.screen.valid);
        std::string row = r.screen.row(2);
        EXPECT_NE(row.find(c.note), std::string::npos) << row;
        EXPECT_EQ(r.screen.cells(2, 60, 5), " РУС ") << row;
    }
}
