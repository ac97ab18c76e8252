// The key file of a headless run: UTF-8 text, one keystroke per character
// (line ends ignored), key names in braces.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc.h"

enum ScriptKeyKind : uint8_t {
    SCRIPT_KEY = 0,      // scan, ch and shift as they stand
    SCRIPT_LETTER = 1,   // a letter: Shift is pressed when upper XOR CapsLock
    SCRIPT_KEYPAD = 2,   // a keypad key: ch only with NumLock on
    SCRIPT_TOGGLE = 3,   // toggles the lock in `shift` (SHIFT_CAPSLOCK, SHIFT_NUMLOCK)
};

struct ScriptKey {
    uint8_t kind = SCRIPT_KEY;
    uint8_t scan = 0, ch = 0;
    uint8_t shift = 0;           // SHIFT_LEFT, SHIFT_CTRL, SHIFT_ALT; the lock for a toggle
    bool upper = false;          // SCRIPT_LETTER: the capital was written
    uint32_t code_point = 0;     // a character CP866 lacks (ch is then '?')
    int32_t line = 1, column = 1;
};

struct KeyScriptError {
    int32_t line = 0, column = 0;
    std::string token;           // as written (UTF-8)
    std::string reason;          // "unknown key name", "missing }", ...
};

// Parses the whole file; false with `error` at the first bad token.
bool key_script_parse(std::string_view utf8, std::vector<ScriptKey>& keys, KeyScriptError& error);

// The keystroke a script key delivers with the locks as they are (bits
// SHIFT_CAPSLOCK and SHIFT_NUMLOCK of `locks`); a toggle changes `locks`
// and delivers nothing (false).
bool key_script_deliver(const ScriptKey& key, uint8_t& locks, Keystroke& out);

// The keystroke of one name between braces ("F1", "ВВОД", "65", "-59",
// "ALT-X", "KP7" ...); false when there is no such key.
bool key_script_name(std::string_view name, ScriptKey& key);
