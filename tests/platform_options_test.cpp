/*
 * Runs options_read on made-up command lines and checks which fields of the global settings it
 * changes. Since the settings outlive a test, the fixture saves the fields these options touch and
 * puts them back afterwards. One test reads many options in a single call, the other mostly reads
 * them one at a time from known starting values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/settings.h"
#include "shell/options.h"

namespace {
struct PlatformOptions : ::testing::Test {
    // GoogleTest builds a new fixture for each test, so these initialisers save the values before
    // the body runs. A test that changes another setting needs it added here and in TearDown.
    int16_t adapter = settings.adapter_choice, latin = settings.latin_layout, retry = settings.printer_retry_count, spelling = settings.spelling_wanted;
    uint8_t fonts[8], own = settings.own_keyboard_driver;
    char driver[sizeof settings.printer_driver_name];
    void SetUp() override {
        std::memcpy(fonts, settings.screen_font_wanted, sizeof fonts);
        std::memcpy(driver, settings.printer_driver_name, sizeof driver);
    }
    // Runs after a failed check too, so the next test still finds the old values.
    void TearDown() override {
        settings.adapter_choice = adapter;
        settings.latin_layout = latin;
        settings.printer_retry_count = retry;
        settings.spelling_wanted = spelling;
        settings.own_keyboard_driver = own;
        std::memcpy(settings.screen_font_wanted, fonts, sizeof fonts);
        std::memcpy(settings.printer_driver_name, driver, sizeof driver);
    }
    // args is taken by value to give writable strings that live until the call returns. argc
    // leaves out the closing null: one option makes three pointers and argc 2.
    static void read(std::vector<std::string> args) {
        std::vector<char*> argv;
        static char name[] = "skriban";
        argv.push_back(name);
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        options_read(int(argv.size()) - 1, argv.data());
    }
};
}  // namespace

TEST_F(PlatformOptions, TheOptionTableSetsTheGlobals) {
    // Set beforehand so that the 0 expected below shows that the call itself cleared it.
    settings.screen_font_wanted[5] = 1;
    read({"-AH", "-F2-", "-F6+", "-F9-", "-L", "-*120", "-Ptest.drv", "-S-", "file.txt", "--keys=x", "-Q"});
    EXPECT_EQ(settings.adapter_choice, 1);
    EXPECT_EQ(settings.screen_font_wanted[2], 0);
    EXPECT_EQ(settings.screen_font_wanted[5], 0);   // fonts 5-7 are off before the options
    EXPECT_EQ(settings.screen_font_wanted[6], 1);
    EXPECT_EQ(settings.screen_font_wanted[1], 1);
    EXPECT_EQ(settings.own_keyboard_driver, 0);
    EXPECT_EQ(settings.latin_layout, 1);
    EXPECT_EQ(settings.printer_retry_count, 120);
    EXPECT_STREQ(settings.printer_driver_name, "test.drv");
    EXPECT_EQ(settings.spelling_wanted, 0);
}

TEST_F(PlatformOptions, SingleOptionsEdgeCases) {
    // -S switches on only with a plus. 99999 stops at 32767, the int16_t maximum, where plain
    // narrowing would give -31073.
    struct Case { const char* arg; int16_t* global; int expect; } cases[] = {
        {"-AC", &settings.adapter_choice, 3}, {"-AE", &settings.adapter_choice, 4}, {"-AM", &settings.adapter_choice, 0},
        {"-AX", &settings.adapter_choice, -1}, {"-R", &settings.latin_layout, 0}, {"-S+", &settings.spelling_wanted, 1},
        {"-Sx", &settings.spelling_wanted, 0}, {"-S", &settings.spelling_wanted, 0}, {"-*", &settings.printer_retry_count, 0},
        {"-*99999", &settings.printer_retry_count, 32767}, {"-W5", &settings.adapter_choice, -1},
    };
    for (const Case& c : cases) {
        // Presets keep one case from leaking into the next; for -W5 the expected -1 is this
        // preset, left alone.
        settings.adapter_choice = -1;
        settings.latin_layout = 1;
        settings.spelling_wanted = 1;
        settings.printer_retry_count = 50;
        read({c.arg});
        EXPECT_EQ(*c.global, c.expect) << c.arg;
    }
    read({"-F5"});
    EXPECT_EQ(settings.screen_font_wanted[5], 0);   // without a sign: off
    read({"-F1"});
    EXPECT_EQ(settings.screen_font_wanted[1], 0);
    read({"-F1+", "-F9+"});
    EXPECT_EQ(settings.screen_font_wanted[1], 1);
    EXPECT_EQ(settings.own_keyboard_driver, 1);
    // The name must arrive whole, so the setting needs room for at least 301 bytes with the
    // terminator.
    std::string long_name = "-P" + std::string(300, 'd');
    read({long_name});
    EXPECT_EQ(std::strlen(settings.printer_driver_name), 300u);  // host paths are long
}
