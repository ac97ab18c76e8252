// The keys of the pixel window: SDL key events become the keystrokes a PC
// BIOS keyboard delivers (scan code, character byte, shift flags).
//
// Keys are handed to the terminal decoder (terminal_decode.h) in the terms
// of the kitty keyboard protocol, the one terminal protocol that names every
// key with every modifier; so the window and the terminal deliver the same
// keystroke for the same key, and letters typed in the desktop's own layout
// (Cyrillic among them) and pasted text arrive exactly as from a UTF-8
// terminal.  What no terminal can send is added here: CTRL-PRTSC, the
// CapsLock state of the desktop on every key (NumLock on the keypad digits it makes), and ALT with
// keypad digits typing a character by its number, as on the PC.
//
// Pure: no SDL call, only its key numbering; tested on its own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/terminal_decode.h"

// What a key press asks of the window itself instead of the program.
enum WindowKeyAction {
    WINDOW_KEY_NONE = 0,        // delivered (or nothing) to the program
    WINDOW_KEY_FULLSCREEN,      // ALT-ENTER: full screen on or off
    WINDOW_KEY_BIGGER,          // CTRL-ALT-PLUS (or '='): one scale up
    WINDOW_KEY_SMALLER,         // CTRL-ALT-MINUS: one scale down
    WINDOW_KEY_PASTE,           // SHIFT-INSERT: paste the clipboard
    WINDOW_KEY_GRAB,            // CTRL-ALT-G: desktop shortcuts to the program or not
};

struct WindowKeys {
    TermDecoder decoder;
    bool text_follows = true;   // the last key press left its character to the text event
    int alt_number = -1;        // ALT with keypad digits: the number so far (-1: none)
};

// A key pressed (or repeated): SDL scan code and SDL modifier state
// (SDL_Keymod bits, the locks included).  Keystrokes go to `out`; a
// character key without CTRL or ALT delivers nothing here, its character
// comes with the text event that follows.
WindowKeyAction window_key_down(WindowKeys& k, int sdl_scancode, int sdl_mod, std::vector<Keystroke>& out);
// A key released: ALT let go after keypad digits types that character.
void window_key_up(WindowKeys& k, int sdl_scancode, int sdl_mod, std::vector<Keystroke>& out);
// Text typed in the desktop's layout (UTF-8), after its key press.
void window_text_input(WindowKeys& k, const char* utf8, int sdl_mod, std::vector<Keystroke>& out);
// Text pasted: as a bracketed paste in a terminal (characters with scan
// code 0, line ends as ENTER, tabs as TAB, control characters dropped).
void window_paste(WindowKeys& k, const std::string& utf8, std::vector<Keystroke>& out);
