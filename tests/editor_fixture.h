// The editor tests run the edit loop in-process on a text of their own in a
// framed window, with keys from a script written as in a key file
// ("abc{ENTER}{F10}") and the screen read back from the emulated PC.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "editor/edit_loop.h"
#include "editor/edit_state.h"
#include "keyboard/keyboard.h"
#include "keyboard/macros.h"
#include "platform/cp866.h"
#include "platform/key_script.h"
#include "platform/pc.h"
#include "screen/adapter.h"
#include "screen/status.h"
#include "screen/window.h"
#include "shell/config.h"
#include "base/settings.h"
#include "text/text_store.h"

#include "machine_reset.h"
#include "script_keys.h"

// Keys typed by someone who waits for the program: one is ready only once
// the program has waited since its last read.  A script that runs out gives
// F10, which ends the edit loop.
struct EditorFrontEnd : FrontEnd {
    std::deque<Keystroke> keys;
    bool waited = false;
    void present() override {}
    bool key_ready() override { return waited; }
    Keystroke next_key() override {
        waited = false;
        if (keys.empty()) return Keystroke{68, 0, 0};
        Keystroke k = keys.front();
        keys.pop_front();
        return k;
    }
    void idle(int) override { waited = true; }
    bool real_time() const override { return false; }
};

class EditorFixture : public ::testing::Test {
public:
    // The text window: screen rows 4..13, columns 1..40 inside a double frame.
    static constexpr int TOP = 4, LEFT = 1, ROWS = 10, COLS = 40;

    TextBuffer t{};
    EditorFrontEnd fe;

    void SetUp() override {
        machine_reset_for_test(&fe);
        settings.spelling_available = 0;
        settings.tab_ruler[0] = 0;
        text_init(&t);
        t.flags = 0;   // TEXT mode unless a test asks for DOC
        status_show_title("T");   // the note follows the title
        window_define();
    }
    void TearDown() override {
        text_clear(&t);
        program_reset();
        pc_set_front_end(nullptr);
    }

    static void window_define() {
        define_window("T", frame_double | show_title, TOP, LEFT, ROWS, COLS, 0x07, TOP, LEFT,
                      TOP + ROWS - 1, LEFT + COLS - 1, 3, 0, 24, 79);
    }

    // Queues the keys of a key-file script (UTF-8, names in braces).
    void keys(const std::string& script) {
        script_keys(fe.keys, script);
    }

    // Runs the loop on t until the script is used up (F10 ends it).
    KeyCode run(const std::string& script, KeyCode first_key = 0, int single_line = 0) {
        keys(script);
        return edit_loop(&t, first_key, single_line);
    }

    // Lines given in UTF-8 (leading blanks become the indent).
    void lines(const std::vector<std::string>& text) {
        text_clear(&t);
        for (const std::string& s : text) {
            line_insert_stored(&t, 0, cp866_from_utf8(s).c_str());
            text_next(&t);
        }
        text_move_top(&t);
        t.row = 0;
        t.column = 0;
    }

    // Stored line n as the user sees it: indent blanks and the characters, UTF-8.
    std::string line(int32_t n) {
        int32_t back = t.line_no;
        text_goto(&t, n);
        std::string s;
        if (text_has_line(&t)) {
            LineBuffer b;
            line_get(&t, b.chars, b.attrs);
            s = std::string(size_t(line_indent(&t)), ' ') + utf8_from_cp866(b.chars);
        }
        text_goto(&t, back);
        return s;
    }
    int indent_of(int32_t n) {
        int32_t back = t.line_no;
        text_goto(&t, n);
        int i = line_indent(&t);
        text_goto(&t, back);
        return i;
    }
    std::vector<uint8_t> attrs_of(int32_t n) {
        int32_t back = t.line_no;
        text_goto(&t, n);
        LineBuffer b;
        b.chars[0] = 0;
        line_get(&t, b.chars, b.attrs);
        std::vector<uint8_t> a(b.attrs, b.attrs + strlen(b.chars));
        text_goto(&t, back);
        return a;
    }

    // Window row r (0-based inside the frame), trailing blanks dropped, UTF-8.
    static std::string row(int r, int n = COLS) {
        std::string s;
        for (int c = 0; c < n; ++c) s += char(video_cell_get(TOP + r, LEFT + c).ch);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return utf8_from_cp866(s);
    }
    static std::string screen_row(int r) {
        std::string s;
        for (int c = 0; c < 80; ++c) s += char(video_cell_get(r, c).ch);
        return utf8_from_cp866(s);
    }
    static bool inverted(int r, int c) {
        return video_cell_get(TOP + r, LEFT + c).attr == (0x07 ^ 0x77);
    }
};
