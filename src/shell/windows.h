// The ten window slots, the drawing of a window's frame and title, redrawing
// all windows, the zoom toggle and the file-name prompt.  Slots are numbered
// 0..9 and shown as "1".."9","0".
#pragma once
#include <cstdint>

struct TextBuffer;

enum { WINDOW_COUNT = 10 };
// Room for a window's file name (host paths); the last byte is always NUL.
enum { FILE_NAME_SIZE = 4096 };

struct WindowSlot {
    TextBuffer* text;              // the window's text (owned by the table)
    char file_name[FILE_NAME_SIZE];  // empty: no file
    uint8_t modified;              // changed since loaded or saved
    uint8_t top, left, width, height;        // frame geometry
    uint8_t background, foreground;          // attribute = bg * 16 + fg
    uint8_t zoom_top, zoom_left, zoom_width, zoom_height;  // saved while zoomed
};

extern WindowSlot window_slots[WINDOW_COUNT];

// Geometry and colours back to their defaults (file names emptied, modified
// flags cleared); texts are not touched.
void window_slots_defaults();
// Initialises the ten texts (text_init), slot 9 first, and the defaults.
void window_slots_init();

// The label of slot n: '1'..'9', '0'.
char window_label(int slot);
// The screen attribute of a slot: background * 16 + foreground.
uint8_t window_attribute(int slot);

// Status title, frame title and define_window for current_window; the text
// itself is drawn by text_window_draw.
void window_frame_draw();
// Re-establishes the screen mode (clearing it), draws every non-empty
// window other than the current one, then the current one on top.
void redraw_all_windows();
// ALT-F9 on the current window: zoom to rows 3..24 x columns 0..79, or back.
void window_zoom_toggle();

// Asks for a file name (Latin layout while typing), the default answer
// given; when accepted stores it without leading blanks as the current
// window's file name and returns 1; 0 when cancelled.
int prompt_file_name(const char* ru, const char* en, const char* default_name);
