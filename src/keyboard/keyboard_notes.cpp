// The keyboard's status-line notes, drawn by the status line of the screen
// (base/notices.h).
#include "keyboard/keyboard_notes.h"
#include <cstring>
#include "platform/cp866.h"
#include "base/notices.h"

KeyboardNoteCounts keyboard_note_counts;

// The mode field under the busy note of a waiting macro.
static char covered_mode_field[64];

void keyboard_note_layout() {
    ++keyboard_note_counts.layout;
    notice_indicators();
}

void keyboard_note_wait_key() {
    ++keyboard_note_counts.wait_key;
    std::strncpy(covered_mode_field, notice_mode_field_text(), sizeof covered_mode_field - 1);
    covered_mode_field[sizeof covered_mode_field - 1] = 0;
    notice_busy(CP866("ЖДУ КЛАВИШУ"), "WAIT A KEY");
}

void keyboard_note_wait_done() {
    notice_mode_field(covered_mode_field);
}
