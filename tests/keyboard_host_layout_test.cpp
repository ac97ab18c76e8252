// The keyboard of a Linux desktop: Cyrillic letters that the terminal's own
// layout types make the built-in layout step aside; pasted characters pass
// untranslated; a letter's key in the other layout.
#include <string>
#include "keyboard_script.h"

namespace {

class KeyboardHostLayout : public KeyboardFixture {
protected:
    // Queues a keystroke marked as a letter that the desktop's own layout produced. The
    // host_letter flag is what sets it apart from ScriptedKeys::push of the same scan code and
    // character.
    static void push_host_letter(uint8_t scan, uint8_t ch) {
        Keystroke k{scan, ch, 0};
        k.host_letter = true;
        ScriptedKeys::queue().push_back(k);
    }
};

TEST_F(KeyboardHostLayout, ACyrillicLetterOfTheTerminalMakesTheBuiltInLayoutStepAside) {
    ScriptedKeys::push(16, 'q');
    EXPECT_EQ(read_keystroke(), 0xA9) << "before: Latin keys type the built-in Cyrillic layout";
    push_host_letter(16, 0xA9);                 // й typed on the desktop's Russian layout
    EXPECT_EQ(read_keystroke(), 0xA9);
    // The marked letter itself turned latin_layout from 0 to 1, so the 'a' key below is no longer
    // mapped to 0xE4.
    EXPECT_EQ(settings.latin_layout, 1);
    EXPECT_EQ(keyboard_note_counts.layout, 1) << "the indicator shows ЛАТ";
    ScriptedKeys::push(30, 'a');
    EXPECT_EQ(read_keystroke(), 'a') << "Latin typing stays Latin";
    // F9 still switches; another letter of the terminal leaves it so.
    ScriptedKeys::push(67, 0);
    EXPECT_EQ(read_keystroke(), KEY_F9);
    EXPECT_EQ(settings.latin_layout, 0);
    // With the built-in layout switched back on by F9, a second marked letter comes through as it
    // is and the setting stays 0: the user's own choice is not undone.
    push_host_letter(30, 0xE4);
    EXPECT_EQ(read_keystroke(), 0xE4);
    EXPECT_EQ(settings.latin_layout, 0);
    ScriptedKeys::push(30, 'a');
    EXPECT_EQ(read_keystroke(), 0xE4);
}

TEST_F(KeyboardHostLayout, AnOutsideDriversLettersAndPastedLettersChangeNothing) {
    ScriptedKeys::push(16, 0xA9);               // a PC keyboard driver's й
    EXPECT_EQ(read_keystroke(), 0xA9);
    EXPECT_EQ(settings.latin_layout, 0);
    ScriptedKeys::push(SCAN_PASTE_BEGIN, 0);
    EXPECT_EQ(read_keystroke(), KEY_PASTE_BEGIN);
    // Between the paste marks even a marked letter leaves latin_layout at 0, and 'a' stays 'a';
    // after the end mark the same key gives 0xE4 again.
    push_host_letter(16, 0xA9);
    ScriptedKeys::push(30, 'a');
    EXPECT_EQ(read_keystroke(), 0xA9);
    EXPECT_EQ(read_keystroke(), 'a') << "a pasted character is not translated";
    ScriptedKeys::push(SCAN_PASTE_END, 0);
    EXPECT_EQ(read_keystroke(), KEY_PASTE_END);
    EXPECT_EQ(settings.latin_layout, 0);
    ScriptedKeys::push(30, 'a');
    EXPECT_EQ(read_keystroke(), 0xE4);
}

TEST_F(KeyboardHostLayout, APromptThatSetLatinLettersKeepsTheStepAside) {
    {
        // The keeper saved 0 here, so a plain restore would bring 0 back; the marked letter read
        // inside the scope is why 1 outlives it.
        LatinLayoutKeeper keep;
        settings.latin_layout = 1;
        push_host_letter(16, 0xA9);
        read_keystroke();
    }
    EXPECT_EQ(settings.latin_layout, 1);
    {
        LatinLayoutKeeper keep;
        settings.latin_layout = 0;
    }
    EXPECT_EQ(settings.latin_layout, 1) << "an earlier step aside is what the keeper saved";
}

TEST(KeyboardOtherLayout, TheSameKeysLetterInTheOtherLayout) {
    // other is 0 where the key has no letter in the other layout. Case is kept: 'n' gives 0xE2 and
    // 'N' gives 0x92.
    struct Case { const char* what; uint8_t c, other; };
    const Case cases[] = {
        {"n and т", 'n', 0xE2}, {"N and Т", 'N', 0x92}, {"т and n", 0xE2, 'n'}, {"Т and N", 0x92, 'N'},
        {"q and й", 'q', 0xA9}, {"ф and a", 0xE4, 'a'}, {"я and z", 0xEF, 'z'}, {"m and ь", 'm', 0xEC},
        {"х has no Latin letter", 0xE5, 0}, {"ю has none", 0xEE, 0}, {"a digit", '1', 0}, {"a sign", '.', 0},
    };
    for (const Case& c : cases) EXPECT_EQ(key_other_layout_letter(c.c), c.other) << c.what;
}

}  // namespace
