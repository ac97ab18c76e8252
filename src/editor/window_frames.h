// Drawing the windows of the window table (base/windows.h): frames and
// titles, every window again, the zoom toggle, the file-name prompt.
#pragma once
#include <string>

#include "base/windows.h"

// Attaches the ten texts to the slots and initialises them (text_init),
// slot 9 first, then the defaults.
void window_slots_init();

// Status title, frame title and define_window for window_table.current; the text
// itself is drawn by text_window_draw.
void window_frame_draw();
// The frame's title of window n: its digit, "══", the file name, "══" and
// the text's encoding and line ends ("UTF-8 LF", "866 CRLF"); a name too
// long for a frame `width` wide loses its start so that the form stays; a
// narrow frame shows the encoding alone, or no form at all.
std::string window_frame_title(int n, const char* file_name, const std::string& form, int width);
// Re-establishes the screen mode (clearing it), draws every non-empty
// window other than the current one, then the current one on top.
void redraw_all_windows();
// ALT-F9 on the current window: zoom to rows 3..24 x columns 0..79, or back.
void window_zoom_toggle();

// Asks for a file name (Latin layout while typing), the default answer
// given; when accepted stores it without leading blanks as the current
// window's file name and returns 1; 0 when cancelled.
int prompt_file_name(const char* ru, const char* en, const char* default_name);
