#include "editor/edit_loop.h"
#include "screen/adapter.h"
#include "base/settings.h"
#include "menus/menus.h"
#include "screen/help.h"
#include "shell/startup.h"
#include "text/heap.h"
#include "text/history.h"
#include "editor/window_frames.h"

KeyCode main_loop_pass(KeyCode first_key) {
    if (window_table.next >= WINDOW_COUNT) window_table.next = 0;
    window_table.current = window_table.next;
    window_frame_draw();
    WindowSlot& slot = window_table.slots[window_table.current];
    KeyCode result = edit_loop(slot.text, first_key, 0);
    // Undo back to the text of the last save leaves it unmodified.
    if (edit_text_changed()) slot.modified = history_at_saved(slot.text) ? 0 : 1;
    window_table.next = window_table.current;
    // What the program-wide keys change in the text is one step.
    struct Step {
        TextBuffer* text;
        explicit Step(TextBuffer* t) : text(t) { history_step_begin(text); }
        ~Step() {
            history_step_end(text);
            history_step_close(text);
        }
    } step(slot.text);
    KeyCode next_first = 0;
    switch (result) {
    case KEY_F1:
        help_view();
        redraw_all_windows();
        break;
    case KEY_F10: {
        // The menu, Save and Exit work even when the heap has run out.
        MemReserveOpen reserve;
        next_first = run_main_menu();
        break;
    }
    case KEY_SHIFT_F9:
        screen_toggle_graphics();
        redraw_all_windows();
        break;
    case KEY_CTRL_F10:
        window_setup_dialog();
        redraw_all_windows();
        break;
    case KEY_ALT_F9:
        window_zoom_toggle();
        break;
    default:
        if (result <= KEY_ALT_1 && result >= KEY_ALT_0)
            window_table.next = (uint8_t)(-result - 120);
        break;
    }
    return next_first;
}

void main_loop() {
    KeyCode first_key = 0;
    for (;;) first_key = main_loop_pass(first_key);
}
