// The Russian hyphenation test: may a word be broken before a given letter.
#include "text/para.h"

#include "text/chars.h"
#include "text/text_store.h"

namespace {

// Upper-case CP866 letters.
enum : uint8_t {
    UC_A = 0x80, UC_E = 0x85, UC_I = 0x88, UC_O = 0x8E, UC_U = 0x93, UC_Y = 0x9B,
    UC_HARD = 0x9A, UC_SOFT = 0x9C, UC_EH = 0x9D, UC_YU = 0x9E, UC_YA = 0x9F,
    UC_YO = 0xF0, UC_LAST = 0x9F,
};

// The hard and soft signs count as vowels here, while hyphen_is_consonant accepts them too, so
// both tests are true for a sign.
bool upper_is_vowel(int u) {
    switch (u) {
    case UC_A: case UC_E: case UC_I: case UC_O: case UC_U: case UC_Y:
    case UC_EH: case UC_YU: case UC_YA: case UC_YO: case UC_HARD: case UC_SOFT:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool hyphen_is_vowel(uint8_t c) {
    return upper_is_vowel(char_upper(c));
}

bool hyphen_is_consonant(uint8_t c) {
    int u = char_upper(c);
    if (u < UC_A || u > UC_LAST) return 0;     // Ё is no consonant
    if (u == UC_HARD || u == UC_SOFT) return 1;
    return !upper_is_vowel(u);
}

bool hyphen_is_full_letter(uint8_t c) {
    if (!char_is_cyrillic(c)) return 0;
    int u = char_upper(c);
    return u != UC_HARD && u != UC_SOFT;
}

// The break would fall between chars[i - 1] and chars[i]. The caller must pass i of at least 2,
// and 3 when both letters before the break are consonants, since chars[i - 3] is then read.
int hyphen_break_allowed(const char* chars, const uint8_t* attrs, int i) {
    auto c = [chars, i](int d) { return uint8_t(chars[i + d]); };
    // The upper group of fonts is never hyphenated.
    if ((attrs[i] & ATTR_FONT_MASK) >= 4) return 0;
    // Only the character just before the break may be a sign, so a sign never starts the new line
    // or stands second in it.
    if (!hyphen_is_full_letter(c(-2)) || !hyphen_is_full_letter(c(0)) ||
        !hyphen_is_full_letter(c(1)) || !char_is_cyrillic(c(-1)))
        return 0;
    // A vowel on each side of the break.
    if (!hyphen_is_vowel(c(-2)) && !hyphen_is_vowel(c(-1)) &&
        !(char_is_cyrillic(c(-3)) && hyphen_is_vowel(c(-3))))
        return 0;
    // c(2) is read only after c(1) has proved to be a letter, so the read stops at the terminating
    // NUL at the latest.
    if (!hyphen_is_vowel(c(0)) && !hyphen_is_vowel(c(1)) &&
        !(char_is_cyrillic(c(2)) && hyphen_is_vowel(c(2))))
        return 0;
    bool before_vowel = hyphen_is_vowel(c(-1)), before_cons = hyphen_is_consonant(c(-1));
    bool at_vowel = hyphen_is_vowel(c(0)), at_cons = hyphen_is_consonant(c(0));
    // A sign before the break passes as a consonant: "паль-то" is allowed here, as is "кар-та".
    if (before_cons && at_cons) return 1;
    if (before_vowel && at_vowel && hyphen_is_consonant(c(-2))) return 1;
    // "мо-локо" passes, but "мо-стик" does not, because "т" follows "с"; that word breaks as
    // "мос-тик" by the consonant pair rule.
    if (before_vowel && at_cons && hyphen_is_vowel(c(1))) return 1;
    return 0;
}
