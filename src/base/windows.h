// The ten window slots and which one is being edited.  Slots are numbered
// 0..9 and shown as "1".."9","0".  The table is owned here; the texts the
// slots point at are attached once by window_slots_init (editor).
#pragma once
#include <cstdint>

struct TextBuffer;

enum { WINDOW_COUNT = 10 };
// Room for a window's file name (host paths); the last byte is always NUL.
enum { FILE_NAME_SIZE = 4096 };

struct WindowSlot {
    TextBuffer* text;              // the window's text
    char file_name[FILE_NAME_SIZE];  // empty: no file
    uint8_t modified;              // changed since loaded or saved
    uint8_t top, left, width, height;        // frame geometry
    uint8_t background, foreground;          // attribute = bg * 16 + fg
    uint8_t zoom_top, zoom_left, zoom_width, zoom_height;  // saved while zoomed
};

struct WindowTable {
    WindowSlot slots[WINDOW_COUNT];
    uint8_t current = 0;           // slot being edited, 0..9
    uint8_t next = 0;              // slot the main loop edits next
};
extern WindowTable window_table;

// The slot being edited.
inline WindowSlot& current_slot() { return window_table.slots[window_table.current]; }

// Geometry and colours back to their defaults (file names emptied, modified
// flags cleared); the texts stay attached and are not touched.
void window_slots_defaults();

// The label of slot n: '1'..'9', '0'.
char window_label(int slot);
// The screen attribute of a slot: background * 16 + foreground.
uint8_t window_attribute(int slot);
