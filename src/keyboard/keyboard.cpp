// Reading keys: the BIOS keystroke turned into a KeyCode, and get_key, the
// key source of the whole program with macro playback in front of it.
#include "keyboard/keyboard.h"

#include <cstring>
#include "text/wide_chars.h"
#include "keyboard/keyboard_notes.h"
#include "keyboard/macros.h"
#include "base/settings.h"
#include "text/chars.h"

KeyState key_state;

static Keystroke bios_source_read() { return bios_key_read(); }
static bool bios_source_available() { return bios_key_available(); }
static uint8_t bios_source_shift() { return bios_shift_flags(); }
static const KeySource bios_source = {bios_source_read, bios_source_available, bios_source_shift};
static const KeySource* key_source = &bios_source;

void keyboard_set_source(const KeySource* source) {
    key_source = source ? source : &bios_source;
}

void keyboard_reset() {
    key_state.shift = 0;
    key_state.caps = 0;
    key_state.earlier_shift_or_caps = 0;
    key_state.last_char = 0;
    key_state.last_scan = 0;
    key_state.pasting = 0;
    key_state.host_layout = 0;
    layout_pair_select(false);
}

LatinLayoutKeeper::LatinLayoutKeeper() : saved(settings.latin_layout), host_layout(key_state.host_layout) {}
LatinLayoutKeeper::~LatinLayoutKeeper() {
    settings.latin_layout = (key_state.host_layout && !host_layout) ? 1 : saved;
}

// A Cyrillic letter that the terminal's own layout typed: the keyboard has
// a Russian layout of its own, and Latin letters it types are meant as
// they come.
static void note_host_letter() {
    if (key_state.host_layout || key_state.pasting) return;
    key_state.host_layout = 1;
    if (settings.own_keyboard_driver && !settings.latin_layout) {
        settings.latin_layout = 1;
        keyboard_note_layout();
    }
}

uint8_t key_other_layout_letter(uint8_t c) {
    // The Latin letters of scan codes 16..50 on a US keyboard.
    static const char latin[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
    if (c >= 'A' && c <= 'Z') {
        uint8_t o = key_other_layout_letter(uint8_t(c + 32));
        return o ? uint8_t(char_upper(o)) : 0;
    }
    if (c >= 'a' && c <= 'z') {
        const char* p = static_cast<const char*>(std::memchr(latin, c, sizeof latin - 1));
        int i = int(p - latin) + 16 - LAYOUT_FIRST_SCAN;
        uint8_t o = layout_primary_unshifted[i];
        return char_is_cyrillic(o) ? o : 0;
    }
    int lower = char_lower(c);
    bool upper = lower != c;
    if (!char_is_cyrillic(lower)) return 0;
    for (int i = 16 - LAYOUT_FIRST_SCAN; i < int(sizeof latin - 1) + 16 - LAYOUT_FIRST_SCAN; ++i) {
        if (layout_primary_unshifted[i] != lower) continue;
        char l = latin[i - (16 - LAYOUT_FIRST_SCAN)];
        if (!l) continue;
        return uint8_t(upper ? l - 32 : l);
    }
    return 0;
}

KeyCode read_keystroke() {
    key_state.earlier_shift_or_caps = (key_state.shift || key_state.caps) ? 1 : 0;
    Keystroke k = key_source->read();
    uint8_t flags = key_source->shift_flags();
    key_state.caps = (flags & SHIFT_CAPSLOCK) ? 1 : 0;
    key_state.shift = (flags & (SHIFT_LEFT | SHIFT_RIGHT)) ? 1 : 0;
    key_state.last_char = k.ch;
    key_state.last_scan = k.scan;
    key_state.wide_slot = 0;
    if (k.code_point) {
        uint8_t class_byte;
        int slot;
        if (!wide_intern(k.code_point, class_byte, slot)) return (KeyCode)'?';
        key_state.wide_slot = (uint8_t)slot;
        return (KeyCode)class_byte;
    }
    int c = k.ch;
    int s = k.scan;
    if (c == 0 && s == SCAN_PASTE_BEGIN) key_state.pasting = 1;
    if (c == 0 && s == SCAN_PASTE_END) key_state.pasting = 0;
    if (k.host_letter) note_host_letter();

    // The keypad types digits with NumLock on, except its minus and plus;
    // with Shift its keys get codes of their own.
    if (s >= SCAN_PAD_FIRST && s <= SCAN_PAD_LAST) {
        if (s != SCAN_PAD_MINUS && s != SCAN_PAD_PLUS && (flags & SHIFT_NUMLOCK))
            return keypad_char_of_scan(s);
        if (key_state.shift) s += 70;
    }

    if (c != 0 && (s < SCAN_F1 || s == SCAN_EXTRA_CHAR)) {
        switch (s) {
        case SCAN_ESC: return KEY_ESC;
        case SCAN_BACKSPACE: return key_state.shift ? KEY_SHIFT_BACKSPACE : KEY_BACKSPACE;
        case SCAN_TAB: return c == 9 ? KEY_TAB : KEY_BACKTAB;
        case SCAN_ENTER: return key_state.shift ? KEY_SHIFT_ENTER : KEY_ENTER;
        case SCAN_PRTSC: return KEY_PRTSC;
        default: break;
        }
        // CTRL-Z and CTRL-Y are commands; the characters 26 and 25 come
        // from ALT and the keypad digits (scan code 0).
        if (c == 26 && s == -KEY_CTRL_Z) return KEY_CTRL_Z;
        if (c == 25 && s == -KEY_CTRL_Y) return KEY_CTRL_Y;
        // Control characters, characters of an outside driver and keys
        // outside the main block come as the BIOS gives them.
        if (c < 32 || key_state.pasting || !settings.own_keyboard_driver || settings.latin_layout || c >= 128 ||
            s < LAYOUT_FIRST_SCAN || s > LAYOUT_LAST_SCAN)
            return (KeyCode)c;
        return layout_char_of_scan(s, key_state.shift || key_state.caps);
    }

    // ALT with a letter or punctuation key: get_key starts its macro.
    if (c == 0 && s >= 16 && s <= 52) return KEY_NONE;
    KeyCode result = (KeyCode)-s;
    if (result == KEY_CTRL_F9) layout_pair_switch();
    if (result == KEY_F9) settings.latin_layout = settings.latin_layout ? 0 : 1;
    return result;
}

KeyCode get_key() {
    KeyCode key = 0;
    key_state.wide_slot = 0;
    if (macro_next_key(key)) return key;
    key = read_keystroke();
    if (key_state.last_char == 0 && key_state.last_scan >= MACRO_SLOT_FIRST && key_state.last_scan <= MACRO_PLAY_LAST) {
        macro_start_slot(key_state.last_scan);
        return KEY_NONE;
    }
    if (key == KEY_F9 || key == KEY_CTRL_F9) keyboard_note_layout();
    if (settings.own_keyboard_driver && key == KEY_F9) key = KEY_NONE;
    return key;
}

int flush_input() {
    macro_stop_all();
    while (key_source->available()) key_source->read();
    return 1;
}

bool key_buffer_empty() {
    return key_source->available() ? 0 : 1;
}

bool input_pending_none() {
    if (macro_playing()) return 1;
    return key_buffer_empty();
}
