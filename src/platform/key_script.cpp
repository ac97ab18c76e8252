/*
 * Turns the text of a key script into a list of ScriptKey values, and later turns each of those
 * into a keystroke. The parser walks the UTF-8 text: a name in braces is looked up by
 * key_script_name, and any other character goes through CP866 to the key that types it. Letters,
 * keypad digits and lock keys are not settled while parsing; they carry a kind, and
 * key_script_deliver works out their Shift state or digit from the locks in force at that moment.
 * The lock state belongs to the caller, so keys have to be delivered in script order with the same
 * locks byte. Everything shared inside is constant tables.
 */
#include "platform/key_script.h"

#include <cstdio>
#include <cstring>

#include "platform/cp866.h"

namespace {

// Shift in a script is always reported as the left one.
constexpr uint8_t kShift = SHIFT_LEFT;

// The US keyboard: scan code of every printable ASCII character and whether
// Shift is pressed for it.
struct UsKey { uint8_t scan; bool shift; };
// Finds the row that holds the character; the scan code is the row's first code plus the position.
// 'D' is at position 2 of the third row's shifted string, so it gives 30 + 2 = 32 with Shift. Scan
// 0 means that no key types it.
UsKey us_key(char c) {
    static const char* rows[] = {
        // unshifted, shifted, first scan code
        "1234567890-=", "!@#$%^&*()_+",
        "qwertyuiop[]", "QWERTYUIOP{}",
        "asdfghjkl;'`", "ASDFGHJKL:\"~",
        "zxcvbnm,./", "ZXCVBNM<>?",
    };
    static const uint8_t first[] = {2, 16, 30, 44};
    if (c == ' ') return {57, false};
    if (c == '\\') return {43, false};
    if (c == '|') return {43, true};
    for (int r = 0; r < 4; ++r) {
        for (int shifted = 0; shifted < 2; ++shifted) {
            const char* p = std::strchr(rows[2 * r + shifted], c);
            // strchr also finds the zero that ends a string, so a zero character has to be ruled
            // out by hand.
            if (p && c) return {uint8_t(first[r] + (p - rows[2 * r + shifted])), shifted != 0};
        }
    }
    return {0, false};
}

// The key of a CP866 letter in the ЙЦУКЕН arrangement.
struct RuKey { uint8_t scan; bool upper; };
// Folds a capital to its small letter, finds that in a table of rows of 12 and derives the scan
// code. Byte 0x9F (Я) becomes 0xEF at index 25: row 2, column 1, less one for the filler, which
// gives scan 44 with upper set.
RuKey ru_key(uint8_t b) {
    static const char* lower = "йцукенгшщзхё" "фывапролджэъ" "_ячсмитьбю";
    static const uint8_t first[] = {16, 30, 44};
    // Converted to CP866 once, so that each letter is one byte and the index can be divided by 12;
    // in UTF-8 each would take two.
    static const std::string lo = cp866_from_utf8(lower);
    uint8_t l = b;
    bool upper = false;
    // CP866 keeps its small letters in two blocks, 0xA0-0xAF and 0xE0-0xEF, hence the two
    // distances 0x20 and 0x50. Ё and ё are a pair of their own at 0xF0 and 0xF1.
    if (b >= 0x80 && b <= 0x8F) { l = uint8_t(b + 0x20); upper = true; }
    else if (b >= 0x90 && b <= 0x9F) { l = uint8_t(b + 0x50); upper = true; }
    else if (b == 0xF0) { l = 0xF1; upper = true; }
    size_t i = lo.find(char(l));
    // Box-drawing characters and other signs that are not on the letter keys end here, with scan
    // 0.
    if (i == std::string::npos) return {0, false};
    size_t row = i / 12, col = i % 12;
    if (row == 2) col -= 1;  // the row from Z starts one key after the '\' key
    return {uint8_t(first[row] + col), upper};
}

// Leaves kind and the other fields at their defaults; callers that need a special kind set it
// afterwards.
ScriptKey plain(uint8_t scan, uint8_t ch, uint8_t shift = 0) {
    ScriptKey k;
    k.scan = scan;
    k.ch = ch;
    k.shift = shift;
    return k;
}

// The key that types a CP866 character (a control character: the key that
// gives it with CTRL, or ENTER, TAB, ESC, BACKSPACE).
ScriptKey key_for_byte(uint8_t b) {
    // These cases come before the CTRL rule because 8, 9 and 13 are also CTRL-H, CTRL-I and
    // CTRL-M. Code 10 is not among them and so arrives as CTRL-J, scan 36.
    switch (b) {
    case 8: return plain(14, 8);
    case 9: return plain(15, 9);
    case 13: return plain(28, 13);
    case 27: return plain(1, 27);
    default: break;
    }
    if (b >= 1 && b <= 26) {
        // Code 3 becomes 'c', whose scan code is 44 + 2 = 46.
        UsKey u = us_key(char('a' + b - 1));
        return plain(u.scan, b, SHIFT_CTRL);
    }
    if (b >= 0x80) {
        RuKey r = ru_key(b);
        ScriptKey k = plain(r.scan, b);
        // A character without a key keeps its byte and scan 0, and stays an ordinary key that the
        // locks do not affect.
        if (r.scan) {
            k.kind = SCRIPT_LETTER;
            k.upper = r.upper;
        }
        return k;
    }
    if (b >= 0x20 && b < 0x7F) {
        UsKey u = us_key(char(b));
        ScriptKey k = plain(u.scan, b, u.shift ? kShift : 0);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z')) {
            k.kind = SCRIPT_LETTER;
            k.upper = b <= 'Z';
            // Shift for a letter depends on CapsLock at the time of delivery, so only the wanted
            // case is recorded here.
            k.shift = 0;
        }
        return k;
    }
    // What is left is 0, 28 to 31 and 127: no key, only the character.
    return plain(0, b);
}

// `ru` is null where a key has only an English name. A `ch` of 0 marks a key that gives no
// character, known by its scan code alone.
struct NamedKey {
    const char* ru;
    const char* en;
    uint8_t scan, ch, shift;
};

// Searched from the top, and the first match wins. English names must be in capitals, because the
// comparison raises only the script's side.
const NamedKey kNamed[] = {
    {nullptr, "PASTE", SCAN_PASTE_BEGIN, 0, 0}, {nullptr, "PASTE-END", SCAN_PASTE_END, 0, 0},
    {"Ф1", "F1", 59, 0, 0}, {"Ф2", "F2", 60, 0, 0}, {"Ф3", "F3", 61, 0, 0},
    {"Ф4", "F4", 62, 0, 0}, {"Ф5", "F5", 63, 0, 0}, {"Ф6", "F6", 64, 0, 0},
    {"Ф7", "F7", 65, 0, 0}, {"Ф8", "F8", 66, 0, 0}, {"Ф9", "F9", 67, 0, 0},
    {"Ф10", "F10", 68, 0, 0},
    {"НАЧАЛО", "HOME", 71, 0, 0}, {"ВВЕРХ", "UP", 72, 0, 0}, {"ПРЕД", "PGUP", 73, 0, 0},
    {"МИНУС", "MINUS", 74, '-', 0}, {"ВЛЕВО", "LEFT", 75, 0, 0}, {"ВПРАВО", "RIGHT", 77, 0, 0},
    {"ПЛЮС", "PLUS", 78, '+', 0}, {"КОНЕЦ", "END", 79, 0, 0}, {"ВНИЗ", "DOWN", 80, 0, 0},
    {"СЛЕД", "PGDN", 81, 0, 0}, {"ВСТ", "INS", 82, 0, 0}, {"УДЛ", "DEL", 83, 0, 0},
    {"ЗАГ-Ф1", "SHIFT-F1", 84, 0, kShift}, {"ЗАГ-Ф2", "SHIFT-F2", 85, 0, kShift},
    {"ЗАГ-Ф3", "SHIFT-F3", 86, 0, kShift}, {"ЗАГ-Ф4", "SHIFT-F4", 87, 0, kShift},
    {"ЗАГ-Ф5", "SHIFT-F5", 88, 0, kShift}, {"ЗАГ-Ф6", "SHIFT-F6", 89, 0, kShift},
    {"ЗАГ-Ф7", "SHIFT-F7", 90, 0, kShift}, {"ЗАГ-Ф8", "SHIFT-F8", 91, 0, kShift},
    {"ЗАГ-Ф9", "SHIFT-F9", 92, 0, kShift}, {"ЗАГ-Ф10", "SHIFT-F10", 93, 0, kShift},
    {"УПР-Ф1", "CTRL-F1", 94, 0, SHIFT_CTRL}, {"УПР-Ф2", "CTRL-F2", 95, 0, SHIFT_CTRL},
    {"УПР-Ф3", "CTRL-F3", 96, 0, SHIFT_CTRL}, {"УПР-Ф4", "CTRL-F4", 97, 0, SHIFT_CTRL},
    {"УПР-Ф5", "CTRL-F5", 98, 0, SHIFT_CTRL}, {"УПР-Ф6", "CTRL-F6", 99, 0, SHIFT_CTRL},
    {"УПР-Ф7", "CTRL-F7", 100, 0, SHIFT_CTRL}, {"УПР-Ф8", "CTRL-F8", 101, 0, SHIFT_CTRL},
    {"УПР-Ф9", "CTRL-F9", 102, 0, SHIFT_CTRL}, {"УПР-Ф10", "CTRL-F10", 103, 0, SHIFT_CTRL},
    {"ДОП-Ф1", "ALT-F1", 104, 0, SHIFT_ALT}, {"ДОП-Ф2", "ALT-F2", 105, 0, SHIFT_ALT},
    {"ДОП-Ф3", "ALT-F3", 106, 0, SHIFT_ALT}, {"ДОП-Ф4", "ALT-F4", 107, 0, SHIFT_ALT},
    {"ДОП-Ф5", "ALT-F5", 108, 0, SHIFT_ALT}, {"ДОП-Ф6", "ALT-F6", 109, 0, SHIFT_ALT},
    {"ДОП-Ф7", "ALT-F7", 110, 0, SHIFT_ALT}, {"ДОП-Ф8", "ALT-F8", 111, 0, SHIFT_ALT},
    {"ДОП-Ф9", "ALT-F9", 112, 0, SHIFT_ALT}, {"ДОП-Ф10", "ALT-F10", 113, 0, SHIFT_ALT},
    {"УПР-ПЕЧЭК", "CTRL-PRTSC", 114, 0, SHIFT_CTRL}, {"УПР-ВЛЕВО", "CTRL-LEFT", 115, 0, SHIFT_CTRL},
    {"УПР-ВПРАВО", "CTRL-RIGHT", 116, 0, SHIFT_CTRL}, {"УПР-КОНЕЦ", "CTRL-END", 117, 0, SHIFT_CTRL},
    {"УПР-СЛЕД", "CTRL-PGDN", 118, 0, SHIFT_CTRL}, {"УПР-НАЧАЛО", "CTRL-HOME", 119, 0, SHIFT_CTRL},
    {"ДОП-1", "ALT-1", 120, 0, SHIFT_ALT}, {"ДОП-2", "ALT-2", 121, 0, SHIFT_ALT},
    {"ДОП-3", "ALT-3", 122, 0, SHIFT_ALT}, {"ДОП-4", "ALT-4", 123, 0, SHIFT_ALT},
    {"ДОП-5", "ALT-5", 124, 0, SHIFT_ALT}, {"ДОП-6", "ALT-6", 125, 0, SHIFT_ALT},
    {"ДОП-7", "ALT-7", 126, 0, SHIFT_ALT}, {"ДОП-8", "ALT-8", 127, 0, SHIFT_ALT},
    {"ДОП-9", "ALT-9", 128, 0, SHIFT_ALT}, {"ДОП-0", "ALT-0", 129, 0, SHIFT_ALT},
    {"ДОП-ДЕФИС", "ALT-HYPEN", 130, 0, SHIFT_ALT}, {"ДОП-РАВНО", "ALT-EQ", 131, 0, SHIFT_ALT},
    {"УПР-ПРЕД", "CTRL-PGUP", 132, 0, SHIFT_CTRL},
    {"ЗАГ-НАЧАЛО", "SHIFT-HOME", 71, 0, kShift}, {"ЗАГ-ВВЕРХ", "SHIFT-UP", 72, 0, kShift},
    {"ЗАГ-ПРЕД", "SHIFT-PGUP", 73, 0, kShift}, {"ЗАГ-МИНУС", "SHIFT-MINUS", 74, '-', kShift},
    {"ЗАГ-ВЛЕВО", "SHIFT-LEFT", 75, 0, kShift}, {"ПОВТОР", "REPEAT", 76, 0, kShift},
    {"ЗАГ-ВПРАВО", "SHIFT-RIGHT", 77, 0, kShift}, {"ЗАГ-ПЛЮС", "SHIFT-PLUS", 78, '+', kShift},
    {"ЗАГ-КОНЕЦ", "SHIFT-END", 79, 0, kShift}, {"ЗАГ-ВНИЗ", "SHIFT-DOWN", 80, 0, kShift},
    {"ЗАГ-СЛЕД", "SHIFT-PGDN", 81, 0, kShift}, {"ЗАГ-ВСТ", "SHIFT-INS", 82, 0, kShift},
    {"ЗАГ-УДЛ", "SHIFT-DEL", 83, 0, kShift},
    {"ЗАГ-ВВОД", "SHIFT-ENTER", 28, 13, kShift}, {"ЗАГ-ОТМЕНА", "SHIFT-BACKSPACE", 14, 8, kShift},
    {"ТАБ", "TAB", 15, 9, 0}, {"ТАБНАЗАД", "BACKTAB", 15, 0, kShift},
    {"ОТКАЗ", "ESC", 1, 27, 0}, {"ОТМЕНА", "BACKSPACE", 14, 8, 0},
    {"ВВОД", "ENTER", 28, 13, 0}, {"ПЕЧЭК", "PRTSC", 55, '*', 0},
    // Keys the KeyCodes know under other names.
    {nullptr, "SHIFT-TAB", 15, 0, kShift}, {nullptr, "CTRL-ENTER", 28, 10, SHIFT_CTRL},
    {nullptr, "CTRL-BACKSPACE", 14, 127, SHIFT_CTRL}, {nullptr, "ALT-BACKSPACE", 14, 0, SHIFT_ALT},
};

// Ignores case in `a` only; `b` has to be in capitals already, or its small letters would never
// match.
bool equal_ascii_nocase(std::string_view a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        if (x != y) return false;
    }
    return true;
}

bool parse_decimal(std::string_view s, int& value) {
    // Three digits at most, so the value stays within 999 and cannot overflow; callers check their
    // own range. Leading zeros are allowed: "007" is 7.
    if (s.empty() || s.size() > 3) return false;
    value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// One UTF-8 character at s[i]: its code point, -1 when invalid.
long next_codepoint(std::string_view s, size_t& i) {
    // Needs i < s.size(). It always moves i on by at least one byte, so a loop over the text makes
    // progress even on bad input.
    unsigned char c = s[i];
    // The number of bytes that follow, read from the high bits of the first one; -1 for a byte
    // that cannot start a character.
    int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (n < 0) { ++i; return -1; }
    uint32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
    ++i;
    for (int k = 0; k < n; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return -1;
        // Each further byte adds six bits. For Ф, the bytes D0 A4, 0x10 shifted by six and joined
        // with 0x24 gives 0x424.
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return long(cp);
}

}  // namespace

// Looks up the name between the braces, trying each form in turn: a literal, a character code, a
// scan code, the table, then the composed and lock keys. Returns false for an unknown name.
bool key_script_name(std::string_view name, ScriptKey& key) {
    if (name == "{") {
        key = key_for_byte('{');
        return true;
    }
    if (name == " ") {
        key = key_for_byte(' ');
        return true;
    }
    int n;
    // A plain number is a character code: {65} types a capital A just as the letter itself would.
    // More than 255 is refused, as it would not fit a byte.
    if (parse_decimal(name, n)) {
        if (n > 255) return false;
        key = key_for_byte(uint8_t(n));
        return true;
    }
    // A minus sign makes the number a scan code without a character: {-59} is the same key as
    // {F1}.
    if (!name.empty() && name[0] == '-' && parse_decimal(name.substr(1), n)) {
        if (n < 1 || n > 255) return false;
        key = plain(uint8_t(n), 0);
        return true;
    }
    for (const NamedKey& k : kNamed) {
        // Russian names must match exactly, capitals included; English ones match in either case.
        if ((k.ru && name == k.ru) || equal_ascii_nocase(name, k.en)) {
            key = plain(k.scan, k.ch, k.shift);
            return true;
        }
    }
    // ALT or CTRL with a letter key.
    for (int alt = 0; alt < 2; ++alt) {
        const char* prefix = alt ? "ALT-" : "CTRL-";
        size_t len = std::strlen(prefix);
        // Exactly one character may follow the prefix, so longer names such as CTRL-HOME cannot
        // land here; the table has dealt with them already.
        if (name.size() == len + 1 && equal_ascii_nocase(name.substr(0, len), prefix)) {
            char c = name[len];
            if (c >= 'a' && c <= 'z') c = char(c - 32);
            if (c < 'A' || c > 'Z') return false;
            // Looked up as a small letter, since only the scan code is wanted and Shift plays no
            // part.
            UsKey u = us_key(char(c + 32));
            // {CTRL-C} gives scan 46 with character 3, and {ALT-C} the same scan with character 0.
            key = plain(u.scan, alt ? 0 : uint8_t(c - 'A' + 1), alt ? SHIFT_ALT : SHIFT_CTRL);
            return true;
        }
    }
    // ALT held with a keypad digit, and ALT let go: ALT-KP2 ALT-KP6 ALT
    // types the character 26.
    if (equal_ascii_nocase(name, "ALT")) {
        key = plain(SCAN_ALT_KEY, 0);
        return true;
    }
    if (name.size() == 7 && equal_ascii_nocase(name.substr(0, 6), "ALT-KP") && name[6] >= '0' && name[6] <= '9') {
        // Indexed by the digit, since keypad scan codes do not follow its order: ALT-KP2 takes
        // entry 2, scan 80.
        static const uint8_t pad_scan[] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};
        key = plain(pad_scan[name[6] - '0'], 0, SHIFT_ALT);
        return true;
    }
    // Keypad keys: the digit only with NumLock on.
    static const struct { const char* name; uint8_t scan; char ch; } keypad[] = {
        {"KP7", 71, '7'}, {"KP8", 72, '8'}, {"KP9", 73, '9'}, {"KP4", 75, '4'},
        {"KP5", 76, '5'}, {"KP6", 77, '6'}, {"KP1", 79, '1'}, {"KP2", 80, '2'},
        {"KP3", 81, '3'}, {"KP0", 82, '0'}, {"KP.", 83, '.'}};
    for (const auto& k : keypad) {
        if (equal_ascii_nocase(name, k.name)) {
            key = plain(k.scan, uint8_t(k.ch));
            // The digit is stored in any case; key_script_deliver drops it when NumLock is off.
            key.kind = SCRIPT_KEYPAD;
            return true;
        }
    }
    if (equal_ascii_nocase(name, "CAPSLOCK") || equal_ascii_nocase(name, "NUMLOCK")) {
        key = ScriptKey{};
        key.kind = SCRIPT_TOGGLE;
        // For a toggle, `shift` holds the lock bit to flip and not a key held down.
        key.shift = equal_ascii_nocase(name, "CAPSLOCK") ? SHIFT_CAPSLOCK : SHIFT_NUMLOCK;
        return true;
    }
    return false;
}

// Fills `keys` from the start, each with the line and column where it began. On failure it returns
// false with `error` set, and `keys` still holds what came before the bad place.
bool key_script_parse(std::string_view text, std::vector<ScriptKey>& keys, KeyScriptError& error) {
    keys.clear();
    int32_t line = 1, column = 1;
    size_t i = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") i = 3;  // a byte-order mark
    // Returns false itself, so that each error is reported and left in one return statement.
    auto fail = [&](int32_t l, int32_t c, std::string token, const char* reason) {
        error.line = l;
        error.column = c;
        error.token = std::move(token);
        error.reason = reason;
        return false;
    };
    while (i < text.size()) {
        char c = text[i];
        // Line ends only move the position and type nothing; a script that wants Enter must name
        // it, as in {ENTER}.
        if (c == '\n') {
            ++line;
            column = 1;
            ++i;
            continue;
        }
        if (c == '\r') {
            ++i;
            continue;
        }
        if (c == '{') {
            // The name runs to the next '}' on the same line; "{{}" is the
            // '{' key.
            size_t close = text.find('}', i + 1);
            size_t eol = text.find('\n', i);
            if (close == std::string_view::npos || (eol != std::string_view::npos && eol < close)) {
                size_t end = eol == std::string_view::npos ? text.size() : eol;
                std::string token(text.substr(i, end - i));
                // In a file with CR LF line ends the CR would otherwise show up in the message.
                if (!token.empty() && token.back() == '\r') token.pop_back();
                return fail(line, column, token, "a { without its }");
            }
            std::string_view name = text.substr(i + 1, close - i - 1);
            ScriptKey k;
            if (!key_script_name(name, k)) {
                // These words are refused like any other unknown name; they only get a clearer
                // reason.
                bool macro_only = name == "WAIT" || name == "KEY" || name == "ЖДАТЬ" || name == "КЛАВИША";
                return fail(line, column, std::string(text.substr(i, close - i + 1)),
                            macro_only ? "a macro command, not a key" : "unknown key name");
            }
            k.line = line;
            k.column = column;
            keys.push_back(k);
            // Columns count characters, not bytes.
            for (size_t j = i; j <= close; ++j)
                if ((static_cast<unsigned char>(text[j]) & 0xC0) != 0x80) ++column;
            // Goes on after the closing brace, so nothing inside the name is read as text to type.
            i = close + 1;
            continue;
        }
        size_t start = i;
        long cp = next_codepoint(text, i);
        int b = cp < 0 ? -1 : utf8_to_cp866(uint32_t(cp));
        if (cp < 0) {
            // The bad byte cannot be shown as text, so the message gives it in the form \xFF: four
            // characters and the final zero fit the 8 bytes.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(text[start]));
            return fail(line, column, hex, "not UTF-8");
        }
        // A zero byte has no key, and neither do control codes below 0xA0 that CP866 lacks.
        if (b == 0 || (b < 0 && cp < 0xA0))
            return fail(line, column, std::string(text.substr(start, i - start)), "no such key");
        // The question mark is what a program sees if it reads only the byte; the true character
        // travels in code_point.
        ScriptKey k = key_for_byte(uint8_t(b < 0 ? '?' : b));
        if (b < 0) {   // a character CP866 lacks arrives as itself
            k.scan = 0;
            k.code_point = uint32_t(cp);
        }
        k.line = line;
        k.column = column;
        keys.push_back(k);
        ++column;
    }
    return true;
}

// Returns true when `out` holds a keystroke. A lock key only changes `locks` and returns false
// with `out` untouched, so the caller has to go on to the next key.
bool key_script_deliver(const ScriptKey& key, uint8_t& locks, Keystroke& out) {
    if (key.kind == SCRIPT_TOGGLE) {
        // Flipping the bit means that naming the same lock a second time turns it off again.
        locks ^= key.shift;
        return false;
    }
    out.scan = key.scan;
    out.ch = key.ch;
    out.code_point = key.code_point;
    // The state of the locks is reported with every keystroke, together with the keys held down.
    out.shift = uint8_t(key.shift | (locks & (SHIFT_CAPSLOCK | SHIFT_NUMLOCK)));
    if (key.kind == SCRIPT_LETTER) {
        bool caps = (locks & SHIFT_CAPSLOCK) != 0;
        // CapsLock reverses what Shift does, so Shift is needed only when the wanted case differs
        // from it. A capital needs Shift with CapsLock off and none with it on; a small letter is
        // the other way round.
        if (key.upper != caps) out.shift |= kShift;
    } else if (key.kind == SCRIPT_KEYPAD && !(locks & SHIFT_NUMLOCK)) {
        // Without NumLock only the scan code is left, so {KP7} acts as Home, scan 71.
        out.ch = 0;
    }
    return true;
}
