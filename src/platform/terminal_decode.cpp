// Terminal input decoder: byte sequences to PC keystrokes.
#include "platform/terminal_decode.h"

#include <cstring>

#include "platform/cp866.h"

namespace {

// ------------------------------------------------------------ key tables
// The US layout of the main block by scan code: unshifted and shifted.
struct ScanChars { uint8_t scan; char plain, shifted; };
const ScanChars kUsKeys[] = {
    {2, '1', '!'},  {3, '2', '@'},  {4, '3', '#'},  {5, '4', '$'},  {6, '5', '%'},
    {7, '6', '^'},  {8, '7', '&'},  {9, '8', '*'},  {10, '9', '('}, {11, '0', ')'},
    {12, '-', '_'}, {13, '=', '+'},
    {16, 'q', 'Q'}, {17, 'w', 'W'}, {18, 'e', 'E'}, {19, 'r', 'R'}, {20, 't', 'T'},
    {21, 'y', 'Y'}, {22, 'u', 'U'}, {23, 'i', 'I'}, {24, 'o', 'O'}, {25, 'p', 'P'},
    {26, '[', '{'}, {27, ']', '}'},
    {30, 'a', 'A'}, {31, 's', 'S'}, {32, 'd', 'D'}, {33, 'f', 'F'}, {34, 'g', 'G'},
    {35, 'h', 'H'}, {36, 'j', 'J'}, {37, 'k', 'K'}, {38, 'l', 'L'}, {39, ';', ':'},
    {40, '\'', '"'}, {41, '`', '~'},
    {43, '\\', '|'}, {44, 'z', 'Z'}, {45, 'x', 'X'}, {46, 'c', 'C'}, {47, 'v', 'V'},
    {48, 'b', 'B'}, {49, 'n', 'N'}, {50, 'm', 'M'}, {51, ',', '<'}, {52, '.', '>'},
    {53, '/', '?'}, {57, ' ', ' '},
};

// The ЙЦУКЕН keys of a Russian keyboard: the lower-case letter on each key.
struct CyrKey { uint32_t lower; uint8_t scan; };
const CyrKey kCyrKeys[] = {
    {0x0439, 16}, {0x0446, 17}, {0x0443, 18}, {0x043A, 19}, {0x0435, 20}, {0x043D, 21},
    {0x0433, 22}, {0x0448, 23}, {0x0449, 24}, {0x0437, 25}, {0x0445, 26}, {0x044A, 27},
    {0x0444, 30}, {0x044B, 31}, {0x0432, 32}, {0x0430, 33}, {0x043F, 34}, {0x0440, 35},
    {0x043E, 36}, {0x043B, 37}, {0x0434, 38}, {0x0436, 39}, {0x044D, 40}, {0x0451, 41},
    {0x044F, 44}, {0x0447, 45}, {0x0441, 46}, {0x043C, 47}, {0x0438, 48}, {0x0442, 49},
    {0x044C, 50}, {0x0431, 51}, {0x044E, 52},
};

struct KeyInfo { uint8_t scan = 0; bool shifted = false; bool letter = false; bool cyrillic = false; };

// Which key types `cp`, and whether it is that key's shifted character.
KeyInfo key_info(uint32_t cp) {
    KeyInfo k;
    if (cp < 0x80) {
        for (const auto& e : kUsKeys) {
            if (uint8_t(e.plain) == cp) { k.scan = e.scan; break; }
            if (uint8_t(e.shifted) == cp) { k.scan = e.scan; k.shifted = cp != ' '; break; }
        }
        k.letter = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
        return k;
    }
    uint32_t lower = cp;
    if (cp >= 0x0410 && cp <= 0x042F) { lower = cp + 0x20; k.shifted = true; }
    else if (cp == 0x0401) { lower = 0x0451; k.shifted = true; }
    for (const auto& e : kCyrKeys) {
        if (e.lower == lower) { k.scan = e.scan; k.letter = true; k.cyrillic = true; return k; }
    }
    k.shifted = false;
    return k;
}

char us_char(uint8_t scan, bool shifted) {
    for (const auto& e : kUsKeys)
        if (e.scan == scan) return shifted ? e.shifted : e.plain;
    return 0;
}

uint32_t cyr_upper(uint32_t lower) { return lower == 0x0451 ? 0x0401 : lower - 0x20; }

// ------------------------------------------------------- abstract keys
enum KeyName {
    K_NONE = 0, K_CHAR, K_ESC, K_ENTER, K_TAB, K_BS,
    K_F1, K_F2, K_F3, K_F4, K_F5, K_F6, K_F7, K_F8, K_F9, K_F10, K_F11, K_F12,
    K_HOME, K_UP, K_PGUP, K_LEFT, K_BEGIN, K_RIGHT, K_END, K_DOWN, K_PGDN, K_INS, K_DEL,
    K_KP_DIGIT, K_KP_MINUS, K_KP_PLUS, K_KP_MUL, K_KP_DIV, K_KP_ENTER,
};
// Modifier bits as xterm counts them (parameter - 1), with the kitty locks.
enum { M_SHIFT = 1, M_ALT = 2, M_CTRL = 4, M_META = 8, M_CAPS = 64, M_NUM = 128 };

struct Key { int name = K_NONE; uint32_t cp = 0; int mods = 0; };

uint8_t shift_flags(int mods) {
    uint8_t f = 0;
    if (mods & M_SHIFT) f |= SHIFT_LEFT;
    if (mods & M_CTRL) f |= SHIFT_CTRL;
    if (mods & (M_ALT | M_META)) f |= SHIFT_ALT;
    if (mods & M_CAPS) f |= SHIFT_CAPSLOCK;
    if (mods & M_NUM) f |= SHIFT_NUMLOCK;
    return f;
}

void push(std::vector<Keystroke>& out, uint8_t scan, uint8_t ch, uint8_t flags) {
    Keystroke k;
    k.scan = scan;
    k.ch = ch;
    k.shift = flags;
    out.push_back(k);
}

// The cursor block: plain scan code, with CTRL, with ALT (0: none).
struct CursorScan { int name; uint8_t plain, ctrl, alt; };
const CursorScan kCursor[] = {
    {K_HOME, 71, 119, 151}, {K_UP, 72, 141, 152},    {K_PGUP, 73, 132, 153},
    {K_LEFT, 75, 115, 155}, {K_BEGIN, 76, 143, 0},   {K_RIGHT, 77, 116, 157},
    {K_END, 79, 117, 159},  {K_DOWN, 80, 145, 160},  {K_PGDN, 81, 118, 161},
    {K_INS, 82, 146, 162},  {K_DEL, 83, 147, 163},
};

// A character key with its modifiers, as the BIOS gives it.
bool char_keystroke(uint32_t cp, int mods, std::vector<Keystroke>& out) {
    KeyInfo info = key_info(cp);
    bool alt = mods & (M_ALT | M_META), ctrl = mods & M_CTRL;
    bool shift = (mods & M_SHIFT) || info.shifted;
    int flag_mods = mods & ~M_NUM;
    if (shift) flag_mods |= M_SHIFT;
    uint8_t flags = shift_flags(flag_mods);
    uint8_t scan = info.scan;
    if (alt && scan) {
        if (scan >= 2 && scan <= 11) { push(out, uint8_t(scan + 118), 0, flags); return true; }
        if (scan == 12) { push(out, 130, 0, flags); return true; }
        if (scan == 13) { push(out, 131, 0, flags); return true; }
        if (scan == 57) { push(out, 57, ' ', flags); return true; }
        push(out, scan, 0, flags);
        return true;
    }
    if (ctrl && scan) {
        char base = us_char(scan, false);
        if (base >= 'a' && base <= 'z') { push(out, scan, uint8_t(base & 0x1F), flags); return true; }
        switch (base) {
        case '[': push(out, scan, 0x1B, flags); return true;
        case '\\': push(out, scan, 0x1C, flags); return true;
        case ']': push(out, scan, 0x1D, flags); return true;
        case '6': push(out, scan, 0x1E, flags); return true;
        case '-': push(out, scan, 0x1F, flags); return true;
        case '2': push(out, scan, 0, flags); return true;
        case ' ': push(out, scan, ' ', flags); return true;
        default: return false;  // the PC keyboard has no such key
        }
    }
    if (info.cyrillic) {
        uint32_t lower = cp;
        if (cp >= 0x0410 && cp <= 0x042F) lower = cp + 0x20;
        else if (cp == 0x0401) lower = 0x0451;
        bool upper = shift != bool(mods & M_CAPS);
        int b = utf8_to_cp866(upper ? cyr_upper(lower) : lower);
        if (b < 0x80) return false;
        push(out, scan, uint8_t(b), flags);
        return true;
    }
    if (scan) {
        char c = us_char(scan, shift);
        if (info.letter && (mods & M_CAPS)) c = char(shift ? c + 32 : c - 32);
        push(out, scan, uint8_t(c), flags);
        return true;
    }
    // A character the PC keyboard has no key for: its CP866 byte alone.
    int b = utf8_to_cp866(cp);
    if (b < 0 && cp >= 0xA0) {   // a character CP866 lacks: itself, beside the keystroke
        push(out, 0, '?', 0);
        out.back().code_point = cp;
        return true;
    }
    if (b < 0x20 || b == 0x7F) return false;
    push(out, 0, uint8_t(b), shift_flags(mods & ~(M_NUM | M_ALT | M_META | M_CTRL)));
    return true;
}

// Any key with its modifiers; false when the PC has no such keystroke.
bool keystroke_of(const Key& k, std::vector<Keystroke>& out) {
    int m = k.mods;
    bool alt = m & (M_ALT | M_META), ctrl = m & M_CTRL, shift = m & M_SHIFT;
    uint8_t flags = shift_flags(m & ~M_NUM);
    switch (k.name) {
    case K_CHAR: return char_keystroke(k.cp, m, out);
    case K_ESC: push(out, 1, alt ? 0 : 27, flags); return true;
    case K_ENTER:
    case K_KP_ENTER:
        if (alt) push(out, k.name == K_KP_ENTER ? 166 : 28, 0, flags);
        else push(out, 28, ctrl ? 10 : 13, flags);
        return true;
    case K_TAB:
        if (alt) push(out, 165, 0, flags);
        else if (ctrl) push(out, 148, 0, flags);
        else push(out, 15, shift ? 0 : 9, flags);
        return true;
    case K_BS: push(out, 14, alt ? 0 : ctrl ? 0x7F : 8, flags); return true;
    case K_KP_MINUS:
        if (ctrl) push(out, 142, 0, flags);
        else push(out, 74, alt ? 0 : '-', flags);
        return true;
    case K_KP_PLUS:
        if (ctrl) push(out, 144, 0, flags);
        else push(out, 78, alt ? 0 : '+', flags);
        return true;
    case K_KP_MUL:
        if (ctrl) push(out, 150, 0, flags);
        else push(out, 55, alt ? 0 : '*', flags);
        return true;
    case K_KP_DIV:
        if (alt) push(out, 164, 0, flags);
        else if (ctrl) push(out, 149, 0, flags);
        else push(out, 53, '/', flags);
        return true;
    case K_KP_DIGIT: {
        // A keypad key typing its digit: NumLock is on.
        static const char kDigits[] = "789-456+1230.";
        const char* p = std::strchr(kDigits, int(k.cp));
        if (k.cp == 0 || k.cp > 0x7F || !p || k.cp == '-' || k.cp == '+') return false;
        uint8_t scan = uint8_t(71 + (p - kDigits));
        if (!ctrl && !alt) { push(out, scan, uint8_t(k.cp), uint8_t(flags | SHIFT_NUMLOCK)); return true; }
        // With CTRL or ALT it is the grey key on the same place.
        static const int kGrey[] = {K_HOME, K_UP, K_PGUP, K_NONE, K_LEFT, K_BEGIN, K_RIGHT,
                                    K_NONE, K_END, K_DOWN, K_PGDN, K_INS, K_DEL};
        Key grey = k;
        grey.name = kGrey[p - kDigits];
        return keystroke_of(grey, out);
    }
    default: break;
    }
    if (k.name >= K_F1 && k.name <= K_F10) {
        int n = k.name - K_F1;
        push(out, uint8_t(alt ? 104 + n : ctrl ? 94 + n : shift ? 84 + n : 59 + n), 0, flags);
        return true;
    }
    if (k.name == K_F11 || k.name == K_F12) {
        int n = k.name - K_F11;
        push(out, uint8_t(alt ? 139 + n : ctrl ? 137 + n : shift ? 135 + n : 133 + n), 0, flags);
        return true;
    }
    for (const auto& c : kCursor) {
        if (c.name != k.name) continue;
        // The grey cursor keys never type digits, whatever NumLock says.
        if (alt) { if (!c.alt) return false; push(out, c.alt, 0, flags); }
        else if (ctrl) push(out, c.ctrl, 0, flags);
        else push(out, c.plain, 0, flags);
        return true;
    }
    return false;
}

// ------------------------------------------------------------ parsing
enum { NEED_MORE = 0 };
const size_t kMaxSequence = 64;

// Decodes one UTF-8 character at s[i]: its length, 0 when incomplete, -1
// when invalid (one byte to drop).
int utf8_at(const std::string& s, size_t i, uint32_t& cp) {
    uint8_t b = uint8_t(s[i]);
    int len;
    if (b < 0x80) { cp = b; return 1; }
    if (b >= 0xC2 && b <= 0xDF) { len = 2; cp = b & 0x1F; }
    else if (b >= 0xE0 && b <= 0xEF) { len = 3; cp = b & 0x0F; }
    else if (b >= 0xF0 && b <= 0xF4) { len = 4; cp = b & 0x07; }
    else return -1;
    for (int k = 1; k < len; ++k) {
        if (i + k >= s.size()) return NEED_MORE;
        uint8_t c = uint8_t(s[i + k]);
        if ((c & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (c & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    return len;
}

// A single byte or character without ESC: its key.  Returns the bytes used
// (0: incomplete, -1: one byte to drop).
int plain_key(const std::string& s, size_t i, Key& k) {
    uint8_t b = uint8_t(s[i]);
    k = Key{};
    switch (b) {
    case 0x0D: k.name = K_ENTER; return 1;
    case 0x0A: k.name = K_ENTER; k.mods = M_CTRL; return 1;
    case 0x09: k.name = K_TAB; return 1;
    case 0x7F: k.name = K_BS; return 1;
    case 0x08: k.name = K_BS; k.mods = M_CTRL; return 1;
    case 0x00: k.name = K_CHAR; k.cp = '2'; k.mods = M_CTRL; return 1;
    case 0x1C: k.name = K_CHAR; k.cp = '\\'; k.mods = M_CTRL; return 1;
    case 0x1D: k.name = K_CHAR; k.cp = ']'; k.mods = M_CTRL; return 1;
    case 0x1E: k.name = K_CHAR; k.cp = '6'; k.mods = M_CTRL; return 1;
    case 0x1F: k.name = K_CHAR; k.cp = '-'; k.mods = M_CTRL; return 1;
    default: break;
    }
    if (b < 0x20) { k.name = K_CHAR; k.cp = uint32_t('a' + b - 1); k.mods = M_CTRL; return 1; }
    uint32_t cp = 0;
    int n = utf8_at(s, i, cp);
    if (n <= 0) return n;
    if (cp >= 0x80 && cp < 0xA0) return n;  // C1 controls: nothing (k stays K_NONE)
    k.name = K_CHAR;
    k.cp = cp;
    return n;
}

int to_mods(long param) {
    if (param <= 1) return 0;
    int m = int(param - 1);
    if (m & M_META) m = (m & ~M_META) | M_ALT;
    return m & (M_SHIFT | M_ALT | M_CTRL | M_CAPS | M_NUM);
}

// The numbers of a CSI sequence: fields separated by ';', sub-fields by ':'.
struct Params {
    long v[8][3] = {};
    bool has[8][3] = {};
    int count = 0;
    long get(int f, int sub = 0, long dflt = 0) const {
        return f < count && has[f][sub] ? v[f][sub] : dflt;
    }
};

bool parse_params(const std::string& s, size_t from, size_t to, Params& p) {
    int f = 0, sub = 0;
    p.count = from < to ? 1 : 0;
    for (size_t i = from; i < to; ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            if (f < 8) {
                if (p.v[f][sub] > 1000000) return false;
                p.v[f][sub] = p.v[f][sub] * 10 + (c - '0');
                p.has[f][sub] = true;
            }
        } else if (c == ';') {
            ++f; sub = 0;
            if (f < 8) p.count = f + 1;
        } else if (c == ':') {
            if (++sub > 2) sub = 2;
        } else {
            return false;
        }
    }
    return true;
}

Key kitty_key(long code, int mods) {
    Key k;
    k.mods = mods;
    switch (code) {
    case 27: k.name = K_ESC; return k;
    case 13: k.name = K_ENTER; return k;
    case 9: k.name = K_TAB; return k;
    case 127: case 8: k.name = K_BS; return k;
    case 57409: k.name = K_KP_DIGIT; k.cp = '.'; return k;
    case 57410: k.name = K_KP_DIV; return k;
    case 57411: k.name = K_KP_MUL; return k;
    case 57412: k.name = K_KP_MINUS; return k;
    case 57413: k.name = K_KP_PLUS; return k;
    case 57414: k.name = K_KP_ENTER; return k;
    case 57415: k.name = K_CHAR; k.cp = '='; return k;
    case 57416: k.name = K_CHAR; k.cp = ','; return k;
    case 57417: k.name = K_LEFT; return k;
    case 57418: k.name = K_RIGHT; return k;
    case 57419: k.name = K_UP; return k;
    case 57420: k.name = K_DOWN; return k;
    case 57421: k.name = K_PGUP; return k;
    case 57422: k.name = K_PGDN; return k;
    case 57423: k.name = K_HOME; return k;
    case 57424: k.name = K_END; return k;
    case 57425: k.name = K_INS; return k;
    case 57426: k.name = K_DEL; return k;
    case 57427: k.name = K_BEGIN; return k;
    default: break;
    }
    if (code >= 57399 && code <= 57408) { k.name = K_KP_DIGIT; k.cp = uint32_t('0' + code - 57399); return k; }
    // Lock and modifier keys alone, media keys, F13 and up: no PC keystroke.
    if (code < 32 || (code >= 0xE000 && code <= 0xF8FF) || code > 0x10FFFF || (code >= 0x80 && code < 0xA0)) {
        k.name = K_NONE;
        return k;
    }
    k.name = K_CHAR;
    k.cp = uint32_t(code);
    return k;
}

Key tilde_key(long n, TermFlavour flavour) {
    Key k;
    switch (n) {
    case 1: case 7: k.name = K_HOME; break;
    case 2: k.name = K_INS; break;
    case 3: k.name = K_DEL; break;
    case 4: case 8: k.name = K_END; break;
    case 5: k.name = K_PGUP; break;
    case 6: k.name = K_PGDN; break;
    case 11: k.name = K_F1; break;
    case 12: k.name = K_F2; break;
    case 13: k.name = K_F3; break;
    case 14: k.name = K_F4; break;
    case 15: k.name = K_F5; break;
    case 17: case 18: case 19: case 20: case 21: k.name = int(K_F6 + (n - 17)); break;
    case 23: case 24:
        if (flavour == TERM_FLAVOUR_XTERM) k.name = n == 23 ? K_F11 : K_F12;
        else { k.name = n == 23 ? K_F1 : K_F2; k.mods = M_SHIFT; }
        break;
    // F13..F20: what rxvt and the Linux console send for SHIFT-F3..SHIFT-F10.
    case 25: case 26: k.name = int(K_F3 + (n - 25)); k.mods = M_SHIFT; break;
    case 28: case 29: k.name = int(K_F5 + (n - 28)); k.mods = M_SHIFT; break;
    case 31: case 32: case 33: case 34: k.name = int(K_F7 + (n - 31)); k.mods = M_SHIFT; break;
    default: break;
    }
    return k;
}

int letter_key(char final) {
    switch (final) {
    case 'A': return K_UP;
    case 'B': return K_DOWN;
    case 'C': return K_RIGHT;
    case 'D': return K_LEFT;
    case 'H': return K_HOME;
    case 'F': return K_END;
    case 'E': return K_BEGIN;
    case 'P': return K_F1;
    case 'Q': return K_F2;
    case 'R': return K_F3;
    case 'S': return K_F4;
    default: return K_NONE;
    }
}

// What a complete sequence at s[i] (ESC already seen at i-1, s[i] is '[' or
// 'O') says.  Returns the bytes used from i, 0 when incomplete; a sequence
// that cannot be a key leaves `k` K_NONE (dropped whole).  `paste` reports
// the bracketed paste brackets: +1 start, -1 end.
size_t parse_sequence(TermDecoder& d, const std::string& s, size_t i, Key& k, int& paste) {
    k = Key{};
    paste = 0;
    char intro = s[i];
    size_t j = i + 1;
    if (intro == '[' && j < s.size() && s[j] == '[') {
        // The Linux console's F1..F5: ESC [ [ A .. E.
        if (j + 1 >= s.size()) return NEED_MORE;
        char c = s[j + 1];
        if (c >= 'A' && c <= 'E') k.name = int(K_F1 + (c - 'A'));
        return j + 2 - i;
    }
    size_t pstart = j;
    bool private_marker = false;
    if (j < s.size() && (s[j] == '<' || s[j] == '=' || s[j] == '>' || s[j] == '?')) {
        private_marker = true;
        ++j;
        pstart = j;
    }
    while (j < s.size()) {
        uint8_t c = uint8_t(s[j]);
        if ((c >= '0' && c <= '9') || c == ';' || c == ':') { ++j; continue; }
        break;
    }
    size_t pend = j;
    // Intermediate bytes (none in any key sequence except rxvt's '$').
    while (j < s.size() && uint8_t(s[j]) >= 0x20 && uint8_t(s[j]) <= 0x2F && s[j] != '$') ++j;
    if (j >= s.size()) {
        if (j - i <= kMaxSequence) return NEED_MORE;
        d.skipping = true;
        return j - i;
    }
    uint8_t fin = uint8_t(s[j]);
    size_t used = j + 1 - i;
    if (!(fin >= 0x40 && fin <= 0x7E) && fin != '$') {
        // A stray byte inside the sequence: drop what came before it.
        return j - i;
    }
    if (private_marker || pend != j) return used;  // answers and unknown forms
    Params p;
    if (!parse_params(s, pstart, pend, p)) return used;
    char f = char(fin);
    if (intro == 'O') {
        int mods = to_mods(p.get(p.count > 1 ? 1 : 0, 0, 1));
        int name = letter_key(f);
        if (name != K_NONE) { k.name = name; k.mods = mods; return used; }
        k.mods = mods;
        switch (f) {
        case 'a': k.name = K_UP; k.mods |= M_CTRL; break;      // rxvt CTRL-cursor
        case 'b': k.name = K_DOWN; k.mods |= M_CTRL; break;
        case 'c': k.name = K_RIGHT; k.mods |= M_CTRL; break;
        case 'd': k.name = K_LEFT; k.mods |= M_CTRL; break;
        case 'j': k.name = K_KP_MUL; break;
        case 'k': k.name = K_KP_PLUS; break;
        case 'l': k.name = K_CHAR; k.cp = ','; break;
        case 'm': k.name = K_KP_MINUS; break;
        case 'n': k.name = K_KP_DIGIT; k.cp = '.'; break;
        case 'o': k.name = K_KP_DIV; break;
        case 'M': k.name = K_KP_ENTER; break;
        case 'X': k.name = K_CHAR; k.cp = '='; break;
        default:
            if (f >= 'p' && f <= 'y') { k.name = K_KP_DIGIT; k.cp = uint32_t('0' + (f - 'p')); }
            break;
        }
        return used;
    }
    // CSI.
    long mparam = p.get(1, 0, 1);
    if (p.get(1, 1, 1) == 3) return used;  // a key release (kitty)
    int mods = to_mods(mparam);
    if (mparam > 1) d.locks = uint8_t(((mods & M_CAPS) ? SHIFT_CAPSLOCK : 0) | ((mods & M_NUM) ? SHIFT_NUMLOCK : 0));
    if (f == 'u') {
        k = kitty_key(p.get(0), mods);
        return used;
    }
    if (f == '~' || f == '$' || f == '^' || f == '@') {
        long n = p.get(0);
        if (n == 200 && f == '~') { paste = 1; return used; }
        if (n == 201 && f == '~') { paste = -1; return used; }
        if (n == 27 && f == '~') {  // modifyOtherKeys
            k = kitty_key(p.get(2), to_mods(p.get(1, 0, 1)));
            return used;
        }
        k = tilde_key(n, d.flavour);
        if (k.name == K_NONE) return used;
        k.mods |= mods;
        if (f == '$') k.mods |= M_SHIFT;
        if (f == '^') k.mods |= M_CTRL;
        if (f == '@') k.mods |= M_CTRL | M_SHIFT;
        return used;
    }
    if (f == 'Z') { k.name = K_TAB; k.mods = mods | M_SHIFT; return used; }
    int name = letter_key(f);
    if (name != K_NONE) { k.name = name; k.mods = mods; return used; }
    if (f == 'G' && p.count == 0) {  // the Linux console's keypad 5
        k.name = K_BEGIN;
        return used;
    }
    switch (f) {  // rxvt SHIFT-cursor
    case 'a': k.name = K_UP; k.mods = M_SHIFT; break;
    case 'b': k.name = K_DOWN; k.mods = M_SHIFT; break;
    case 'c': k.name = K_RIGHT; k.mods = M_SHIFT; break;
    case 'd': k.name = K_LEFT; k.mods = M_SHIFT; break;
    default: break;
    }
    if (k.name != K_NONE && p.count > 0) k = Key{};  // not a form rxvt sends
    return used;
}

// Which layout the terminal's own keyboard is in, from the letters it
// types.  Punctuation typed on a Russian layout is already what the user
// wants: it comes with scan code 0, so that the program's Cyrillic layout
// (which puts ',' on the Б key) does not turn it into a letter.  On a Latin
// layout punctuation keeps its key, as letters do.
bool russian_layout_punctuation(TermDecoder& d, uint32_t cp) {
    if (cp >= 0x0410 && cp <= 0x044F) d.russian_keys = true;
    else if (cp == 0x0401 || cp == 0x0451) d.russian_keys = true;
    else if ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z')) d.russian_keys = false;
    // The punctuation of the Russian layout (the PC's Cyrillic layout puts
    // some of it on other keys: '%' would come out as ':').
    return d.russian_keys && cp > ' ' && cp < 0x80 && std::strchr("!\";%:?*()_+-=\\/.,", int(cp)) != nullptr;
}

// One key (or one dropped piece) at s[i] outside a paste.  Returns the bytes
// used, 0 when more bytes are needed.
size_t decode_one(TermDecoder& d, const std::string& s, size_t i, std::vector<Keystroke>& out) {
    uint8_t b = uint8_t(s[i]);
    Key k;
    if (b != 0x1B) {
        int n = plain_key(s, i, k);
        if (n == 0) return NEED_MORE;
        if (n < 0) return 1;
        if (k.name == K_CHAR && !(k.mods & (M_CTRL | M_ALT | M_META)) && russian_layout_punctuation(d, k.cp)) {
            push(out, 0, uint8_t(k.cp), 0);
            return size_t(n);
        }
        size_t before = out.size();
        if (k.name != K_NONE) keystroke_of(k, out);
        bool cyrillic = (k.cp >= 0x0410 && k.cp <= 0x044F) || k.cp == 0x0401 || k.cp == 0x0451;
        if (k.name == K_CHAR && cyrillic && out.size() > before) out.back().host_letter = true;
        return size_t(n);
    }
    if (i + 1 >= s.size()) return NEED_MORE;
    size_t at = i + 1;
    int alt = 0;
    if (uint8_t(s[at]) == 0x1B) {
        // ESC ESC: ALT with a sequence, or ALT-ESC.
        if (at + 1 >= s.size()) return NEED_MORE;
        char c = s[at + 1];
        if (c != '[' && c != 'O') {
            Key esc; esc.name = K_ESC;
            keystroke_of(esc, out);
            return 1;
        }
        alt = M_ALT;
        at += 1;
    }
    char c = s[at];
    if (c == '[' || c == 'O') {
        int paste = 0;
        size_t n = parse_sequence(d, s, at, k, paste);
        if (n == NEED_MORE) {
            // ESC O alone stays pending for the timeout (it may be ALT-O).
            return NEED_MORE;
        }
        if (paste > 0) {
            d.in_paste = true;
            d.paste_cr = false;
            push(out, SCAN_PASTE_BEGIN, 0, 0);
        }
        if (k.name != K_NONE) { k.mods |= alt; keystroke_of(k, out); }
        return at - i + n;
    }
    // ESC as the ALT prefix of one key.
    int n = plain_key(s, at, k);
    if (n == 0) return NEED_MORE;
    if (n < 0) return 2;
    if (k.name != K_NONE) { k.mods |= M_ALT; keystroke_of(k, out); }
    return size_t(1 + n);
}

const char kPasteEnd[] = "\x1b[201~";

// Pasted text up to the closing bracket: characters as typed, line ends as
// ENTER, tabs as TAB, other control bytes dropped.  Characters keep their
// own CP866 byte whatever layout the program has selected.
size_t decode_paste(TermDecoder& d, const std::string& s, size_t i, std::vector<Keystroke>& out) {
    uint8_t b = uint8_t(s[i]);
    if (b == 0x1B) {
        size_t have = s.size() - i, want = sizeof(kPasteEnd) - 1;
        size_t cmp = have < want ? have : want;
        if (s.compare(i, cmp, kPasteEnd, cmp) == 0) {
            if (have < want) return NEED_MORE;
            d.in_paste = false;
            push(out, SCAN_PASTE_END, 0, 0);
            return want;
        }
        // An escape sequence inside the text (colour codes, a key's
        // sequence) goes whole: CSI up to its final byte, SS3 with its one
        // letter.  Any other ESC alone.
        if (have < 2) return NEED_MORE;
        char kind = s[i + 1];
        if (kind == 'O') return have < 3 ? NEED_MORE : 3;
        if (kind == '[') {
            for (size_t j = i + 2; j < s.size() && j < i + 64; ++j) {
                uint8_t c = uint8_t(s[j]);
                if (c >= 0x40 && c <= 0x7E) return j - i + 1;
                if (c < 0x20 || c > 0x3F) return j - i;   // not a sequence after all
            }
            return s.size() - i < 64 ? NEED_MORE : 2;
        }
        return 1;
    }
    bool after_cr = d.paste_cr;
    d.paste_cr = false;
    if (b == '\r') { d.paste_cr = true; push(out, 28, 13, 0); return 1; }
    if (b == '\n') { if (!after_cr) push(out, 28, 13, 0); return 1; }
    if (b == '\t') { push(out, 15, 9, 0); return 1; }
    if (b < 0x20 || b == 0x7F) return 1;
    uint32_t cp = 0;
    int n = utf8_at(s, i, cp);
    if (n == 0) return NEED_MORE;
    if (n < 0) return 1;
    int c = utf8_to_cp866(cp);
    if (c >= 0x20 && c != 0x7F) {
        push(out, 0, uint8_t(c), 0);
    } else if (c < 0 && cp >= 0xA0) {   // a character CP866 lacks
        push(out, 0, '?', 0);
        out.back().code_point = cp;
    }
    return size_t(n);
}

}  // namespace

bool term_key_from_char(uint32_t codepoint, Keystroke& k) {
    std::vector<Keystroke> out;
    if (codepoint < 0x20 || codepoint == 0x7F) return false;
    if (!char_keystroke(codepoint, 0, out) || out.empty()) return false;
    k = out[0];
    return true;
}

void term_decoder_feed(TermDecoder& d, const uint8_t* bytes, size_t n, std::vector<Keystroke>& out) {
    d.pending.append(reinterpret_cast<const char*>(bytes), n);
    size_t pos = 0;
    while (pos < d.pending.size()) {
        if (d.skipping) {
            // The rest of an overlong sequence: parameters up to its final byte.
            uint8_t b = uint8_t(d.pending[pos]);
            if (b >= 0x20 && b <= 0x3F) { ++pos; continue; }
            d.skipping = false;
            if (b >= 0x40 && b <= 0x7E) ++pos;
            continue;
        }
        size_t used = d.in_paste ? decode_paste(d, d.pending, pos, out) : decode_one(d, d.pending, pos, out);
        if (used == NEED_MORE) break;
        pos += used;
    }
    d.pending.erase(0, pos);
}

bool term_decoder_waiting(const TermDecoder& d) {
    return !d.in_paste && !d.pending.empty();
}

void term_decoder_timeout(TermDecoder& d, std::vector<Keystroke>& out) {
    if (d.in_paste || d.pending.empty()) return;
    const std::string& s = d.pending;
    Key k;
    if (s == "\x1b") {
        k.name = K_ESC;
        keystroke_of(k, out);
    } else if (s == "\x1b\x1b") {
        // Two presses of ESC that came together (tmux joins them within its
        // escape time): two ESC keys.
        k.name = K_ESC;
        keystroke_of(k, out);
        keystroke_of(k, out);
    } else if (s.size() == 2 && s[0] == '\x1b' && (s[1] == '[' || s[1] == 'O')) {
        k.name = K_CHAR;
        k.cp = uint8_t(s[1]);
        k.mods = M_ALT;
        keystroke_of(k, out);
    }
    d.pending.clear();
}
