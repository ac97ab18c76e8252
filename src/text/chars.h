// Character classes and case mapping of the CP866 code page, and a few small
// helpers every module uses.  Characters are passed as their byte value
// (0..255); pass (unsigned char)c for a char.
#pragma once
#include <cstdint>

int char_is_digit(int c);      // '0'..'9'
int char_is_letter(int c);     // Latin letters and every Cyrillic letter, Ё and ё included
int char_is_alnum(int c);      // letter or digit
int char_is_cyrillic(int c);   // А..Я, а..я and ё; not Ё
int char_upper(int c);         // а..я, ё, a..z to upper case; others unchanged
int char_lower(int c);         // the inverse
int16_t min_short(int16_t a, int16_t b);
int16_t max_short(int16_t a, int16_t b);
// Byte-wise comparison as unsigned bytes: -1, 0 or 1.
int string_compare(const char* a, const char* b);
