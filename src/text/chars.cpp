#include "text/chars.h"

int char_is_digit(int c) { return c >= '0' && c <= '9'; }

int char_is_letter(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c >= 0x80 && c <= 0xAF) || (c >= 0xE0 && c <= 0xF1);
}

int char_is_alnum(int c) { return char_is_letter(c) || char_is_digit(c); }

// Ё (0xF0) is left out on purpose: upper-case Ё counts as a letter but not
// as Cyrillic, lower-case ё counts as both.
int char_is_cyrillic(int c) {
    return (c >= 0x80 && c <= 0xAF) || (c >= 0xE0 && c <= 0xEF) || c == 0xF1;
}

int char_upper(int c) {
    if (c >= 0xA0 && c <= 0xAF) return c - 0x20;   // а..п
    if (c >= 0xE0 && c <= 0xEF) return c - 0x50;   // р..я
    if (c == 0xF1) return 0xF0;                     // ё
    if (c >= 'a' && c <= 'z') return c - 0x20;
    return c;
}

int char_lower(int c) {
    if (c >= 0x80 && c <= 0x8F) return c + 0x20;   // А..П
    if (c >= 0x90 && c <= 0x9F) return c + 0x50;   // Р..Я
    if (c == 0xF0) return 0xF1;                     // Ё
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    return c;
}

int16_t min_short(int16_t a, int16_t b) { return a < b ? a : b; }
int16_t max_short(int16_t a, int16_t b) { return a > b ? a : b; }

int string_compare(const char* a, const char* b) {
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    while (*x && *x == *y) { ++x; ++y; }
    if (*x == *y) return 0;
    return *x < *y ? -1 : 1;
}
