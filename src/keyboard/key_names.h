// The key-name table: 96 entries of a Russian name, an English name and the
// KeyCode they stand for.  Macro texts name command keys with these names in
// braces ({ENTER}, {ВВОД}); F2 in the editor writes the English name.
#pragma once
#include <cstdint>
#include "keyboard/keycodes.h"

enum { KEY_NAME_COUNT = 96, KEY_NAME_MAX = 19 };

struct KeyName {
    const char* russian;   // CP866, upper case; empty for the unnamed entries
    const char* english;
    KeyCode code;
};
extern const KeyName key_name_table[KEY_NAME_COUNT];

// The entry index whose Russian or English name is exactly `name` (length
// `len`, compared with case), or -1.  Empty names never match.
int key_name_find(const char* name, int len);
// The first entry index with a non-empty name for `code`, or -1.
int key_name_of_code(KeyCode code);
