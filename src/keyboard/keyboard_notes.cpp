// The keyboard's status-line notes, drawn by the status line of the screen.
#include "keyboard/keyboard_notes.h"
#include "platform/cp866.h"
#include "screen/status.h"

KeyboardNoteCounts keyboard_note_counts;

void keyboard_note_layout() {
    ++keyboard_note_counts.layout;
    status_show_indicators();
}

void keyboard_note_wait_key() {
    ++keyboard_note_counts.wait_key;
    status_show_busy(CP866("ЖДУ КЛАВИШУ"), "WAIT A KEY");
}
