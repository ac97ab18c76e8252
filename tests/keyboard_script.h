// A scripted keyboard for the keyboard tests: keystrokes queued by the test,
// read through keyboard_set_source.
#pragma once
#include <deque>
#include <gtest/gtest.h>
#include "keyboard/keyboard.h"
#include "keyboard/keyboard_notes.h"
#include "keyboard/macros.h"
#include "base/settings.h"
#include "shell/program_reset.h"

struct ScriptedKeys {
    static std::deque<Keystroke>& queue() {
        static std::deque<Keystroke> q;
        return q;
    }
    static uint8_t& flags() {
        static uint8_t f = 0;
        return f;
    }
    static int& reads_past_end() {
        static int n = 0;
        return n;
    }
    static Keystroke read() {
        if (queue().empty()) {
            ++reads_past_end();
            return Keystroke{};
        }
        Keystroke k = queue().front();
        queue().pop_front();
        flags() = k.shift;
        return k;
    }
    static bool available() { return !queue().empty(); }
    static uint8_t shift_flags() { return flags(); }
    static const KeySource* source() {
        static const KeySource s = {read, available, shift_flags};
        return &s;
    }
    static void push(uint8_t scan, uint8_t ch, uint8_t shift = 0) {
        queue().push_back(Keystroke{scan, ch, shift});
    }
};

// Every keyboard test starts from the state of a fresh run: no macros, the
// primary layout, the own driver with the Cyrillic layout, an empty script.
class KeyboardFixture : public ::testing::Test {
protected:
    void SetUp() override {
        program_reset();
        ScriptedKeys::queue().clear();
        ScriptedKeys::flags() = 0;
        ScriptedKeys::reads_past_end() = 0;
        keyboard_set_source(ScriptedKeys::source());
        keyboard_note_counts = KeyboardNoteCounts{};
        settings.own_keyboard_driver = 1;
        settings.latin_layout = 0;
    }
    void TearDown() override {
        program_reset();
    }
};
