/*
 * Runs the editor as endless passes: each edits one window until edit_loop returns a key, then
 * acts on that key. A pass leaves its successor two things, the slot in next_window and a first
 * key as its return value.
 */
#include "editor/edit_loop.h"
#include "screen/adapter.h"
#include "shell/globals.h"
#include "shell/seams.h"
#include "shell/startup.h"
#include "shell/windows.h"

KeyCode main_loop_pass(KeyCode first_key) {
    if (next_window >= WINDOW_COUNT) next_window = 0;
    current_window = next_window;
    window_frame_draw();
    WindowSlot& slot = window_slots[current_window];
    KeyCode result = edit_loop(slot.text, first_key, 0);
    if (edit_text_changed()) slot.modified = 1;
    next_window = current_window;
    KeyCode next_first = 0;
    switch (result) {
    case KEY_F1:
        shell_help_view();
        redraw_all_windows();
        break;
    case KEY_F10:
        next_first = shell_run_main_menu();
        break;
    case KEY_SHIFT_F9:
        screen_toggle_graphics();
        redraw_all_windows();
        break;
    case KEY_CTRL_F10:
        shell_window_setup_dialog();
        redraw_all_windows();
        break;
    case KEY_ALT_F9:
        window_zoom_toggle();
        break;
    default:
        // A result of -120 gives slot 0 and -129 gives slot 9; other keys keep the current window.
        if (result <= KEY_ALT_1 && result >= KEY_ALT_0)
            next_window = (uint8_t)(-result - 120);
        break;
    }
    return next_first;
}

void main_loop() {
    KeyCode first_key = 0;
    for (;;) first_key = main_loop_pass(first_key);
}
