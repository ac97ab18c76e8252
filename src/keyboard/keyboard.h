// The key source of the whole program: keystrokes read from the BIOS keyboard
// and translated into KeyCodes through the keypad rule and the layout tables,
// with key macros played back first (keyboard/macros.h).
//
// settings.own_keyboard_driver and settings.latin_layout live in base/settings.h.
#pragma once
#include <cstdint>
#include "keyboard/keycodes.h"
#include "keyboard/layouts.h"
#include "platform/pc.h"

// Waits for one keystroke from the keyboard (never from a macro) and turns it
// into a KeyCode.  F9 inverts settings.latin_layout, CTRL-F9 switches the layout pair;
// both are returned as they are (-67, -102).  ALT with a letter or punctuation
// key gives 0.
KeyCode read_keystroke();

// The next key for the editor, the menus, the prompts and the dialogs: macro
// playback first, then the keyboard.  ALT+letter starts the letter's macro
// and gives 0; with the own keyboard driver F9 only switches the layout and
// gives 0.
KeyCode get_key();

// Ends all macro playback, then reads and discards keystrokes until the
// keyboard buffer is empty.  Returns 1.
int flush_input();

// 1 when no keystroke waits in the keyboard buffer (nothing is removed).
bool key_buffer_empty();

// 1 when nothing is waiting: always 1 while a macro plays, else
// key_buffer_empty().
bool input_pending_none();

// ------------------------------------------------------------ keyboard state
// The state of the last keystroke read from the keyboard.
struct KeyState {
    uint8_t shift = 0;  // a Shift key was down
    uint8_t caps = 0;  // CapsLock was on
    uint8_t earlier_shift_or_caps = 0;  // shift or caps of the key before the last
    int16_t last_char = 0;  // raw character byte of the last keystroke
    int16_t last_scan = 0;  // raw scan code of the last keystroke
    uint8_t wide_slot = 0;  // the last key typed a character CP866 lacks: its slot (the KeyCode is its class byte)
    uint8_t pasting = 0;  // between KEY_PASTE_BEGIN and KEY_PASTE_END: characters come as they are
    // The keyboard typed Cyrillic letters itself (a desktop or terminal
    // with a Russian layout): the built-in layout stepped aside for the
    // rest of the run (settings.latin_layout set once; F9 still switches).
    uint8_t host_layout = 0;
};
extern KeyState key_state;

// Puts the keyboard state back to how it is at start-up: the primary pair,
// no shift or caps state, nothing read yet.  Macro state is reset by
// macro_reset (keyboard/macros.h).
void keyboard_reset();

// Keeps settings.latin_layout as it was (a prompt that wants Latin letters
// sets it), also when an error unwinds; when the built-in layout stepped
// aside meanwhile, it stays aside.
struct LatinLayoutKeeper {
    int16_t saved;
    uint8_t host_layout;
    LatinLayoutKeeper();
    ~LatinLayoutKeeper();
    LatinLayoutKeeper(const LatinLayoutKeeper&) = delete;
    LatinLayoutKeeper& operator=(const LatinLayoutKeeper&) = delete;
};

// The same key in the other layout: the Latin letter of the key that types
// a Cyrillic letter in the built-in layout, and the other way round (т and
// n, Т and N); 0 for a character that is no letter of either.
uint8_t key_other_layout_letter(uint8_t c);

// ------------------------------------------------------------- key source
// Where read_keystroke gets its keystrokes; the BIOS keyboard by default.
// Tests put a scripted source here.
struct KeySource {
    Keystroke (*read)();        // waits for one keystroke and removes it
    bool (*available)();        // a keystroke waits (nothing removed)
    uint8_t (*shift_flags)();   // shift flags as of the last keystroke
};
void keyboard_set_source(const KeySource* source);  // null: the BIOS keyboard
