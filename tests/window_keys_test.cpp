// The pixel window's keys: SDL scan codes with modifiers to PC keystrokes.
#include <SDL_keycode.h>
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window_keys.h"

namespace {

// One key press and the single keystroke it must give. The mod field holds SDL's KMOD_ bits, while
// shift holds the SHIFT_ bits expected in the result; name only labels a failure.
struct KeyCase {
    const char* name;
    int sdl, mod;
    uint8_t scan, ch, shift;
};

// Makes a list of keystrokes comparable as text, so that a mismatch prints readable numbers. Order
// counts, the character is printed as a number (ENTER gives "(28,13,0)"), and an empty list gives
// an empty string.
std::string show(const std::vector<Keystroke>& ks) {
    std::string s;
    for (const Keystroke& k : ks)
        s += "(" + std::to_string(k.scan) + "," + std::to_string(k.ch) + "," + std::to_string(k.shift) + ")";
    return s;
}

}  // namespace

TEST(WindowKeys, EveryKeyWithItsModifiersGivesTheBiosKeyWord) {
    // NumLock in the mod column does not by itself bring N into the result: keypad 7 and the
    // keypad point expect it, while grey HOME, keypad plus and F2 with both locks expect it
    // dropped. CapsLock is still reported with ESC and F2.
    const uint8_t L = SHIFT_LEFT, C = SHIFT_CTRL, A = SHIFT_ALT, N = SHIFT_NUMLOCK, K = SHIFT_CAPSLOCK;
    // A modifier can change either half of the key word. F1 is scan 59 alone but 84 with SHIFT;
    // ENTER keeps scan 28 while CTRL turns its character from 13 into 10. Keys that type no
    // character expect 0 there.
    const KeyCase cases[] = {
        {"F1", SDL_SCANCODE_F1, 0, 59, 0, 0},
        {"F10", SDL_SCANCODE_F10, 0, 68, 0, 0},
        {"SHIFT-F1", SDL_SCANCODE_F1, KMOD_LSHIFT, 84, 0, L},
        {"CTRL-F5", SDL_SCANCODE_F5, KMOD_LCTRL, 98, 0, C},
        {"ALT-F3", SDL_SCANCODE_F3, KMOD_LALT, 106, 0, A},
        {"ALT-F10", SDL_SCANCODE_F10, KMOD_RALT, 113, 0, A},
        {"CTRL-F12", SDL_SCANCODE_F12, KMOD_RCTRL, 138, 0, C},
        {"F11", SDL_SCANCODE_F11, 0, 133, 0, 0},
        {"ALT-Q", SDL_SCANCODE_Q, KMOD_LALT, 16, 0, A},
        {"CTRL-Q", SDL_SCANCODE_Q, KMOD_LCTRL, 16, 17, C},
        {"CTRL-[", SDL_SCANCODE_LEFTBRACKET, KMOD_LCTRL, 26, 0x1B, C},
        {"ALT-1", SDL_SCANCODE_1, KMOD_LALT, 120, 0, A},
        {"ALT-0", SDL_SCANCODE_0, KMOD_LALT, 129, 0, A},
        {"ALT-minus", SDL_SCANCODE_MINUS, KMOD_LALT, 130, 0, A},
        {"ALT-equals", SDL_SCANCODE_EQUALS, KMOD_LALT, 131, 0, A},
        {"ESC", SDL_SCANCODE_ESCAPE, 0, 1, 27, 0},
        {"ENTER", SDL_SCANCODE_RETURN, 0, 28, 13, 0},
        {"SHIFT-ENTER", SDL_SCANCODE_RETURN, KMOD_LSHIFT, 28, 13, L},
        {"CTRL-ENTER", SDL_SCANCODE_RETURN, KMOD_LCTRL, 28, 10, C},
        {"BACKSPACE", SDL_SCANCODE_BACKSPACE, 0, 14, 8, 0},
        {"SHIFT-BACKSPACE", SDL_SCANCODE_BACKSPACE, KMOD_RSHIFT, 14, 8, L},
        {"CTRL-BACKSPACE", SDL_SCANCODE_BACKSPACE, KMOD_LCTRL, 14, 0x7F, C},
        {"TAB", SDL_SCANCODE_TAB, 0, 15, 9, 0},
        {"SHIFT-TAB", SDL_SCANCODE_TAB, KMOD_LSHIFT, 15, 0, L},
        {"HOME", SDL_SCANCODE_HOME, 0, 71, 0, 0},
        {"SHIFT-UP", SDL_SCANCODE_UP, KMOD_LSHIFT, 72, 0, L},
        {"CTRL-LEFT", SDL_SCANCODE_LEFT, KMOD_LCTRL, 115, 0, C},
        {"CTRL-PGUP", SDL_SCANCODE_PAGEUP, KMOD_LCTRL, 132, 0, C},
        {"CTRL-PGDN", SDL_SCANCODE_PAGEDOWN, KMOD_LCTRL, 118, 0, C},
        {"CTRL-END", SDL_SCANCODE_END, KMOD_LCTRL, 117, 0, C},
        {"DEL", SDL_SCANCODE_DELETE, 0, 83, 0, 0},
        {"SHIFT-DEL", SDL_SCANCODE_DELETE, KMOD_LSHIFT, 83, 0, L},
        {"grey HOME with NumLock (never a digit)", SDL_SCANCODE_HOME, KMOD_NUM, 71, 0, 0},
        {"keypad 7 with NumLock", SDL_SCANCODE_KP_7, KMOD_NUM, 71, '7', N},
        {"keypad 7 without", SDL_SCANCODE_KP_7, 0, 71, 0, 0},
        {"keypad 5 without", SDL_SCANCODE_KP_5, 0, 76, 0, 0},
        {"keypad point with NumLock", SDL_SCANCODE_KP_PERIOD, KMOD_NUM, 83, '.', N},
        {"SHIFT-keypad 8 with NumLock", SDL_SCANCODE_KP_8, KMOD_NUM | KMOD_LSHIFT, 72, 0, L},
        {"keypad minus", SDL_SCANCODE_KP_MINUS, 0, 74, '-', 0},
        {"keypad plus", SDL_SCANCODE_KP_PLUS, KMOD_NUM, 78, '+', 0},
        {"keypad star", SDL_SCANCODE_KP_MULTIPLY, 0, 55, '*', 0},
        {"keypad ENTER", SDL_SCANCODE_KP_ENTER, 0, 28, 13, 0},
        {"CTRL-PRTSC", SDL_SCANCODE_PRINTSCREEN, KMOD_LCTRL, 114, 0, C},
        {"ESC with CapsLock", SDL_SCANCODE_ESCAPE, KMOD_CAPS, 1, 27, K},
        {"F2 with both locks", SDL_SCANCODE_F2, KMOD_CAPS | KMOD_NUM, 60, 0, K},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new state for each row, so that nothing remembered from one key can change the result
        // of the next.
        WindowKeys k;
        std::vector<Keystroke> out;
        // WINDOW_KEY_NONE means the window did not take the key as a command of its own; the
        // keystroke comes back through out.
        EXPECT_EQ(window_key_down(k, c.sdl, c.mod, out), WINDOW_KEY_NONE);
        std::vector<Keystroke> want{{c.scan, c.ch, c.shift}};
        EXPECT_EQ(show(out), show(want));
        // The text event some desktops send after such a key adds nothing.
        out.clear();
        // This uses the same state as the key press, since the decision to drop the text depends
        // on the key before it. The text is "1" whatever the key was.
        window_text_input(k, "1", c.mod, out);
        EXPECT_TRUE(out.empty()) << show(out);
    }
}

// For a plain letter the key press gives nothing and the keystroke waits for the text event,
// because only the text tells which letter the desktop layout produced.
TEST(WindowKeys, LettersComeAsTheDesktopLayoutTypesThem) {
    struct TextCase { const char* name; const char* text; int mod; uint8_t scan, ch, shift; };
    // Characters are expected in CP866, so й is 0xA9, and the scan code is that of the key bearing
    // the letter on the PC keyboard. A capital A expects SHIFT_LEFT even though only CapsLock is
    // on, and № has scan code 0.
    const TextCase cases[] = {
        {"q", "q", 0, 16, 'q', 0},
        {"Q", "Q", KMOD_LSHIFT, 16, 'Q', SHIFT_LEFT},
        {"й (Russian desktop layout)", "й", 0, 16, 0xA9, 0},
        {"Й", "Й", KMOD_LSHIFT, 16, 0x89, SHIFT_LEFT},
        {"ё", "ё", 0, 41, 0xF1, 0},
        {"№ (no key of its own)", "№", 0, 0, 0xFC, 0},
        {"a with CapsLock", "A", KMOD_CAPS, 30, 'A', SHIFT_LEFT | SHIFT_CAPSLOCK},
        {"blank", " ", 0, 57, ' ', 0},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        WindowKeys k;
        std::vector<Keystroke> out;
        // Q is pressed in each row, yet ё expects scan 41 and the blank 57: the scan code must be
        // derived from the text and not from the key that was pressed.
        window_key_down(k, SDL_SCANCODE_Q, c.mod, out);
        EXPECT_TRUE(out.empty());
        window_text_input(k, c.text, c.mod, out);
        std::vector<Keystroke> want{{c.scan, c.ch, c.shift}};
        EXPECT_EQ(show(out), show(want));
    }
}

// The digits are collected as a decimal number while ALT is held: 1, then 16, then 169. Nothing
// may come out before ALT is released, as more digits could follow.
TEST(WindowKeys, AltWithKeypadDigitsTypesTheCharacterOfThatNumber) {
    WindowKeys k;
    std::vector<Keystroke> out;
    window_key_down(k, SDL_SCANCODE_LALT, KMOD_LALT, out);
    for (int sdl : {SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_9})
        window_key_down(k, sdl, KMOD_LALT | KMOD_NUM, out);
    EXPECT_TRUE(out.empty());
    // Releasing ALT delivers the number as a character with scan code 0. The shift byte is 0 too,
    // although NumLock is still on.
    window_key_up(k, SDL_SCANCODE_LALT, KMOD_NUM, out);
    std::vector<Keystroke> want{{0, 169, 0}};   // 169: й
    EXPECT_EQ(show(out), show(want));
    // ALT alone again types nothing.
    out.clear();
    // The collected number has to be cleared on release, or this second tap of ALT would type 169
    // again.
    window_key_down(k, SDL_SCANCODE_LALT, KMOD_LALT, out);
    window_key_up(k, SDL_SCANCODE_LALT, 0, out);
    EXPECT_TRUE(out.empty());
}

TEST(WindowKeys, TheWindowsOwnKeysReachNoProgram) {
    // A key combination that the window handles itself, and the action reported to the caller in
    // place of a keystroke.
    struct ActionCase { int sdl, mod; WindowKeyAction action; };
    const ActionCase cases[] = {
        {SDL_SCANCODE_RETURN, KMOD_LALT, WINDOW_KEY_FULLSCREEN},
        {SDL_SCANCODE_INSERT, KMOD_LSHIFT, WINDOW_KEY_PASTE},
        {SDL_SCANCODE_EQUALS, KMOD_LCTRL | KMOD_LALT, WINDOW_KEY_BIGGER},
        {SDL_SCANCODE_KP_MINUS, KMOD_LCTRL | KMOD_LALT, WINDOW_KEY_SMALLER},
        {SDL_SCANCODE_G, KMOD_LCTRL | KMOD_LALT, WINDOW_KEY_GRAB},
    };
    for (const ActionCase& c : cases) {
        WindowKeys k;
        std::vector<Keystroke> out;
        EXPECT_EQ(window_key_down(k, c.sdl, c.mod, out), c.action);
        EXPECT_TRUE(out.empty());
    }
}

TEST(WindowKeys, PasteGoesInAsABracketedPasteAndCannotEndItself) {
    WindowKeys k;
    std::vector<Keystroke> out;
    // An ESC [201~ inside the text must not end the paste and turn the rest
    // into commands.
    window_paste(k, "a\r\nб\t\x1b[201~\x1b[21~", out);
    // CR LF becomes one ENTER and the tab becomes the TAB key, both with their scan codes. Other
    // characters carry scan code 0, unlike typed letters.
    std::vector<Keystroke> want{{SCAN_PASTE_BEGIN, 0, 0}, {0, 'a', 0}, {28, 13, 0}, {0, 0xA1, 0}, {15, 9, 0}};
    // What remains of the two escape sequences once their ESC is dropped: nine ordinary
    // characters, the last of them still ahead of the real end mark.
    for (char c : std::string("[201~[21~")) want.push_back({0, uint8_t(c), 0});
    want.push_back({SCAN_PASTE_END, 0, 0});
    EXPECT_EQ(show(out), show(want));
    // After the paste the decoder must be back in its normal state.
    EXPECT_FALSE(k.decoder.in_paste);
}
