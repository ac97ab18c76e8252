// KeyCodes: what every key source of the program yields.
//   0          nothing (also an ALT+letter that started a macro, a swallowed F9)
//   1 .. 255   a CP866 character, after the layout translation
//   negative   minus the BIOS scan code of a command key, plus a few codes of
//              our own (shifted keypad keys, SHIFT-ENTER, macro codes)
#pragma once
#include <cstdint>

using KeyCode = int16_t;

enum : KeyCode {
    KEY_NONE = 0,

    KEY_ESC = -1,
    KEY_TAB = -9,
    KEY_BACKSPACE = -14,
    KEY_BACKTAB = -15,          // SHIFT-TAB
    KEY_ENTER = -28,
    KEY_CTRL_Y = -21,           // undo and redo: minus the scan codes of Y and Z
    KEY_CTRL_Z = -44,
    KEY_ALT_SLASH = -53,        // an extended key without a name of its own
    KEY_PRTSC = -55,

    KEY_F1 = -59, KEY_F2 = -60, KEY_F3 = -61, KEY_F4 = -62, KEY_F5 = -63,
    KEY_F6 = -64, KEY_F7 = -65, KEY_F8 = -66, KEY_F9 = -67, KEY_F10 = -68,

    // the cursor block and the keypad without Shift
    KEY_HOME = -71,
    KEY_UP = -72,
    KEY_PGUP = -73,
    KEY_MINUS = -74,            // keypad minus
    KEY_LEFT = -75,
    KEY_PAD5 = -76,             // keypad 5
    KEY_RIGHT = -77,
    KEY_PLUS = -78,             // keypad plus
    KEY_END = -79,
    KEY_DOWN = -80,
    KEY_PGDN = -81,
    KEY_INS = -82,
    KEY_DEL = -83,

    KEY_SHIFT_F1 = -84, KEY_SHIFT_F2 = -85, KEY_SHIFT_F3 = -86, KEY_SHIFT_F4 = -87,
    KEY_SHIFT_F5 = -88, KEY_SHIFT_F6 = -89, KEY_SHIFT_F7 = -90, KEY_SHIFT_F8 = -91,
    KEY_SHIFT_F9 = -92, KEY_SHIFT_F10 = -93,

    KEY_CTRL_F1 = -94, KEY_CTRL_F2 = -95, KEY_CTRL_F3 = -96, KEY_CTRL_F4 = -97,
    KEY_CTRL_F5 = -98, KEY_CTRL_F6 = -99, KEY_CTRL_F7 = -100, KEY_CTRL_F8 = -101,
    KEY_CTRL_F9 = -102, KEY_CTRL_F10 = -103,

    KEY_ALT_F1 = -104, KEY_ALT_F2 = -105, KEY_ALT_F3 = -106, KEY_ALT_F4 = -107,
    KEY_ALT_F5 = -108, KEY_ALT_F6 = -109, KEY_ALT_F7 = -110, KEY_ALT_F8 = -111,
    KEY_ALT_F9 = -112, KEY_ALT_F10 = -113,

    KEY_CTRL_PRTSC = -114,
    KEY_CTRL_LEFT = -115,
    KEY_CTRL_RIGHT = -116,
    KEY_CTRL_END = -117,
    KEY_CTRL_PGDN = -118,
    KEY_CTRL_HOME = -119,

    KEY_ALT_1 = -120, KEY_ALT_2 = -121, KEY_ALT_3 = -122, KEY_ALT_4 = -123,
    KEY_ALT_5 = -124, KEY_ALT_6 = -125, KEY_ALT_7 = -126, KEY_ALT_8 = -127,
    KEY_ALT_9 = -128, KEY_ALT_0 = -129,

    KEY_ALT_MINUS = -130,
    KEY_ALT_EQUALS = -131,
    KEY_CTRL_PGUP = -132,

    KEY_SHIFT_BACKSPACE = -139,
    KEY_SHIFT_ENTER = -140,

    // the cursor block and the keypad with Shift: the unshifted code minus 70
    KEY_SHIFT_HOME = -141,
    KEY_SHIFT_UP = -142,
    KEY_SHIFT_PGUP = -143,
    KEY_SHIFT_MINUS = -144,
    KEY_SHIFT_LEFT = -145,
    KEY_SHIFT_PAD5 = -146,      // named REPEAT in macro texts
    KEY_REPEAT = -146,
    KEY_SHIFT_RIGHT = -147,
    KEY_SHIFT_PLUS = -148,
    KEY_SHIFT_END = -149,
    KEY_SHIFT_DOWN = -150,
    KEY_SHIFT_PGDN = -151,
    KEY_SHIFT_INS = -152,
    KEY_SHIFT_DEL = -153,

    // codes of macro playback
    KEY_MACRO_END = -200,       // a macro text was played to its end
    KEY_MACRO_WAIT = -201,      // {WAIT}: handled inside playback
    KEY_MACRO_KEY = -202,       // {KEY}: handled inside playback

    // the keys that bracket pasted text (minus SCAN_PASTE_BEGIN, SCAN_PASTE_END)
    KEY_PASTE_BEGIN = -240,
    KEY_PASTE_END = -241,
};

// ALT-1 .. ALT-9, ALT-0 as a window number 0..9 (ALT-1 is window 0).
inline constexpr int key_alt_digit_index(KeyCode k) {
    return (k <= KEY_ALT_1 && k >= KEY_ALT_0) ? KEY_ALT_1 - k : -1;
}

// Scan codes of the main block (the BIOS numbering), as the layout tables,
// the macro slots and ALT+letter use them.
enum : uint8_t {
    SCAN_ESC = 1, SCAN_1 = 2, SCAN_0 = 11, SCAN_BACKSPACE = 14, SCAN_TAB = 15,
    SCAN_Q = 16, SCAN_W = 17, SCAN_E = 18, SCAN_R = 19, SCAN_T = 20, SCAN_Y = 21,
    SCAN_U = 22, SCAN_I = 23, SCAN_O = 24, SCAN_P = 25,
    SCAN_LBRACKET = 26, SCAN_RBRACKET = 27, SCAN_ENTER = 28, SCAN_CTRL = 29,
    SCAN_A = 30, SCAN_S = 31, SCAN_D = 32, SCAN_F = 33, SCAN_G = 34, SCAN_H = 35,
    SCAN_J = 36, SCAN_K = 37, SCAN_L = 38, SCAN_SEMICOLON = 39, SCAN_QUOTE = 40,
    SCAN_GRAVE = 41, SCAN_LSHIFT = 42, SCAN_BACKSLASH = 43,
    SCAN_Z = 44, SCAN_X = 45, SCAN_C = 46, SCAN_V = 47, SCAN_B = 48, SCAN_N = 49,
    SCAN_M = 50, SCAN_COMMA = 51, SCAN_PERIOD = 52, SCAN_SLASH = 53,
    SCAN_PRTSC = 55, SCAN_SPACE = 57, SCAN_F1 = 59, SCAN_F9 = 67, SCAN_F10 = 68,
    SCAN_PAD_FIRST = 71, SCAN_PAD_MINUS = 74, SCAN_PAD_PLUS = 78, SCAN_PAD_LAST = 83,
    SCAN_EXTRA_CHAR = 92,       // a key with this scan code and a character is a character key
};
