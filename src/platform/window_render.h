// The picture of the pixel window: what the emulated adapter shows, as
// palette indices 0-15 (the CGA/EGA colours), before scaling.
//
// Graphics mode is the adapter's framebuffer (CGA 640 x 200 and Hercules
// 720 x 348 in two colours, EGA 640 x 350 in sixteen).  Text mode is drawn
// from text memory in the adapter's character cell: 8 x 8 on CGA (640 x 200),
// 8 x 14 on EGA (640 x 350), 9 x 14 on MDA and Hercules (720 x 350, the
// ninth column of the line-drawing characters 0xC0-0xDF repeating the
// eighth), with the hardware cursor and blinking characters in the phase
// given.  Pure apart from reading the adapter in window_picture_capture.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/pc.h"

// The sixteen colours as 0xRRGGBB.
extern const uint32_t window_palette[16];

struct WindowPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;   // width * height palette indices
};

// Text mode: what a frame shows.
struct WindowTextView {
    const uint8_t* cells = nullptr;   // 80 x 25 (char, attr) pairs
    const uint8_t* font = nullptr;    // 256 glyphs of cell_height bytes
    int adapter = ADAPTER_EGA;        // AdapterKind in use
    int cursor_row = 25, cursor_col = 0;
    uint8_t cursor_start = 6, cursor_end = 7;   // BIOS cursor shape (scan lines of an 8-line cell)
    bool cursor_on = true;            // blink phase of the cursor
    bool blink_on = true;             // blink phase of blinking characters
};

// Character cell of the adapter in text mode.
int window_cell_width(int adapter);
int window_cell_height(int adapter);

void window_draw_text(const WindowTextView& view, WindowPicture& out);
// The framebuffer of graphics mode (video_pixel); two-colour adapters give 0 and 15.
void window_draw_graphics(int adapter, WindowPicture& out);

// The smallest rectangle holding every pixel that differs between two
// pictures of the same size; false when they are equal.  Pictures of
// different sizes differ everywhere (the rectangle of `now`).
struct WindowRect { int x = 0, y = 0, w = 0, h = 0; };
bool window_changed_rect(const WindowPicture& before, const WindowPicture& now, WindowRect& r);

// Aspect-correct integer scaling: the picture fills a 4:3 area as on the
// PC's monitor.  Level 1, 2, 3 ... are ever larger whole-number factors for
// the width (`sx` = level) with the height factor that comes nearest to 4:3.
void window_scale(int width, int height, int level, int& sx, int& sy);
