// The keyboard layouts: the primary (Cyrillic) pair of tables, the
// alternative pair that a second national layout may replace, and the
// numeric keypad table.
#pragma once
#include <cstdint>

// A layout table has one entry per scan code 2..53 (index scan code - 2);
// 0 marks the keys that type no character.
enum { LAYOUT_TABLE_SIZE = 52, LAYOUT_FIRST_SCAN = 2, LAYOUT_LAST_SCAN = 53 };
struct LayoutPair {
    const uint8_t* unshifted;
    const uint8_t* shifted;
};
extern const uint8_t layout_primary_unshifted[LAYOUT_TABLE_SIZE];
extern const uint8_t layout_primary_shifted[LAYOUT_TABLE_SIZE];
// The layouts in use: the alternative pair (a second national layout may
// be put here) and the pair in use.
struct Layouts {
    uint8_t alternative_unshifted[LAYOUT_TABLE_SIZE];
    uint8_t alternative_shifted[LAYOUT_TABLE_SIZE];
    LayoutPair active;
};
extern Layouts layouts;
bool layout_alternative_active();           // the alternative pair is in use
void layout_pair_switch();                  // primary <-> alternative (CTRL-F9)
void layout_pair_select(bool alternative);  // force one pair (tests, start-up)

// The character typed by a keypad key 71..83 with NumLock on ('7' .. '.'),
// 0 for keypad minus and plus and outside the keypad.
uint8_t keypad_char_of_scan(int scan);
// The active pair's entry for scan code 2..53 (0 outside).
uint8_t layout_char_of_scan(int scan, bool shifted);

