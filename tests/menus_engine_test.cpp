// The menu engine in-process: what run_menu returns and leaves in
// menu_exit_key for each kind of key, and the bar it builds.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "machine_reset.h"
#include "keyboard/keyboard.h"
#include "keyboard/macros.h"
#include "screen/menu_engine.h"
#include "platform/cp866.h"
#include "platform/pc.h"
#include "screen/adapter.h"
#include "screen/status.h"
#include "base/settings.h"
#include "shell/program_reset.h"

namespace {

class MenusEngine : public ::testing::Test {
protected:
    void SetUp() override {
        // characters as the key script gives them (no own keyboard driver)
        machine_reset_for_test(nullptr);
    }
    void TearDown() override {
        pc_keys_script(nullptr);
        program_reset();
    }

    static const MenuItem* table() {
        static const MenuItem items[3] = {
            {CP866("Фрукт "), "Alpha ", CP866("первый"), "first"},
            {CP866("Ягода "), "Beta ", CP866("второй"), "second"},
            {CP866("Яблоко "), "Bravo ", CP866("третий"), "third"},
        };
        return items;
    }
};

TEST_F(MenusEngine, ChoiceAndExitKey) {
    struct Case { int16_t language; const char* keys; int16_t initial, index; KeyCode exit_key; } cases[] = {
        {0, "{ENTER}", 0, 0, 0},
        {0, "{ENTER}", 2, 2, 0},
        {0, "{RIGHT}{RIGHT}{RIGHT}{ENTER}", 0, 0, 0},   // the last wraps to the first
        {0, "{LEFT}{ENTER}", 0, 2, 0},                  // the first to the last
        {0, " {ENTER}", 0, 1, 0},
        {0, "{END}{ENTER}", 0, 2, 0},
        {0, "{END}{HOME}{ENTER}", 0, 0, 0},
        {0, "{DOWN}zq{ENTER}", 1, 1, 0},                // keys without meaning are ignored
        {0, "{ESC}", 1, -1, KEY_ESC},
        {0, "{F10}", 1, -1, KEY_F10},
        {0, "{ALT-5}", 0, -1, KEY_ALT_5},
        {0, "{ALT-0}", 0, -1, KEY_ALT_0},
        // hot keys without case; of two labels with one letter the first
        {0, "b", 0, 1, 0},
        {0, "B", 2, 1, 0},
        {0, "a", 2, 0, 0},
        {1, "я", 0, 1, 0},
        {1, "ф", 2, 0, 0},
        {1, "b", 0, -2, 0},   // a Latin letter begins no Russian label: no choice
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        settings.message_language = c.language;
        ASSERT_TRUE(pc_keys_script(c.keys));
        if (c.index == -2) {
            // the menu waits for more keys; the exit key says nothing was chosen
            EXPECT_THROW(run_menu(table(), 3, c.initial), std::runtime_error);
            EXPECT_EQ(menu_bar.exit_key, 0);
            continue;
        }
        EXPECT_EQ(run_menu(table(), 3, c.initial), c.index);
        EXPECT_EQ(menu_bar.exit_key, c.exit_key);
    }
}

TEST_F(MenusEngine, BarAndItemStarts) {
    settings.message_language = 0;
    build_menu_bar(table(), 3);
    EXPECT_STREQ(menu_bar.text, "Alpha Beta Bravo ");
    const int16_t want[] = {0, 6, 11, 17};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(menu_bar.item_start[i], want[i]) << i;
    // the bar on row 1, the highlighted item inverted without its blank
    ASSERT_TRUE(pc_keys_script("{RIGHT}"));
    EXPECT_THROW(run_menu(table(), 3, 0), std::runtime_error);
    ScreenSnapshot s;
    video_snapshot(s);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.ch[1]), 17), "Alpha Beta Bravo ");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.ch[0]), 6), "second");
    for (int c = 0; c < 17; ++c) {
        bool inverted = s.attr[1][c] != s.attr[1][79];
        EXPECT_EQ(inverted, c >= 6 && c <= 9) << c;
    }
}

}  // namespace
