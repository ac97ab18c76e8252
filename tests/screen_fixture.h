// The screen tests start from a freshly powered-on emulated machine with the
// screen not yet initialised; `start` picks the machine and the mode.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/pc.h"
#include "screen/adapter.h"
#include "screen/screen_fonts.h"
#include "screen/status.h"
#include "screen/window.h"
#include "base/settings.h"
#include "shell/program_reset.h"

class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override { reset_all(); }
    void TearDown() override { reset_all(); }

    static void reset_all() {
        program_reset();
        pc_set_machine_adapter(ADAPTER_EGA);
        settings.adapter_choice = -1;
        settings.message_language = 1;
        settings.own_keyboard_driver = 1;
        settings.latin_layout = 0;
        screen_reset();
        status_reset();
    }

    // machine: what the emulated PC has; choice: the -A option (-1 detect).
    static void start(AdapterKind machine, int16_t choice, int16_t graphics) {
        pc_set_machine_adapter(machine);
        video_reset();
        settings.adapter_choice = choice;
        screen_init(graphics);
    }

    static uint8_t ch(int r, int c) { return video_read(screen_adapter.params.text_segment, uint32_t(r * 160 + c * 2)); }
    static uint8_t at(int r, int c) { return video_read(screen_adapter.params.text_segment, uint32_t(r * 160 + c * 2 + 1)); }
    // Characters of a row in text video memory.
    static std::string text(int r, int c = 0, int n = 80) {
        std::string s;
        for (int i = 0; i < n; ++i) s += char(ch(r, c + i));
        return s;
    }
    // The characters as the cell records hold them (both modes).
    static std::string cells(int r, int c = 0, int n = 80) {
        std::string s;
        for (int i = 0; i < n; ++i) s += char(video_cell_get(r, c + i).ch);
        return s;
    }
    // A whole-screen window with one attribute, the clip given.
    static void whole_screen(ScreenAttr attr, int top = 0, int left = 0, int bottom = 24, int right = 79) {
        define_window(nullptr, 0, 0, 0, 25, 80, attr, int16_t(top), int16_t(left), int16_t(bottom),
                      int16_t(right), 0, 0, 24, 79);
    }
};
