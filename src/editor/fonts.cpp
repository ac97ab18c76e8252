// Font and attribute commands and re-coding between the two national code
// tables.
#include "editor/fonts.h"
#include "text/wide_chars.h"

#include <cstring>

#include "editor/edit_loop.h"
#include "editor/edit_state.h"
#include "editor/keys.h"
#include "text/blocks.h"
#include "editor/status_texts.h"
#include "keyboard/keyboard.h"
#include "platform/cp866.h"
#include "screen/status.h"
#include "base/messages.h"
#include "text/text_store.h"

// The other national code into CP866 (SHIFT-F10).
const uint8_t recode_to_alt[128] = {
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x80, 0x20, 0x20, 0x20, 0x20, 0x20, 0x81, 0x82,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x83, 0x84, 0x20, 0x85, 0x86, 0x87, 0x88, 0x20, 0x89, 0x8A,
    0xB0, 0x8B, 0x8C, 0xB3, 0xB4, 0x8D, 0x8E, 0x8F, 0x90, 0xB9, 0xBA, 0xBB, 0xBC, 0x91, 0x92, 0xBF,
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0x93, 0x94, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0x95,
    0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0xD9, 0xDA, 0x9F, 0xA0, 0xA1, 0xA2, 0xA3,
    0xF1, 0x20, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xE0, 0xE1,
    0xF0, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xFF,
};

// CP866 into the other national code (CTRL-F10).
const uint8_t recode_to_euro[128] = {
    0x98, 0x9E, 0x9F, 0xA6, 0xA7, 0xA9, 0xAA, 0xAB, 0xAC, 0xAE, 0xAF, 0xB1, 0xB2, 0xB5, 0xB6, 0xB7,
    0xB8, 0xBD, 0xBE, 0xC6, 0xC7, 0xCF, 0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xDB,
    0xDC, 0xDD, 0xDE, 0xDF, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED,
    0xB0, 0x20, 0x20, 0xB3, 0xB4, 0x20, 0x20, 0x20, 0x20, 0xB9, 0xBA, 0xBB, 0xBC, 0x20, 0x20, 0xBF,
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0x20, 0x20, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0x20,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0xD9, 0xDA, 0x20, 0x20, 0x20, 0x20, 0x20,
    0xEE, 0xEF, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE,
    0xF0, 0xE0, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0xFF,
};

// Pure function: it computes the new byte and stores nothing. FONT_SET keeps just the
// ATTR_WIDE_MASK bits of the old attribute and takes the font from `a`; the other three ignore `a`
// and flip one bit, so a second call undoes the first (italic: 4 becomes 5, then 4 again).
uint8_t font_transform_apply(FontTransform transform, uint8_t attr, int a) {
    switch (transform) {
    case FONT_SET: return (uint8_t)((attr & ATTR_WIDE_MASK) | (a & ATTR_FONT_MASK));
    case FONT_UNDERLINE: return (uint8_t)(attr ^ ATTR_UNDERLINE);
    case FONT_ITALIC: return (uint8_t)(attr ^ ATTR_ITALIC);
    case FONT_BOLD: return (uint8_t)(attr ^ ATTR_BOLD);
    }
    return attr;
}

// Adding 4 modulo 8 swaps the groups 0-3 and 4-7: font 1 gives 5, font 6 gives 10 % 8 = 2, and a
// second call returns to the start.
uint8_t attr_alternative_group(uint8_t attr) {
    return (uint8_t)((((attr & ATTR_FONT_MASK) + 4) % 8) | (attr & (int(ATTR_UNDERLINE) | int(ATTR_WIDE_MASK))));
}

// The block operation that applies a font command to every character.
static AttrTransform attr_transform_of(FontTransform transform) {
    // Must stay in step with font_transform_apply, so that a key has the same effect on a marked
    // block as on the typing attribute.
    switch (transform) {
    case FONT_SET: return attr_set_font;
    case FONT_UNDERLINE: return attr_toggle_underline;
    case FONT_ITALIC: return attr_toggle_italic;
    case FONT_BOLD: return attr_toggle_bold;
    }
    return attr_toggle_underline;
}

void font_command(FontTransform transform, int a, int b) {
    EditState& e = edit_state;
    TextBuffer& w = e.work;
    // The block operation works on the stored text, so pending typing in the work line has to be
    // there first.
    line_commit();
    if (w.block_mode != 0) {
        status_show_busy(CP866("ШРИФТ.ЖДИ"), "FONT.WAIT");
        line_begin_change();
        e.line_state = 0;   // the block is changed in the stored text
        block_map_attr(&w, attr_transform_of(transform), a, 0);
        // The work line still holds the attributes from before the block operation; it is loaded
        // again from the text.
        line_fetch();
        e.redraw_level = 2;
    } else {
        // Without a block no text changes, so redrawing the status line is enough.
        w.typing_attribute = font_transform_apply(transform, w.typing_attribute, a);
        status_line_draw();
    }
}

// Works on the current line alone, whatever block is marked. One byte replaces one byte, so the
// stored length stays the same. The static buffer makes the function non-reentrant.
void recode_block_chars(TextBuffer* text, const uint8_t* table) {
    if (!text_has_line(text)) return;
    static char stored[ENCODE_BUFFER_SIZE + 8];
    line_get_stored(text, stored);
    for (size_t i = 0; stored[i]; ++i) {
        unsigned char c = (unsigned char)stored[i];
        // An escape sequence is stepped over whole, because its later bytes are codes and not
        // characters. With 0xFF '3' 0x80, `i` moves to the '3', the loop steps on, and 0x80 is the
        // next byte re-coded. The test of stored[i + 2] keeps `i` from jumping past the
        // terminating zero.
        if (c == STORED_ESCAPE) {
            unsigned char d = (unsigned char)stored[i + 1];
            if ((d >= '0' && d <= '9') || d == '_' || d == '.' || d == STORED_ESCAPE) ++i;
            else if (stored_wide_slot(d) && stored[i + 2]) i += 2;   // a character CP866 lacks stays
            continue;
        }
        // Re-coding can lose characters: through recode_to_euro 0x80 becomes 0x98, which
        // recode_to_alt turns back into 0x80, but 0xB1 becomes a space and cannot be recovered.
        if (c >= 0x80) stored[i] = (char)table[c - 0x80];
    }
    line_replace_stored(text, line_indent(text), stored);
}

void font_key_alt_f1() {
    EditState& e = edit_state;
    if (e.single_line) return;
    show_message_line(pick_message(CP866("Выберите шрифт (нажмите цифру 0-7)"), "Select font (hit digit 0-7)"));
    KeyCode k = get_key();
    // Any other key cancels the command and is swallowed.
    if (k >= '0' && k <= '7') font_command(FONT_SET, k - '0', 0);
    status_show_menu_hint();
}

void font_key_ctrl_f9() {
    TextBuffer& w = edit_state.work;
    // A marked block makes this key do nothing, unlike the keys that go through font_command.
    if (w.block_mode != 0) return;
    w.typing_attribute = attr_alternative_group(w.typing_attribute);
    status_line_draw();
}

void font_key_alt_f10() {
    EditState& e = edit_state;
    show_message_line("CTRL-to euro, SHIFT-to alt");
    // Re-coding reads the stored line, so the work line is written back before it and fetched
    // again after it, also when another key cancels.
    line_commit();
    KeyCode k = get_key();
    if (k == KEY_CTRL_F10 || k == KEY_SHIFT_F10) {
        recode_block_chars(&e.work, k == KEY_CTRL_F10 ? recode_to_euro : recode_to_alt);
        mark_modified();
    }
    show_message_line(nullptr);
    line_fetch();
    e.redraw_level = 2;
}

// Returns 1 for a key of this family even when its handler changed nothing, for example ALT-F1 in
// a prompt.
int keys_font(KeyCode k) {
    switch (k) {
    case KEY_ALT_F1: font_key_alt_f1(); return 1;
    case KEY_ALT_F2: font_command(FONT_UNDERLINE, 0, 0); return 1;
    case KEY_ALT_F3: font_command(FONT_ITALIC, 0, 0); return 1;
    case KEY_ALT_F4: font_command(FONT_BOLD, 0, 0); return 1;
    case KEY_CTRL_F9: font_key_ctrl_f9(); return 1;
    case KEY_ALT_F10: font_key_alt_f10(); return 1;
    default: return 0;
    }
}
