// The robustness tests run the program in-process: the stand-in PC with a
// scripted front-end, the ten windows, the main window loop.  The front-end
// watches every key it hands out (a hook runs before each) and everything
// row 0 showed while the program waited.
#pragma once
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <functional>
#include <stdexcept>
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
#include "base/errors.h"
#include "base/settings.h"
#include "shell/startup.h"
#include "editor/window_frames.h"
#include "text/blocks.h"
#include "text/heap.h"
#include "text/text_store.h"

#include "../fuzz/robust_check.h"
#include "machine_reset.h"

// The script ran out while the program still wanted keys (the end of a
// session that could not come back to the main loop by itself).
struct SessionOver : std::runtime_error {
    SessionOver() : std::runtime_error("the key script is used up") {}
};

// The program ended itself (Exit from the menu, or a fatal error): the
// front-end turns the exit into this, so that the test goes on.
struct ProgramExited {
    int code;
};

struct RobustFrontEnd : FrontEnd {
    struct Key { Keystroke k; bool pure; };
    std::deque<Key> keys;
    bool waited = false;
    // Called before each key is handed out, with the key.
    std::function<void(const Key&)> before_key;
    // Once the script is used up: ESC and ALT-1 in turn, so that messages,
    // prompts and menus close and the window loop returns; after that many
    // the session is stuck.
    int drain_left = 0;
    bool draining = false;
    std::vector<std::string> row0_seen;
    long keys_given = 0;

    void present() override { note_row0(); }
    bool key_ready() override { return waited; }
    void idle(int) override {
        waited = true;
        note_row0();
    }
    bool real_time() const override { return false; }
    long exits = 0;
    void on_exit(int code) override {
        ++exits;
        throw ProgramExited{code};
    }
    Keystroke next_key() override {
        waited = false;
        note_row0();
        Key key;
        if (!keys.empty()) {
            key = keys.front();
            keys.pop_front();
        } else {
            if (!draining) { draining = true; drain_left = 64; }
            if (drain_left-- <= 0) throw SessionOver();
            key.k = drain_left % 2 ? Keystroke{1, 27, 0} : Keystroke{120, 0, SHIFT_ALT};
            key.pure = false;
        }
        if (before_key) before_key(key);
        ++keys_given;
        return key.k;
    }
    void note_row0() {
        std::string s;
        for (int c = 0; c < 80; ++c) s += char(video_cell_get(0, c).ch);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        if (!s.empty() && (row0_seen.empty() || row0_seen.back() != s)) row0_seen.push_back(s);
    }
    bool row0_showed(const char* text) const {
        for (const std::string& s : row0_seen)
            if (s.find(text) != std::string::npos) return true;
        return false;
    }
    // Keys of a key-file script; `pure` marks keys that never change a text.
    void push(const std::string& script, bool pure = false) {
        std::vector<ScriptKey> list;
        KeyScriptError error;
        if (!key_script_parse(script, list, error))
            throw std::invalid_argument("bad key script: " + script + ": " + error.reason);
        uint8_t locks = 0;
        for (const ScriptKey& k : list) {
            Keystroke s;
            if (key_script_deliver(k, locks, s)) keys.push_back(Key{s, pure});
        }
    }
};

class RobustSession : public ::testing::Test {
public:
    RobustFrontEnd fe;
    std::string saved_cwd;

    void SetUp() override {
        // Random keys load, save, walk directories and start programs: the
        // session runs in a scratch directory, and nothing outside the
        // scratch area can be written, nor a program started.
        saved_cwd = dos_get_cwd();
        std::string work = robust_scratch_path("session");
        ::mkdir(work.c_str(), 0700);
        ASSERT_EQ(dos_chdir(work.c_str()), 0);
        dos_set_root(work.substr(0, work.size() - std::string("/session").size()).c_str());
        machine_reset_for_test(&fe);
        settings.own_keyboard_driver = 1;
        settings.spelling_available = settings.spelling_on_typing = 0;
        dos_faults() = DosFaults{};
        settings.tab_ruler[0] = 0;
        screen_init(0);
        run_state.startup_done = 1;
        setenv("SKRIBAN_CLOCK", "2026-03-14 09:26:53", 1);
    }
    void TearDown() override {
        dos_set_root(nullptr);
        if (!saved_cwd.empty() && ::chdir(saved_cwd.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << saved_cwd;
        dos_faults() = DosFaults{};
        program_reset();
        pc_set_front_end(nullptr);
        dos_mem_set_limit(256ull << 20);
    }

    // The main window loop until the script is used up and the loop is
    // back, or the program ended itself with status 0 (Exit); false when
    // the session got stuck (SessionOver).  The status of the last exit.
    int exit_code = -1;
    bool run_main_loop(long max_passes = 1000000) {
        redraw_all_windows();
        KeyCode first = 0;
        try {
            for (long pass = 0; pass < max_passes; ++pass) {
                first = main_loop_pass(first);
                if (fe.draining && fe.keys.empty() && first == 0) return true;
            }
        } catch (const SessionOver&) {
            return false;
        } catch (const ProgramExited& e) {
            exit_code = e.code;
            return e.code == 0;
        }
        return false;
    }

    // Lines (CP866) into a window's text, cursor on the first line.
    static void fill(int w, const std::vector<std::string>& lines) {
        TextBuffer* t = window_table.slots[w].text;
        text_clear(t);
        for (const std::string& s : lines) {
            line_insert_stored(t, 0, s.c_str());
            text_next(t);
        }
        text_move_top(t);
    }

    // The text a window shows now: while its loop runs, the loop's copy.
    static const TextBuffer* live_text(int w) {
        if (edit_state.active && edit_state.caller_text == window_table.slots[w].text) return &edit_state.work;
        return window_table.slots[w].text;
    }
};
