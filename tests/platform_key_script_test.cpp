/*
 * Checks how a script text becomes keystrokes in two steps: key_script_parse turns the whole text
 * into ScriptKey values, and key_script_deliver turns them one by one into scan code, character
 * and shift state. The lock state travels from key to key beside them, so the order of delivery
 * matters. The good scripts go through a shared helper; the bad ones call the parser directly and
 * look at the line, column and token it reports.
 */
#include <gtest/gtest.h>

#include "platform/key_script.h"

namespace {
// The one copy of locks goes into each delivery, so a lock switched by one key still holds for the
// keys after it. EXPECT rather than ASSERT, because ASSERT can't be used in a function that
// returns a value.
std::vector<Keystroke> deliver(const std::string& text, uint8_t locks = 0) {
    std::vector<ScriptKey> keys;
    KeyScriptError e;
    EXPECT_TRUE(key_script_parse(text, keys, e)) << text << ": " << e.reason << " " << e.token;
    std::vector<Keystroke> out;
    for (const ScriptKey& k : keys) {
        Keystroke s;
        // A key may yield no keystroke: {CAPSLOCK} and {NUMLOCK} only change the locks.
        if (key_script_deliver(k, locks, s)) out.push_back(s);
    }
    return out;
}
}  // namespace

// What a PC BIOS delivers for each key of the script.
TEST(PlatformKeyScript, KeysDeliverWhatThePcBiosDelivers) {
    // ch is the CP866 byte. A number in braces is a character code and finds its key: {65} comes
    // out like A, Shift included. A character without a key, such as {200} or №, has scan code 0.
    // A negative number is a bare scan code, so {-59} equals {F1}.
    struct Case { const char* script; uint8_t scan, ch, shift; } cases[] = {
        {"a", 30, 'a', 0}, {"A", 30, 'A', SHIFT_LEFT}, {"1", 2, '1', 0}, {"!", 2, '!', SHIFT_LEFT},
        {"~", 41, '~', SHIFT_LEFT}, {"\\", 43, '\\', 0}, {"/", 53, '/', 0}, {"?", 53, '?', SHIFT_LEFT},
        {"}", 27, '}', SHIFT_LEFT}, {"{{}", 26, '{', SHIFT_LEFT}, {"{ }", 57, ' ', 0}, {" ", 57, ' ', 0},
        {"\t", 15, 9, 0},
        {"й", 16, 0xA9, 0}, {"Й", 16, 0x89, SHIFT_LEFT}, {"ё", 27, 0xF1, 0}, {"Ё", 27, 0xF0, SHIFT_LEFT},
        {"ю", 52, 0xEE, 0}, {"я", 44, 0xEF, 0}, {"э", 40, 0xED, 0}, {"ъ", 41, 0xEA, 0}, {"№", 0, 0xFC, 0},
        {"{F1}", 59, 0, 0}, {"{f10}", 68, 0, 0}, {"{Ф1}", 59, 0, 0}, {"{SHIFT-F3}", 86, 0, SHIFT_LEFT},
        {"{CTRL-F10}", 103, 0, SHIFT_CTRL}, {"{ALT-F9}", 112, 0, SHIFT_ALT}, {"{ДОП-Ф9}", 112, 0, SHIFT_ALT},
        {"{ENTER}", 28, 13, 0}, {"{ВВОД}", 28, 13, 0}, {"{ESC}", 1, 27, 0}, {"{ОТКАЗ}", 1, 27, 0},
        {"{BACKSPACE}", 14, 8, 0}, {"{TAB}", 15, 9, 0}, {"{BACKTAB}", 15, 0, SHIFT_LEFT},
        {"{SHIFT-ENTER}", 28, 13, SHIFT_LEFT}, {"{SHIFT-BACKSPACE}", 14, 8, SHIFT_LEFT},
        {"{PRTSC}", 55, '*', 0}, {"{HOME}", 71, 0, 0}, {"{DEL}", 83, 0, 0}, {"{УДЛ}", 83, 0, 0},
        {"{MINUS}", 74, '-', 0}, {"{PLUS}", 78, '+', 0}, {"{SHIFT-MINUS}", 74, '-', SHIFT_LEFT},
        {"{SHIFT-UP}", 72, 0, SHIFT_LEFT}, {"{REPEAT}", 76, 0, SHIFT_LEFT}, {"{ПОВТОР}", 76, 0, SHIFT_LEFT},
        {"{CTRL-PGUP}", 132, 0, SHIFT_CTRL}, {"{CTRL-HOME}", 119, 0, SHIFT_CTRL},
        {"{ALT-1}", 120, 0, SHIFT_ALT}, {"{ALT-0}", 129, 0, SHIFT_ALT}, {"{ALT-HYPEN}", 130, 0, SHIFT_ALT},
        {"{ALT-A}", 30, 0, SHIFT_ALT}, {"{ALT-Q}", 16, 0, SHIFT_ALT}, {"{CTRL-A}", 30, 1, SHIFT_CTRL},
        {"{CTRL-Q}", 16, 17, SHIFT_CTRL}, {"{CTRL-Z}", 44, 26, SHIFT_CTRL},
        {"{65}", 30, 'A', SHIFT_LEFT}, {"{13}", 28, 13, 0}, {"{169}", 16, 0xA9, 0}, {"{200}", 0, 200, 0},
        {"{-59}", 59, 0, 0}, {"{-53}", 53, 0, 0},
        {"{KP7}", 71, 0, 0}, {"{KP.}", 83, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<Keystroke> k = deliver(c.script);
        // ASSERT, since k[0] must not be read from an empty vector.
        ASSERT_EQ(k.size(), 1u) << c.script;
        EXPECT_EQ(k[0].scan, c.scan) << c.script;
        EXPECT_EQ(k[0].ch, c.ch) << c.script;
        EXPECT_EQ(k[0].shift, c.shift) << c.script;
    }
}

TEST(PlatformKeyScript, LocksChangeLettersAndTheKeypad) {
    // CapsLock: a capital is typed without Shift, a small letter with it.
    std::vector<Keystroke> k = deliver("{CAPSLOCK}Aaй{CAPSLOCK}A");
    ASSERT_EQ(k.size(), 4u);
    EXPECT_EQ(k[0].shift, SHIFT_CAPSLOCK);
    EXPECT_EQ(k[1].shift, SHIFT_CAPSLOCK | SHIFT_LEFT);
    EXPECT_EQ(k[2].shift, SHIFT_CAPSLOCK | SHIFT_LEFT);
    // The second {CAPSLOCK} has switched the lock off, so the capital needs Shift again.
    EXPECT_EQ(k[3].shift, SHIFT_LEFT);
    // Without NumLock {KP7} gives character 0, as the table above shows; with it the keypad gives
    // digits.
    k = deliver("{NUMLOCK}{KP0}{KP5}{HOME}");
    ASSERT_EQ(k.size(), 3u);
    EXPECT_EQ(k[0].scan, 82);
    EXPECT_EQ(k[0].ch, '0');
    EXPECT_EQ(k[1].ch, '5');
    EXPECT_EQ(k[2].ch, 0);  // the grey key has no digit
    EXPECT_EQ(k[2].shift, SHIFT_NUMLOCK);
}

TEST(PlatformKeyScript, LineEndsAreIgnored) {
    // Enter has to be written as {ENTER} or {13}; a line break only lays out the script.
    std::vector<Keystroke> k = deliver("a\r\nb\n\nc");
    ASSERT_EQ(k.size(), 3u);
    EXPECT_EQ(k[2].ch, 'c');
    EXPECT_TRUE(deliver("").empty());
    EXPECT_EQ(deliver("\xEF\xBB\xBFx").size(), 1u);  // a byte-order mark is no key
}

TEST(PlatformKeyScript, BadTokensNamePositionAndToken) {
    // Lines and columns count from 1, and columns count characters, not bytes: ёж takes four
    // bytes, yet {WAIT} stands in column 3. An unclosed token ends at the line end, and a broken
    // byte is reported as printable text.
    struct Case { const char* script; int line, column; const char* token; } cases[] = {
        {"ab{FOO}c", 1, 3, "{FOO}"},
        {"ab\nxy{F1", 2, 3, "{F1"},
        {"{F1\n}", 1, 1, "{F1"},
        {"{}", 1, 1, "{}"},
        {"ёж{WAIT}", 1, 3, "{WAIT}"},
        {"{256}", 1, 1, "{256}"},
        {"{-0}", 1, 1, "{-0}"},
        {"{ALT-5X}", 1, 1, "{ALT-5X}"},
        {"a\u0085", 1, 2, "\u0085"},   // a control character of Unicode has no key
        {"a\xFFz", 1, 2, "\\xFF"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptKey> keys;
        KeyScriptError e;
        EXPECT_FALSE(key_script_parse(c.script, keys, e)) << c.script;
        EXPECT_EQ(e.line, c.line) << c.script;
        EXPECT_EQ(e.column, c.column) << c.script;
        EXPECT_EQ(e.token, c.token) << c.script;
        EXPECT_FALSE(e.reason.empty());
    }
}
