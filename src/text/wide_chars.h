// Characters the CP866 code page lacks (« » — … “ ” € and the rest of
// Unicode, and the stray bytes of a broken UTF-8 file) kept in a line as
// one character each.
//
// In a LineBuffer such a character is its class byte in `chars` (a CP866
// character of the same kind: '"' for « and », '-' for —, a Latin letter for
// an unknown letter, 0xFF for a blank) and a slot 1..15 in bits 4-7 of its
// CharAttr; the pair (class byte, slot) names the character in the table
// of this run.  In the stored form it is three bytes: 0xFF, the slot
// (0x01..0x0F), the class byte.  Blocks, the pocket, the formatter and the
// search see the class byte; the screen shows the look-alike glyph in a
// marked colour; a UTF-8 file gets the character's own bytes back.
#pragma once
#include <cstdint>

// Bits 4-7 of a CharAttr: the slot of a character CP866 lacks, 0 for a
// character of the code page.
enum : uint8_t { ATTR_WIDE_MASK = 0xF0, ATTR_WIDE_SHIFT = 4 };
constexpr int WIDE_SLOTS = 15;

// Code points above Unicode stand for a byte that was no valid UTF-8
// (WIDE_RAW_BYTE + the byte): written back as that byte.
constexpr uint32_t WIDE_RAW_BYTE = 0x110000;

inline int attr_wide_slot(uint8_t a) { return a >> ATTR_WIDE_SHIFT; }
inline bool stored_wide_slot(unsigned char b) { return b >= 1 && b <= WIDE_SLOTS; }

// The class byte and slot of a code point (or WIDE_RAW_BYTE + byte),
// given one the first time it is met.  False when the table has no room
// left for one more of its class (the caller replaces it by '?').
bool wide_intern(uint32_t code_point, uint8_t& class_byte, int& slot);
// The code point of (class byte, slot); 0 for a slot never given.
uint32_t wide_code_point(uint8_t class_byte, int slot);
// The CP866 glyph the screen shows for it (its look-alike; 0xFE for an
// unknown character, 0xB1 for a stray byte).
uint8_t wide_glyph(uint8_t class_byte, int slot);
// The look-alike of a code point on its own (without taking a slot):
// what a save to a code page that cannot hold it writes.  '?' when none.
uint8_t wide_look_alike(uint32_t code_point);
// How many characters the table holds (for the tests).
int wide_count();
