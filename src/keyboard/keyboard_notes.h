// What the keyboard shows on the status line: the layout indicator after a
// layout switch, and the busy note while a macro waits for a key.  Kept in
// one place so that the keyboard code does not draw by itself.
#pragma once

void keyboard_note_layout();       // redraw the layout indicator
void keyboard_note_wait_key();     // "ЖДУ КЛАВИШУ" / "WAIT A KEY"
// The key has come: the mode field shows again what the note covered.
void keyboard_note_wait_done();

// Tests count the notes instead of drawing them.
struct KeyboardNoteCounts {
    int layout = 0;
    int wait_key = 0;
};
extern KeyboardNoteCounts keyboard_note_counts;
