// CTRL-F10: the size, position and colours of the current window, changed
// with the arrow keys while the outline of the window is shown inverted.
#include "editor/edit_loop.h"
#include "keyboard/keyboard.h"
#include "menus/menus.h"
#include "platform/cp866.h"
#include "screen/status.h"
#include "screen/window.h"
#include "base/settings.h"
#include "editor/window_frames.h"

namespace {

// Reads keys in a loop and lets the current mode decide what an arrow changes in the window slot:
// height and width, top and left, or the two colours. position_key, size_key and colour_key write
// straight into the slot and return false for a key they do not handle, and that false is what
// ends the loop. No copy of the old values is kept, so each change stands as soon as its key is
// pressed.
enum SetupMode { MODE_SIZE, MODE_POSITION, MODE_COLOUR };

void show_mode_message(SetupMode mode) {
    switch (mode) {
    case MODE_SIZE:
        show_top_message(CP866("Установка размеров окна. Стрелки передвигают правый нижний угол окна."),
                         "Setting window size. Arrows will move right lower corner of the window");
        break;
    case MODE_POSITION:
        show_top_message(CP866("Установка положения окна. Стрелки передвигают все окно целиком."),
                         "Setting window position. Arrows will move the window as a whole");
        break;
    case MODE_COLOUR:
        show_top_message(CP866("Установка цвета окна. Вертик.стрелки - цвет фона, Гориз. стрелки - цвет букв"),
                         "Setting window color. Vert.arrows - background, Horiz.arros - foreground");
        break;
    }
}

void whole_screen_window() { define_window(nullptr, 0, 0, 0, 25, 80, 0x07, 0, 0, 24, 79, 0, 0, 24, 79); }

// Position mode; false when the key has no meaning here.
bool position_key(WindowSlot& w, KeyCode key) {
    // Worked out in int because a step can pass below zero before the limits apply: a window 80
    // wide gets left = 79 - 80 = -1 on SHIFT-RIGHT, which a uint8_t would hold as 255.
    int top = w.top, left = w.left, height = w.height, width = w.width;
    switch (key) {
    case KEY_DOWN: if (top + height <= 24) ++top; break;
    case KEY_UP: if (top >= 4) --top; break;
    case KEY_RIGHT: if (left + width <= 79) ++left; break;
    case KEY_LEFT: if (left > 0) --left; break;
    case KEY_SHIFT_DOWN:
        top += 5;
        // A height of 22 gives top = 2 here, and the check after the switch raises it to 3.
        if (top + height >= 25) top = 24 - height;
        break;
    case KEY_SHIFT_UP:
        // Tops below 9 go straight to row 3, since a jump of 5 from 7 would reach 2; from 9 it
        // gives 4.
        if (top < 9) top = 3;
        else top -= 5;
        break;
    case KEY_SHIFT_RIGHT:
        left += 10;
        if (left + width >= 80) left = 79 - width;
        break;
    case KEY_SHIFT_LEFT:
        if (left < 11) left = 1;
        else left -= 10;
        break;
    default: return false;
    }
    // never above the text rows or left of the screen
    if (top < 3) top = 3;
    if (left < 0) left = 0;
    w.top = (uint8_t)top;
    w.left = (uint8_t)left;
    return true;
}

// Size mode; false when the key has no meaning here.
bool size_key(WindowSlot& w, KeyCode key) {
    int top = w.top, left = w.left, height = w.height, width = w.width;
    switch (key) {
    case KEY_DOWN: if (top + height < 25) ++height; break;
    case KEY_UP: if (height > 1) --height; break;
    case KEY_RIGHT: if (left + width < 80) ++width; break;
    case KEY_LEFT: if (width > 1) --width; break;
    case KEY_SHIFT_DOWN:
        height *= 2;
        // Doubling is cut at the screen edge: height 12 at top 3 becomes 24, then 24 - 3 = 21.
        if (height + top > 24) height = 24 - top;
        break;
    case KEY_SHIFT_UP: if (height > 1) height /= 2; break;
    case KEY_SHIFT_RIGHT:
        width *= 2;
        if (width + left > 79) width = 79 - left;
        break;
    case KEY_SHIFT_LEFT: if (width > 1) width /= 2; break;
    default: return false;
    }
    // Needed after a cut double: height 1 at top 24 becomes 2, is cut to 24 - 24 = 0, and ends as
    // 1 again.
    if (height < 1) height = 1;
    if (width < 1) width = 1;
    w.height = (uint8_t)height;
    w.width = (uint8_t)width;
    return true;
}

// Colour mode; false when the key has no meaning here.
bool colour_key(WindowSlot& w, KeyCode key) {
    // Adding 7 modulo 8 steps down by one without going negative: 3 gives 2, and 0 wraps to 7.
    switch (key) {
    case KEY_UP: w.background = (uint8_t)((w.background + 1) % 8); break;
    case KEY_DOWN: w.background = (uint8_t)((w.background + 7) % 8); break;
    case KEY_LEFT: w.foreground = (uint8_t)((w.foreground + 1) % 8); break;
    case KEY_RIGHT: w.foreground = (uint8_t)((w.foreground + 7) % 8); break;
    default: return false;
    }
    return true;
}

}  // namespace

// ENTER is not tested for: it leaves because the active mode does not handle it, as does any other
// such key. That key is dropped, not passed on.
void window_setup_dialog() {
    // An index outside the slot array falls back to slot 0.
    uint8_t n = window_table.current < WINDOW_COUNT ? window_table.current : 0;
    WindowSlot& w = window_table.slots[n];
    SetupMode mode = MODE_SIZE;
    whole_screen_window();
    for (;;) {
        window_invert_outline(w.top, w.left, w.height, w.width);
        show_mode_message(mode);
        show_second_message(CP866("INS - размеры окна, DEL - положение окна, PLUS - цвет окна, ENTER - возврат"),
                            "INS - window size, DEL - window position, PLUS - window color, ENTER - quit");
        KeyCode key = get_key();
        // The second inversion takes the outline off again, so it must use the same numbers as the
        // first and run before the key changes them.
        window_invert_outline(w.top, w.left, w.height, w.width);
        // The mode before the key counts for the redraw below, so the key that leaves colour mode,
        // or ends the dialog from it, still repaints the window.
        SetupMode was = mode;
        bool goes_on = true;
        if (key == KEY_INS) mode = MODE_SIZE;
        else if (key == KEY_DEL) mode = MODE_POSITION;
        else if (key == KEY_PLUS) mode = MODE_COLOUR;
        else if (mode == MODE_POSITION) goes_on = position_key(w, key);
        else if (mode == MODE_SIZE) goes_on = size_key(w, key);
        else goes_on = colour_key(w, key);
        if (was == MODE_COLOUR) {
            // the window shows its new colours at once
            window_frame_draw();
            text_window_draw(w.text);
            // Set again after the two draws, so that the next outline starts from the same window
            // definition as the first.
            whole_screen_window();
        }
        if (!goes_on) return;
    }
}
