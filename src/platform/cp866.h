// The code page of the whole program: CP866.  Texts in the source are UTF-8;
// everything the program shows, stores or compares is CP866.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Converts a UTF-8 literal to CP866 once and keeps the result for the whole
// run: the pointer returned stays valid until the program ends.  Characters
// without a CP866 form become '?'.
const char* CP866(const char* utf8);

// The UTF-8 form of one CP866 byte as the PC shows it: 0x00-0x1F and 0x7F are
// the PC's glyphs (0x00 a blank, 0x01 a smiling face ...), 0xFF the no-break
// space.  Never null.
const char* cp866_to_utf8(uint8_t b);

// The CP866 byte of a Unicode code point, -1 when there is none.  ASCII maps
// to itself (control characters included); the PC glyphs of 0x01-0x1F and
// 0x7F map back to those bytes.
int utf8_to_cp866(uint32_t codepoint);

// The Unicode code point of a CP866 byte as the PC shows it.
uint32_t cp866_unicode(uint8_t b);

// Whole strings.  From UTF-8: invalid sequences and characters without a
// CP866 form become '?'.  To UTF-8: control characters (0x00-0x1F, 0x7F)
// stay as they are, every other byte takes its Unicode form.
std::string cp866_from_utf8(std::string_view utf8);
std::string utf8_from_cp866(std::string_view cp866);
// To UTF-8 as the screen shows it: every byte through cp866_to_utf8.
std::string utf8_screen_from_cp866(std::string_view cp866);
