// The program's own binary data files (printer drivers, printer fonts,
// dictionaries) hold their numbers as little-endian 16-bit words.
#pragma once
#include <cstdint>

// The word at p (two bytes, low byte first).
inline uint16_t le16_at(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Reads `count` words from a pc.h file handle into `words`; false when the
// file ends or fails first.
bool file_read_words(int handle, uint16_t* words, int count);
