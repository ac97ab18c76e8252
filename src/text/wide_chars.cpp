/*
 * Gives every code point handed to wide_intern a lasting pair of class byte and slot while room
 * lasts, and turns such a pair back into its code point or screen glyph. One table, built on first
 * use and shared by the whole process, backs both directions. wide_intern alone adds to it and
 * nothing is removed, so a pair stays valid until the program ends. wide_look_alike stands apart:
 * it picks a substitute byte without touching the table.
 */
#include "text/wide_chars.h"

#include <clocale>
#include <cwctype>
#include <locale.h>
#include <unordered_map>

#include "platform/cp866.h"

namespace {

struct Entry { uint32_t code_point = 0; uint8_t glyph = 0; };

// Element 0 of each slots row stays empty, because slot 0 marks an ordinary character. used[c] is
// the highest slot given out in class c, so slots fill from 1 without gaps.
struct WideTable {
    Entry slots[256][WIDE_SLOTS + 1];
    uint8_t used[256] = {};
    std::unordered_map<uint32_t, uint16_t> index;   // code point -> class byte << 8 | slot
    int count = 0;
    int next_letter = 0, next_sign = 0;
};

WideTable& table() {
    static WideTable t;
    return t;
}

// Look-alikes of the characters Russian and English prose uses most:
// the class byte (what the formatter and the search see) and the glyph.
struct Known { uint32_t code_point; uint8_t class_byte, glyph; };
// Rows with the same class byte share its fifteen slots. The largest group here, the blanks, has
// eleven rows.
constexpr Known kKnown[] = {
    {0x00AB, '"', '"'}, {0x00BB, '"', '"'}, {0x201C, '"', '"'}, {0x201D, '"', '"'},
    {0x201E, '"', '"'}, {0x201F, '"', '"'}, {0x2039, '"', '<'}, {0x203A, '"', '>'},
    {0x2018, '\'', '\''}, {0x2019, '\'', '\''}, {0x201A, '\'', ','}, {0x201B, '\'', '\''},
    {0x2032, '\'', '\''}, {0x2033, '"', '"'}, {0x00B4, '\'', '\''},
    {0x2010, '-', '-'}, {0x2011, '-', '-'}, {0x2012, '-', '-'}, {0x2013, '-', '-'},
    {0x2014, '-', '-'}, {0x2015, '-', '-'}, {0x2212, '-', '-'}, {0x00AD, '-', '-'},
    {0x2026, '.', 0xFA}, {0x2022, '*', 0xF9}, {0x00D7, '*', 'x'}, {0x00F7, '/', ':'},
    {0x20AC, '$', 'E'}, {0x00A3, '$', 'L'}, {0x00A5, '$', 'Y'}, {0x20BD, '$', 'P'},
    {0x00A9, '@', 'c'}, {0x00AE, '@', 'R'}, {0x2122, '@', 'T'}, {0x00A7, '#', 0x15},
    {0x00B6, '#', 0x14}, {0x00B1, '+', '+'}, {0x2264, '<', '<'}, {0x2265, '>', '>'},
    {0x2260, '=', '='}, {0x2248, '=', '~'}, {0x00BD, '/', '/'}, {0x00BC, '/', '/'},
    {0x00BE, '/', '/'}, {0x2116, '#', 0xFC}, {0x2192, '>', 0x1A}, {0x2190, '<', 0x1B},
    {0x2009, 0xFF, ' '}, {0x200A, 0xFF, ' '}, {0x2002, 0xFF, ' '}, {0x2003, 0xFF, ' '},
    {0x2007, 0xFF, ' '}, {0x2008, 0xFF, ' '}, {0x202F, 0xFF, ' '}, {0x205F, 0xFF, ' '},
    {0x3000, 0xFF, ' '}, {0x200B, 0xFF, ' '}, {0xFEFF, 0xFF, ' '},
    {0x0406, 'I', 'I'}, {0x0456, 'i', 'i'}, {0x0490, 0x83, 0x83}, {0x0491, 0xA3, 0xA3},
};

// Latin letters with marks: their base letter, U+00C0..U+017F.
constexpr char kLatinBase[] =
    "AAAAAAACEEEEIIII" "DNOOOOO*OUUUUYTs" "aaaaaaaceeeeiiii" "dnooooo/ouuuuyty"
    "AaAaAaCcCcCcCcDd" "DdEeEeEeEeEeGgGg" "GgGgHhHhIiIiIiIi" "IiJjJjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOo" "OoOoRrRrRrSsSsSs" "SsTtTtTtUuUuUuUu" "UuUuWwYyYZzZzZzs";

const Known* known(uint32_t cp) {
    for (const Known& k : kKnown)
        if (k.code_point == cp) return &k;
    return nullptr;
}

// newlocale returns 0 when the system lacks this locale, and kind_of then falls back. The
// program's global locale is left alone.
locale_t utf8_locale() {
    static locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", (locale_t)0);
    return l;
}

enum class Kind { letter, blank, sign };

Kind kind_of(uint32_t cp) {
    if (cp >= WIDE_RAW_BYTE) return Kind::letter;   // most often a broken letter
    locale_t l = utf8_locale();
    if (l) {
        if (iswspace_l((wint_t)cp, l)) return Kind::blank;
        if (iswalpha_l((wint_t)cp, l)) return Kind::letter;
        return Kind::sign;
    }
    // Without the locale only the code point decides: from U+0370, where Greek begins, it counts
    // as a letter, below that as a sign, and blanks are not recognised.
    return cp >= 0x370 ? Kind::letter : Kind::sign;
}

const char kSigns[] = "\"'-.,;:!?*()[]{}<>/\\|@#$%&+=^_`~";

}  // namespace

uint8_t wide_look_alike(uint32_t cp) {
    if (cp >= WIDE_RAW_BYTE) return '?';
    int b = utf8_to_cp866(cp);
    if (b >= 0x20) return (uint8_t)b;
    // kKnown must be asked before the Latin letters: U+00D7 lies in their range too and would give
    // '*' instead of 'x'. The ellipsis becomes a plain full stop here, unlike on the screen.
    if (const Known* k = known(cp)) return k->glyph == 0xFA ? '.' : k->glyph;
    if (cp >= 0xC0 && cp < 0x180 && kLatinBase[cp - 0xC0] != 0) return (uint8_t)kLatinBase[cp - 0xC0];
    return '?';
}

bool wide_intern(uint32_t cp, uint8_t& class_byte, int& slot) {
    WideTable& t = table();
    auto it = t.index.find(cp);
    if (it != t.index.end()) {
        class_byte = uint8_t(it->second >> 8);
        slot = it->second & 0xFF;
        return true;
    }
    uint8_t glyph, cls;
    if (const Known* k = known(cp)) {
        cls = k->class_byte;
        glyph = k->glyph;
    } else if (cp >= 0xC0 && cp < 0x180) {
        cls = glyph = (uint8_t)kLatinBase[cp - 0xC0];
    } else {
        glyph = cp >= WIDE_RAW_BYTE ? 0xB1 : 0xFE;
        Kind kind = kind_of(cp);
        if (kind == Kind::blank) {
            cls = 0xFF;
        } else if (kind == Kind::letter) {
            // Unknown letters spread over the Latin letters, so that each
            // has fifteen slots.
            int tries = 0;
            // The counter moves on with each try, so the first unknown letter goes to 'a' and the
            // 27th to 'A'. After 52 full classes the loop gives up with a full one, which the
            // check below turns into false.
            do {
                int n = t.next_letter++ % 52;
                cls = uint8_t(n < 26 ? 'a' + n : 'A' + n - 26);
            } while (t.used[cls] >= WIDE_SLOTS && ++tries < 52);
        } else {
            // The -1 leaves out the terminating NUL, which must not become a class.
            int n = (int)sizeof kSigns - 1, tries = 0;
            do cls = (uint8_t)kSigns[t.next_sign++ % n];
            while (t.used[cls] >= WIDE_SLOTS && ++tries < n);
        }
    }
    // On failure class_byte and slot keep the caller's values, and the code point is not
    // remembered.
    if (t.used[cls] >= WIDE_SLOTS) return false;
    slot = ++t.used[cls];
    t.slots[cls][slot] = Entry{cp, glyph};
    // Class '-' (0x2D) with slot 2 is packed as 0x2D02; the lookup at the top unpacks it the same
    // way.
    t.index.emplace(cp, uint16_t(cls << 8 | slot));
    t.count++;
    class_byte = cls;
    return true;
}

uint32_t wide_code_point(uint8_t class_byte, int slot) {
    if (slot < 1 || slot > WIDE_SLOTS) return 0;
    return table().slots[class_byte][slot].code_point;
}

uint8_t wide_glyph(uint8_t class_byte, int slot) {
    // Slot 0 yields the byte itself, so ordinary characters can be passed through here as well.
    if (slot < 1 || slot > WIDE_SLOTS) return class_byte;
    const Entry& e = table().slots[class_byte][slot];
    return e.code_point ? e.glyph : 0xFE;
}

int wide_count() { return table().count; }
