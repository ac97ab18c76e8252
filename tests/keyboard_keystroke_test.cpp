// read_keystroke and get_key on a scripted keyboard; the key-name table and
// the brace forms.
#include <string>
#include "keyboard/key_names.h"
#include "keyboard/key_text.h"
#include "keyboard_script.h"

namespace {

// One-letter names for the shift-state bits, so that a table row can combine them, as S | C for
// Shift with CapsLock.
constexpr uint8_t S = SHIFT_LEFT, R = SHIFT_RIGHT, C = SHIFT_CAPSLOCK, N = SHIFT_NUMLOCK;

// One key press, the settings in force when it is read, and the code expected. ch is the character
// as the keyboard delivers it, before the layout tables, and 0 for a key that brings none. In
// expect, characters are positive, commands such as KEY_F1 (-59) are negative, and 0 is a key that
// yields no code.
struct KeystrokeCase {
    const char* what;
    uint8_t scan, ch, flags;
    uint8_t own;       // settings.own_keyboard_driver
    int16_t latin;     // settings.latin_layout
    bool alternative;  // the alternative layout pair
    KeyCode expect;
};

// Scan code and character decide together: scan 92 with 'x' is a character, without one it is
// SHIFT-F9. The layout tables apply with the own driver on and the Latin layout off; even then
// 0xA9 or the control code 17 passes as it came. CapsLock acts as Shift for letters, and both
// together still give the capital 0x89.
const KeystrokeCase keystroke_cases[] = {
    // the layout tables
    {"Q gives й", 16, 'q', 0, 1, 0, false, 0xA9},
    {"Shift-Q gives Й", 16, 'Q', S, 1, 0, false, 0x89},
    {"right Shift-Q gives Й", 16, 'Q', R, 1, 0, false, 0x89},
    {"CapsLock-Q gives Й", 16, 'Q', C, 1, 0, false, 0x89},
    {"Shift-CapsLock-Q gives Й", 16, 'q', S | C, 1, 0, false, 0x89},
    {"Q with the Latin layout", 16, 'q', 0, 1, 1, false, 'q'},
    {"Q with an outside driver", 16, 'q', 0, 0, 0, false, 'q'},
    {"Q on the alternative pair", 16, 'q', 0, 1, 0, true, 0xA9},
    {"the [ key gives х", 26, '[', 0, 1, 0, false, 0xE5},
    {"the ] key gives ё", 27, ']', 0, 1, 0, false, 0xF1},
    {"Shift-] gives Ё", 27, '}', S, 1, 0, false, 0xF0},
    {"the ' key gives э", 40, '\'', 0, 1, 0, false, 0xED},
    {"the \\ key gives э", 43, '\\', 0, 1, 0, false, 0xED},
    {"the grave key gives ъ", 41, '`', 0, 1, 0, false, 0xEA},
    {"Shift-grave gives Ъ", 41, '~', S, 1, 0, false, 0x9A},
    {"the / key stays /", 53, '/', 0, 1, 0, false, '/'},
    {"Shift-/ gives ?", 53, '?', S, 1, 0, false, '?'},
    {"Shift-. gives Ю", 52, '>', S, 1, 0, false, 0x9E},
    {"Shift-2 gives the double quote", 3, '@', S, 1, 0, false, '"'},
    {"Shift-4 gives ;", 5, '$', S, 1, 0, false, ';'},
    {"Shift-4 with the Latin layout", 5, '$', S, 1, 1, false, '$'},
    {"the digit 1", 2, '1', 0, 1, 0, false, '1'},
    {"a blank", 57, ' ', 0, 1, 0, false, ' '},
    {"a character of an outside driver", 16, 0xA9, 0, 1, 0, false, 0xA9},
    {"CTRL-Q is a control character", 16, 17, 0, 1, 0, false, 17},
    {"ALT-Q is a macro key", 16, 0, 0, 1, 0, false, 0},
    {"ALT-. is a macro key too", 52, 0, 0, 1, 0, false, 0},
    {"ALT-/ is an unnamed command key", 53, 0, 0, 1, 0, false, -53},
    {"scan 92 with a character is a character key", 92, 'x', 0, 1, 0, false, 'x'},
    {"scan 92 without one is SHIFT-F9", 92, 0, S, 1, 0, false, KEY_SHIFT_F9},
    // the keys of the main block with codes of their own
    {"ESC", 1, 27, 0, 1, 0, false, KEY_ESC},
    {"BACKSPACE", 14, 8, 0, 1, 0, false, KEY_BACKSPACE},
    {"SHIFT-BACKSPACE", 14, 8, S, 1, 0, false, KEY_SHIFT_BACKSPACE},
    {"CTRL-BACKSPACE", 14, 0x7F, 0, 1, 0, false, KEY_BACKSPACE},
    {"ALT-BACKSPACE", 14, 0, 0, 1, 0, false, KEY_BACKSPACE},
    {"TAB", 15, 9, 0, 1, 0, false, KEY_TAB},
    {"SHIFT-TAB", 15, 0, S, 1, 0, false, KEY_BACKTAB},
    {"ENTER", 28, 13, 0, 1, 0, false, KEY_ENTER},
    {"SHIFT-ENTER", 28, 13, S, 1, 0, false, KEY_SHIFT_ENTER},
    {"CTRL-ENTER", 28, 10, 0, 1, 0, false, KEY_ENTER},
    {"PRTSC (keypad *)", 55, '*', 0, 1, 0, false, KEY_PRTSC},
    // the keypad
    {"keypad 7 with NumLock", 71, '7', N, 1, 0, false, '7'},
    {"keypad . with NumLock", 83, '.', N, 1, 0, false, '.'},
    {"keypad 7 with NumLock and Shift", 71, 0, N | S, 1, 0, false, '7'},
    {"HOME", 71, 0, 0, 1, 0, false, KEY_HOME},
    {"keypad 5", 76, 0, 0, 1, 0, false, KEY_PAD5},
    {"SHIFT with keypad 8", 72, '8', S, 1, 0, false, KEY_SHIFT_UP},
    {"SHIFT-DEL", 83, '.', S, 1, 0, false, KEY_SHIFT_DEL},
    {"keypad minus", 74, '-', 0, 1, 0, false, KEY_MINUS},
    {"keypad minus with NumLock", 74, '-', N, 1, 0, false, KEY_MINUS},
    {"keypad minus with Shift", 74, '-', S, 1, 0, false, KEY_SHIFT_MINUS},
    {"keypad plus with NumLock", 78, '+', N, 1, 0, false, KEY_PLUS},
    {"keypad plus with Shift", 78, '+', S, 1, 0, false, KEY_SHIFT_PLUS},
    // extended keys
    {"F1", 59, 0, 0, 1, 0, false, KEY_F1},
    {"F10", 68, 0, 0, 1, 0, false, KEY_F10},
    {"ALT-F10", 113, 0, 0, 1, 0, false, KEY_ALT_F10},
    {"ALT-1", 120, 0, 0, 1, 0, false, KEY_ALT_1},
    {"ALT-0", 129, 0, 0, 1, 0, false, KEY_ALT_0},
    {"CTRL-PGUP", 132, 0, 0, 1, 0, false, KEY_CTRL_PGUP},
};

class KeyboardKeystroke : public KeyboardFixture {};

TEST_F(KeyboardKeystroke, TranslatesTheTableOfKeys) {
    for (const KeystrokeCase& c : keystroke_cases) {
        // Every row sets all three settings, so a row's result does not depend on the one before
        // it.
        settings.own_keyboard_driver = c.own;
        settings.latin_layout = c.latin;
        layout_pair_select(c.alternative);
        ScriptedKeys::push(c.scan, c.ch, c.flags);
        EXPECT_EQ(read_keystroke(), c.expect) << c.what;
        // No row holds F9 or CTRL-F9, so reading the key must leave the layout and the pair as the
        // row set them.
        EXPECT_EQ(settings.latin_layout, c.latin) << c.what;
        EXPECT_EQ(layout_alternative_active(), c.alternative) << c.what;
        // key_state keeps the raw pair: after scan 16 with 'q', last_char is 'q' although the
        // result was 0xA9.
        EXPECT_EQ(key_state.last_scan, c.scan) << c.what;
        EXPECT_EQ(key_state.last_char, c.ch) << c.what;
    }
}

TEST_F(KeyboardKeystroke, F9AndCtrlF9SwitchTheLayout) {
    ScriptedKeys::push(67, 0);
    // read_keystroke switches the layout and still returns the key; holding F9 back from the
    // caller is left to get_key.
    EXPECT_EQ(read_keystroke(), KEY_F9);
    EXPECT_EQ(settings.latin_layout, 1);
    ScriptedKeys::push(16, 'q');
    EXPECT_EQ(read_keystroke(), 'q');
    ScriptedKeys::push(67, 0);
    EXPECT_EQ(read_keystroke(), KEY_F9);
    EXPECT_EQ(settings.latin_layout, 0);

    ScriptedKeys::push(102, 0);
    EXPECT_EQ(read_keystroke(), KEY_CTRL_F9);
    EXPECT_TRUE(layout_alternative_active());
    ScriptedKeys::push(102, 0);
    EXPECT_EQ(read_keystroke(), KEY_CTRL_F9);
    EXPECT_FALSE(layout_alternative_active());
}

TEST_F(KeyboardKeystroke, TheAlternativePairIsUsedWhenActive) {
    // The tables start at scan code 2, so scan 16 is entry 14. Both pairs give 0xA9 for this key,
    // which would hide a wrong choice of pair; the 'w' makes the alternative one visible.
    uint8_t saved = layouts.alternative_unshifted[16 - 2];
    layouts.alternative_unshifted[16 - 2] = 'w';
    ScriptedKeys::push(102, 0);
    read_keystroke();
    ScriptedKeys::push(16, 'q');
    EXPECT_EQ(read_keystroke(), 'w');
    // The tables outlive this test, so the changed entry must be put back.
    layouts.alternative_unshifted[16 - 2] = saved;
}

TEST_F(KeyboardKeystroke, RemembersTheShiftOrCapsOfTheKeyBefore) {
    // earlier is what key_state should say about the key before this one: 1 if Shift or CapsLock
    // was on then. The second step has no flags but expects 1, because the first had Shift; the
    // fourth expects 1 after CapsLock.
    struct Step { uint8_t flags; uint8_t earlier; };
    const Step steps[] = {{S, 0}, {0, 1}, {C, 0}, {0, 1}, {0, 0}, {S | C, 0}, {S, 1}};
    for (const Step& s : steps) {
        ScriptedKeys::push(30, 'a', s.flags);
        read_keystroke();
        EXPECT_EQ(key_state.earlier_shift_or_caps, s.earlier);
        EXPECT_EQ(key_state.shift, (s.flags & S) ? 1 : 0);
        EXPECT_EQ(key_state.caps, (s.flags & C) ? 1 : 0);
    }
}

// ------------------------------------------------------------- get_key

class KeyboardGetKey : public KeyboardFixture {};

TEST_F(KeyboardGetKey, F9WithTheOwnDriverOnlySwitchesTheLayout) {
    ScriptedKeys::push(67, 0);
    // With the own driver, F9 has done its work once the layout is switched, so the caller gets 0.
    EXPECT_EQ(get_key(), 0);
    EXPECT_EQ(settings.latin_layout, 1);
    EXPECT_EQ(keyboard_note_counts.layout, 1);

    // Without the own driver the same key is returned as KEY_F9, but the inversion, now from 1 to
    // 0, still takes place.
    settings.own_keyboard_driver = 0;
    ScriptedKeys::push(67, 0);
    EXPECT_EQ(get_key(), KEY_F9);
    EXPECT_EQ(settings.latin_layout, 0);  // inverted all the same
    EXPECT_EQ(keyboard_note_counts.layout, 2);

    ScriptedKeys::push(102, 0);
    EXPECT_EQ(get_key(), KEY_CTRL_F9);
    EXPECT_EQ(keyboard_note_counts.layout, 3);
}

TEST_F(KeyboardGetKey, AltLetterWithoutMacroGivesNothing) {
    ScriptedKeys::push(32, 0);  // ALT-D
    ScriptedKeys::push(30, 'a');
    // ALT-D is used up although its slot holds no macro. The 0 answers this request alone: the
    // waiting 'a' is left for the next get_key.
    EXPECT_EQ(get_key(), 0);
    EXPECT_FALSE(macro_playing());
    EXPECT_EQ(get_key(), 0xE4);  // ф
}

TEST_F(KeyboardGetKey, BufferTestsDoNotRemoveKeys) {
    // Both tests answer 1 when nothing is waiting and 0 when something is.
    EXPECT_EQ(key_buffer_empty(), 1);
    EXPECT_EQ(input_pending_none(), 1);
    ScriptedKeys::push(30, 'a');
    ScriptedKeys::push(31, 's');
    EXPECT_EQ(key_buffer_empty(), 0);
    EXPECT_EQ(input_pending_none(), 0);
    EXPECT_EQ(ScriptedKeys::queue().size(), 2u);
    // flush_input takes out both keys, and the count of reads past the end shows that it stopped
    // at the last one without asking for a third.
    EXPECT_EQ(flush_input(), 1);
    EXPECT_EQ(key_buffer_empty(), 1);
    EXPECT_EQ(ScriptedKeys::reads_past_end(), 0);
}

// ---------------------------------------------------- key names and texts

TEST(KeyboardKeyNames, EveryNameReadsBackAsItsCode) {
    int named = 0;
    for (int i = 0; i < KEY_NAME_COUNT; ++i) {
        const KeyName& k = key_name_table[i];
        // An entry with an empty English name is a gap in the table. Its Russian name must be
        // empty too, or one language would know a key that the other lacks.
        if (k.english[0] == 0) {
            EXPECT_EQ(k.russian[0], 0) << i;
            continue;
        }
        ++named;
        EXPECT_LE(std::string(k.russian).size(), size_t(KEY_NAME_MAX)) << i;
        EXPECT_LE(std::string(k.english).size(), size_t(KEY_NAME_MAX)) << i;
        std::string en = std::string("{") + k.english + "}";
        std::string ru = std::string("{") + k.russian + "}";
        EXPECT_EQ(key_code_of_text(en.c_str()), k.code) << en;
        EXPECT_EQ(key_code_of_text(ru.c_str()), k.code) << i;
        // Both names read back as the code, but writing gives the English one. Two named entries
        // with the same code would fail here, since the code can be written under just one of the
        // names.
        EXPECT_EQ(key_text_of(k.code), en) << i;
    }
    // The count catches an entry that was blanked by mistake, which the loop itself would skip.
    EXPECT_EQ(named, 94);
}

TEST(KeyboardKeyNames, TheTableHoldsTheNamesMacrosUse) {
    // Ties positions in the table to names and codes, because a table with its entries moved would
    // still pass the round trip above.
    struct Named { int index; const char* english; KeyCode code; };
    const Named cases[] = {
        {0, "F1", KEY_F1},           {9, "F10", KEY_F10},
        {12, "HOME", KEY_HOME},      {17, "RIGHT", KEY_RIGHT},
        {23, "DEL", KEY_DEL},        {26, "SHIFT-F3", KEY_SHIFT_F3},
        {53, "ALT-F10", KEY_ALT_F10}, {54, "CTRL-PRTSC", KEY_CTRL_PRTSC},
        {69, "ALT-0", KEY_ALT_0},    {70, "ALT-HYPEN", KEY_ALT_MINUS},
        {71, "ALT-EQ", KEY_ALT_EQUALS}, {72, "CTRL-PGUP", KEY_CTRL_PGUP},
        {78, "REPEAT", KEY_SHIFT_PAD5}, {85, "SHIFT-DEL", KEY_SHIFT_DEL},
        {86, "SHIFT-ENTER", KEY_SHIFT_ENTER}, {87, "SHIFT-BACKSPACE", KEY_SHIFT_BACKSPACE},
        {88, "TAB", KEY_TAB},        {89, "BACKTAB", KEY_BACKTAB},
        {90, "WAIT", KEY_MACRO_WAIT}, {91, "KEY", KEY_MACRO_KEY},
        {92, "ESC", KEY_ESC},        {95, "PRTSC", KEY_PRTSC},
    };
    for (const Named& n : cases) {
        EXPECT_STREQ(key_name_table[n.index].english, n.english) << n.index;
        EXPECT_EQ(key_name_table[n.index].code, n.code) << n.index;
    }
    EXPECT_STREQ(key_name_table[94].russian, "\x82\x82\x8E\x84");  // ВВОД
    EXPECT_STREQ(key_name_table[90].russian, "\x86\x84\x80\x92\x9C");  // ЖДАТЬ
}

TEST(KeyboardKeyText, EveryCommandCodeRoundTrips) {
    // Command codes, nothing, the blank and '{' come as brace forms that read
    // back as the same code; other characters stand for themselves.
    for (int code = -255; code <= '{'; ++code) {
        // Skips the characters from 1 to 'z' except the blank; '{' is the loop's last value.
        if (code > 0 && code != ' ' && code != '{') continue;
        std::string text = key_text_of((KeyCode)code);
        EXPECT_EQ(key_code_of_text(text.c_str(), (int)text.size()), code) << text;
    }
}

TEST(KeyboardKeyText, BraceForms) {
    // code is 0 for the malformed forms and also for {0}, so the result alone cannot tell them
    // apart. Numbers run from -255 to 255, with at most one minus and no plus or blank. Names must
    // match exactly: {enter} and {ENTER } give 0.
    struct Form { const char* text; KeyCode code; };
    const Form forms[] = {
        {"{65}", 'A'},          {"{-59}", KEY_F1},     {"{59}", ';'},
        {"{0}", 0},             {"{255}", 255},        {"{-255}", -255},
        {"{{}", '{'},           {"{ }", ' '},          {"{ENTER}", KEY_ENTER},
        {"{\x82\x82\x8E\x84}", KEY_ENTER},             // {ВВОД}
        {"{WAIT}", KEY_MACRO_WAIT}, {"{\x8A\x8B\x80\x82\x88\x98\x80}", KEY_MACRO_KEY},
        {"{ALT-HYPEN}", KEY_ALT_MINUS}, {"{REPEAT}", KEY_SHIFT_PAD5},
        // forms that give nothing
        {"{enter}", 0},         {"{Enter}", 0},        {"{}", 0},
        {"{ENTER", 0},          {"ENTER}", 0},         {"ENTER", 0},
        {"", 0},                {"{", 0},              {"{{", 0},
        {"{-}", 0},             {"{--5}", 0},          {"{+5}", 0},
        {"{ 5}", 0},            {"{5 }", 0},           {"{  }", 0},
        {"{256}", 0},           {"{-256}", 0},         {"{99999999999}", 0},
        {"{ENTER }", 0},        {"{ALT-HYPHEN}", 0},   {"{F11}", 0},
    };
    for (const Form& f : forms) EXPECT_EQ(key_code_of_text(f.text), f.code) << f.text;
    EXPECT_EQ(key_code_of_text(nullptr), 0);
}

TEST(KeyboardKeyText, TextsOfKeys) {
    // A command without a name is written as its number, as -53 gives {-53}. Of the characters
    // here, the blank and '{' need braces; '}' can stand alone because it means something only
    // after a '{'.
    struct Text { KeyCode code; const char* text; };
    const Text texts[] = {
        {KEY_SHIFT_F3, "{SHIFT-F3}"}, {KEY_ALT_SLASH, "{-53}"}, {-69, "{-69}"},
        {-70, "{-70}"}, {0, "{0}"}, {' ', "{ }"}, {'{', "{{}"}, {'a', "a"},
        {'}', "}"}, {0xA9, "\xA9"}, {KEY_MACRO_END, "{-200}"}, {KEY_MACRO_KEY, "{KEY}"},
    };
    for (const Text& t : texts) EXPECT_EQ(key_text_of(t.code), t.text) << t.code;
    // The same in both message languages.
    int16_t saved = settings.message_language;
    // This test has no fixture to reset the setting, so the old value is saved and put back.
    settings.message_language = 1;
    EXPECT_EQ(key_text_of(KEY_ENTER), "{ENTER}");
    settings.message_language = saved;
}

}  // namespace
