/*
 * Resets the geometry and colours of the ten window slots and turns a slot number into its label
 * or screen attribute.
 */
#include "base/windows.h"

WindowTable window_table;

static const uint8_t default_background[WINDOW_COUNT] = {1, 3, 7, 7, 0, 2, 1, 3, 0, 2};
static const uint8_t default_foreground[WINDOW_COUNT] = {7, 0, 1, 0, 3, 0, 7, 0, 7, 0};

void window_slots_defaults() {
    for (int i = 0; i < WINDOW_COUNT; i++) {
        WindowSlot& s = window_table.slots[i];
        s.file_name[0] = 0;
        s.modified = 0;
        s.top = 3;
        s.left = 1;
        s.width = 78;
        // Each slot is one row shorter than the one before: 21 rows for slot 0, 12 for slot 9.
        s.height = (uint8_t)(21 - i);
        s.background = default_background[i];
        s.foreground = default_foreground[i];
        s.zoom_top = s.top;
        s.zoom_left = s.left;
        s.zoom_width = s.width;
        s.zoom_height = s.height;
    }
}

char window_label(int slot) {
    return slot == 9 ? '0' : (char)('1' + slot);
}

uint8_t window_attribute(int slot) {
    const WindowSlot& s = window_table.slots[slot];
    // Slot 0 with its default colours: 1 * 16 + 7 = 0x17.
    return (uint8_t)(s.background * 16 + s.foreground);
}
