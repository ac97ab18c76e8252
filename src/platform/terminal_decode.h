// Terminal input decoder: the bytes a terminal sends become the keystrokes a
// PC BIOS keyboard delivers (scan code, character byte, shift flags).
//
// Understood: plain and control characters, UTF-8 (Cyrillic letters arrive
// as the CP866 byte with the scan code of their ЙЦУКЕН key, as an outside
// Russian keyboard driver gives them), ESC as an ALT prefix, xterm CSI and
// SS3 sequences with modifier parameters, the VT220 tilde forms, the rxvt and
// Linux console forms, the kitty keyboard protocol (CSI ... u), xterm's
// modifyOtherKeys (CSI 27 ; m ; code ~) and bracketed paste.  Unknown
// sequences and stray bytes are dropped whole.  The decoder never waits: an
// incomplete sequence stays pending until more bytes come or the caller
// decides (after a short timeout) that they will not.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc.h"

// Which family of function-key sequences the terminal sends where they
// disagree: rxvt and the Linux console send SHIFT-F1 and SHIFT-F2 as the
// codes xterm uses for F11 and F12.
enum TermFlavour { TERM_FLAVOUR_XTERM = 0, TERM_FLAVOUR_RXVT = 1, TERM_FLAVOUR_LINUX = 2 };

struct TermDecoder {
    TermFlavour flavour = TERM_FLAVOUR_XTERM;
    std::string pending;      // bytes of an incomplete sequence or character
    bool in_paste = false;    // between CSI 200~ and CSI 201~
    bool paste_cr = false;    // the last pasted byte was CR (CR LF is one ENTER)
    uint8_t locks = 0;        // SHIFT_NUMLOCK / SHIFT_CAPSLOCK as the kitty protocol last told
    bool skipping = false;    // the rest of an overlong sequence is being dropped
    bool russian_keys = false;   // the last letter typed was Cyrillic: the terminal's own layout is Russian
};

// Decodes `n` more bytes, appending the keystrokes they complete to `out`.
void term_decoder_feed(TermDecoder& d, const uint8_t* bytes, size_t n, std::vector<Keystroke>& out);
inline void term_decoder_feed(TermDecoder& d, const std::string& bytes, std::vector<Keystroke>& out) {
    term_decoder_feed(d, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
}
// True when bytes are pending that a timeout would decide (a lone ESC, an
// unfinished sequence or UTF-8 character).  Inside a paste nothing is
// decided by time.
bool term_decoder_waiting(const TermDecoder& d);
// No more bytes came in time: a lone ESC is the ESC key, ESC and one more
// byte an ALT key, anything else pending is dropped.
void term_decoder_timeout(TermDecoder& d, std::vector<Keystroke>& out);

// One Unicode character typed (or pasted) as the PC keyboard would give it:
// ASCII with its US-layout scan code and Shift, Cyrillic letters as CP866
// with the scan code of their ЙЦУКЕН key, other characters with a CP866 form
// with scan code 0.  False when the character has no CP866 form.
bool term_key_from_char(uint32_t codepoint, Keystroke& k);
