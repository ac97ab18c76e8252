// SDL key events to PC keystrokes, through the terminal decoder.
#include "platform/window_keys.h"

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdio>

namespace {

// Modifier bits as the kitty keyboard protocol counts them (parameter - 1).
enum { KM_SHIFT = 1, KM_ALT = 2, KM_CTRL = 4, KM_CAPS = 64, KM_NUM = 128 };

int kitty_mods(int mod) {
    int m = 0;
    if (mod & KMOD_SHIFT) m |= KM_SHIFT;
    if (mod & KMOD_ALT) m |= KM_ALT;
    if (mod & KMOD_CTRL) m |= KM_CTRL;
    if (mod & KMOD_CAPS) m |= KM_CAPS;
    if (mod & KMOD_NUM) m |= KM_NUM;
    return m;
}

// The lock added to every keystroke: CapsLock.  NumLock is told only with
// the keypad digits it makes (the decoder does that), so that the grey
// cursor keys never type digits, as in a terminal.
uint8_t lock_flags(int mod) { return (mod & KMOD_CAPS) ? SHIFT_CAPSLOCK : 0; }

// The main block by SDL scan code: the character of the key on a US
// keyboard without Shift (what the kitty protocol names the key by).
struct MainKey { int sdl; char us; };
const MainKey kMainKeys[] = {
    {SDL_SCANCODE_1, '1'}, {SDL_SCANCODE_2, '2'}, {SDL_SCANCODE_3, '3'}, {SDL_SCANCODE_4, '4'},
    {SDL_SCANCODE_5, '5'}, {SDL_SCANCODE_6, '6'}, {SDL_SCANCODE_7, '7'}, {SDL_SCANCODE_8, '8'},
    {SDL_SCANCODE_9, '9'}, {SDL_SCANCODE_0, '0'}, {SDL_SCANCODE_MINUS, '-'}, {SDL_SCANCODE_EQUALS, '='},
    {SDL_SCANCODE_LEFTBRACKET, '['}, {SDL_SCANCODE_RIGHTBRACKET, ']'}, {SDL_SCANCODE_BACKSLASH, '\\'},
    {SDL_SCANCODE_NONUSHASH, '\\'}, {SDL_SCANCODE_NONUSBACKSLASH, '\\'}, {SDL_SCANCODE_SEMICOLON, ';'},
    {SDL_SCANCODE_APOSTROPHE, '\''}, {SDL_SCANCODE_GRAVE, '`'}, {SDL_SCANCODE_COMMA, ','},
    {SDL_SCANCODE_PERIOD, '.'}, {SDL_SCANCODE_SLASH, '/'}, {SDL_SCANCODE_SPACE, ' '},
};

char main_key(int sdl) {
    if (sdl >= SDL_SCANCODE_A && sdl <= SDL_SCANCODE_Z) return char('a' + (sdl - SDL_SCANCODE_A));
    for (const auto& k : kMainKeys)
        if (k.sdl == sdl) return k.us;
    return 0;
}

// Keys that are not characters: the terminal sequence with `%d` for the
// modifier parameter.
struct SeqKey { int sdl; const char* seq; };
const SeqKey kSeqKeys[] = {
    {SDL_SCANCODE_ESCAPE, "\x1b[27;%du"},    {SDL_SCANCODE_RETURN, "\x1b[13;%du"},
    {SDL_SCANCODE_TAB, "\x1b[9;%du"},        {SDL_SCANCODE_BACKSPACE, "\x1b[127;%du"},
    {SDL_SCANCODE_F1, "\x1b[1;%dP"},         {SDL_SCANCODE_F2, "\x1b[1;%dQ"},
    {SDL_SCANCODE_F3, "\x1b[13;%d~"},        {SDL_SCANCODE_F4, "\x1b[1;%dS"},
    {SDL_SCANCODE_F5, "\x1b[15;%d~"},        {SDL_SCANCODE_F6, "\x1b[17;%d~"},
    {SDL_SCANCODE_F7, "\x1b[18;%d~"},        {SDL_SCANCODE_F8, "\x1b[19;%d~"},
    {SDL_SCANCODE_F9, "\x1b[20;%d~"},        {SDL_SCANCODE_F10, "\x1b[21;%d~"},
    {SDL_SCANCODE_F11, "\x1b[23;%d~"},       {SDL_SCANCODE_F12, "\x1b[24;%d~"},
    {SDL_SCANCODE_UP, "\x1b[1;%dA"},         {SDL_SCANCODE_DOWN, "\x1b[1;%dB"},
    {SDL_SCANCODE_RIGHT, "\x1b[1;%dC"},      {SDL_SCANCODE_LEFT, "\x1b[1;%dD"},
    {SDL_SCANCODE_HOME, "\x1b[1;%dH"},       {SDL_SCANCODE_END, "\x1b[1;%dF"},
    {SDL_SCANCODE_INSERT, "\x1b[2;%d~"},     {SDL_SCANCODE_DELETE, "\x1b[3;%d~"},
    {SDL_SCANCODE_PAGEUP, "\x1b[5;%d~"},     {SDL_SCANCODE_PAGEDOWN, "\x1b[6;%d~"},
    {SDL_SCANCODE_KP_DIVIDE, "\x1b[57410;%du"}, {SDL_SCANCODE_KP_MULTIPLY, "\x1b[57411;%du"},
    {SDL_SCANCODE_KP_MINUS, "\x1b[57412;%du"},  {SDL_SCANCODE_KP_PLUS, "\x1b[57413;%du"},
    {SDL_SCANCODE_KP_ENTER, "\x1b[57414;%du"},
};

// The keypad's digit keys and the point: the kitty code of the digit and of
// the cursor key on the same place (5: the keypad's middle key).
struct PadKey { int sdl; int digit; int grey; };
const PadKey kPadKeys[] = {
    {SDL_SCANCODE_KP_7, 57406, 57423}, {SDL_SCANCODE_KP_8, 57407, 57419}, {SDL_SCANCODE_KP_9, 57408, 57421},
    {SDL_SCANCODE_KP_4, 57403, 57417}, {SDL_SCANCODE_KP_5, 57404, 57427}, {SDL_SCANCODE_KP_6, 57405, 57418},
    {SDL_SCANCODE_KP_1, 57400, 57424}, {SDL_SCANCODE_KP_2, 57401, 57420}, {SDL_SCANCODE_KP_3, 57402, 57422},
    {SDL_SCANCODE_KP_0, 57399, 57425}, {SDL_SCANCODE_KP_PERIOD, 57409, 57426},
};

void feed(WindowKeys& k, const std::string& bytes, int mod, std::vector<Keystroke>& out) {
    size_t first = out.size();
    term_decoder_feed(k.decoder, bytes, out);
    // A lone ESC would wait for more bytes; nothing else can follow here.
    if (term_decoder_waiting(k.decoder)) term_decoder_timeout(k.decoder, out);
    uint8_t locks = lock_flags(mod);
    for (size_t i = first; i < out.size(); ++i) out[i].shift = uint8_t(out[i].shift | locks);
}

void feed_seq(WindowKeys& k, const char* format, int code_or_mods, int mods, int mod,
              std::vector<Keystroke>& out) {
    char seq[32];
    if (mods < 0) std::snprintf(seq, sizeof seq, format, code_or_mods);
    else std::snprintf(seq, sizeof seq, format, code_or_mods, mods);
    feed(k, seq, mod, out);
}

}  // namespace

WindowKeyAction window_key_down(WindowKeys& k, int sdl, int mod, std::vector<Keystroke>& out) {
    bool ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT, shift = mod & KMOD_SHIFT;
    int mods = kitty_mods(mod) + 1;
    k.text_follows = false;
    // The window's own keys.
    if (alt && !ctrl && !shift && (sdl == SDL_SCANCODE_RETURN)) return WINDOW_KEY_FULLSCREEN;
    if (ctrl && alt) {
        if (sdl == SDL_SCANCODE_KP_PLUS || sdl == SDL_SCANCODE_EQUALS) return WINDOW_KEY_BIGGER;
        if (sdl == SDL_SCANCODE_KP_MINUS || sdl == SDL_SCANCODE_MINUS) return WINDOW_KEY_SMALLER;
        if (sdl == SDL_SCANCODE_G) return WINDOW_KEY_GRAB;
    }
    if (shift && !ctrl && !alt && sdl == SDL_SCANCODE_INSERT) return WINDOW_KEY_PASTE;

    if (sdl == SDL_SCANCODE_LALT || sdl == SDL_SCANCODE_RALT) {
        k.alt_number = -1;
        return WINDOW_KEY_NONE;
    }
    for (const auto& p : kPadKeys) {
        if (p.sdl != sdl) continue;
        if (alt && !ctrl && p.sdl != SDL_SCANCODE_KP_PERIOD) {
            // ALT with keypad digits: the character of that number, typed
            // when ALT is let go.
            int digit = p.digit - 57399;
            k.alt_number = ((k.alt_number < 0 ? 0 : k.alt_number) * 10 + digit) % 1000;
            return WINDOW_KEY_NONE;
        }
        // With NumLock the keys type digits, Shift giving the cursor key
        // back as on the PC; without it they are the cursor keys.
        bool digits = (mod & KMOD_NUM) && !shift;
        feed_seq(k, "\x1b[%d;%du", digits ? p.digit : p.grey, mods, mod, out);
        return WINDOW_KEY_NONE;
    }
    k.alt_number = -1;
    if (sdl == SDL_SCANCODE_PRINTSCREEN) {
        // PrtSc alone prints the screen on the PC (no keystroke); with CTRL
        // it is the CTRL-PRTSC key.
        if (ctrl) {
            Keystroke ks;
            ks.scan = 114;
            ks.shift = uint8_t(SHIFT_CTRL | lock_flags(mod) | (shift ? SHIFT_LEFT : 0) | (alt ? SHIFT_ALT : 0));
            out.push_back(ks);
        }
        return WINDOW_KEY_NONE;
    }
    for (const auto& s : kSeqKeys) {
        if (s.sdl != sdl) continue;
        feed_seq(k, s.seq, mods, -1, mod, out);
        return WINDOW_KEY_NONE;
    }
    if (char c = main_key(sdl)) {
        if (!ctrl && !alt) {
            // The character comes with the text event, in the desktop's layout.
            k.text_follows = true;
            return WINDOW_KEY_NONE;
        }
        feed_seq(k, "\x1b[%d;%du", int(uint8_t(c)), mods, mod, out);
    }
    return WINDOW_KEY_NONE;
}

void window_key_up(WindowKeys& k, int sdl, int mod, std::vector<Keystroke>& out) {
    if (sdl != SDL_SCANCODE_LALT && sdl != SDL_SCANCODE_RALT) return;
    int n = k.alt_number;
    k.alt_number = -1;
    if (n <= 0 || n % 256 == 0) return;
    Keystroke ks;
    ks.ch = uint8_t(n % 256);
    ks.shift = lock_flags(mod);
    out.push_back(ks);
}

void window_text_input(WindowKeys& k, const char* utf8, int mod, std::vector<Keystroke>& out) {
    if (!k.text_follows || !utf8) return;
    // Text events carry printable characters only; a stray control byte
    // would start a sequence in the decoder.
    std::string text;
    for (const char* p = utf8; *p; ++p)
        if (uint8_t(*p) >= 0x20 && *p != 0x7F) text += *p;
    feed(k, text, mod, out);
}

void window_paste(WindowKeys& k, const std::string& utf8, std::vector<Keystroke>& out) {
    // No ESC of the text may end the paste early.
    std::string text = "\x1b[200~";
    for (char c : utf8)
        if (c != '\x1b') text += c;
    text += "\x1b[201~";
    term_decoder_feed(k.decoder, text, out);
}
