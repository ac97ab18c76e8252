// Display adapters and video modes: which adapter drives the screen, the
// segments and row geometry that belong to it, and the switch between the
// text mode and the graphics mode.  The screen is 80 x 25 cells in both.
//
// settings.adapter_choice (the -A option) and run_state.graphics_mode live in base/settings.h.
#pragma once
#include <cstdint>
#include "base/settings.h"

// 0 MDA, 1 Hercules, 3 CGA, 4 EGA; -1 before the first screen_init.
// detect_adapter may answer 5 for a VGA, which is driven as an EGA.
using AdapterType = int16_t;
enum : AdapterType {
    ADAPTER_TYPE_NONE = -1,
    ADAPTER_TYPE_MDA = 0,
    ADAPTER_TYPE_HERCULES = 1,
    ADAPTER_TYPE_CGA = 3,
    ADAPTER_TYPE_EGA = 4,
    ADAPTER_TYPE_VGA = 5,
};


// One row per adapter.
struct AdapterParams {
    uint16_t text_segment;
    uint16_t graphics_segment;
    int16_t char_height;         // scan lines of a cell in graphics mode (0: none)
    uint16_t graphics_stride;    // bytes per text row in graphics mode
    bool snow_wait;              // every video access waits for a retrace
    const char* font_template;   // "EGA .SFN": the blank becomes the font digit
};
// The row of an adapter type (0, 1, 3 or 4; anything else gives EGA's row).
const AdapterParams& adapter_params_of(AdapterType type);

// The adapter in use and how the screen code addresses it.
struct ScreenAdapter {
    AdapterType type = ADAPTER_TYPE_NONE;
    // The row taken over when the screen fonts were loaded (EGA's until then).
    AdapterParams params = {};
    // Derived from the mode: the segment and the row stride screen_goto uses
    // (the text segment and 160 in text mode).
    uint16_t video_segment = 0xB800;
    uint16_t row_stride = 160;
};
extern ScreenAdapter screen_adapter;

// What adapter the machine has: 5 VGA, 4 EGA, 3 CGA, 1 Hercules, 0 MDA.
AdapterType detect_adapter();

// First call: chooses the adapter (settings.adapter_choice or detection), loads the
// screen fonts and answers 1 when every wanted font was loaded, else 0.
// Every call: run_state.graphics_mode := graphics_wanted on an adapter above MDA, then
// set_video_mode.  Later calls answer 1.
int16_t screen_init(int16_t graphics_wanted);

// Graphics mode on or off (nothing on MDA).
void screen_toggle_graphics();

// Programs the adapter for text (0) or graphics (1) and sets the segment and
// stride.  Every mode set clears the screen; callers redraw.
void set_video_mode(int16_t graphics);

// Back to the state before the first screen_init (adapter -1, fonts not
// loaded, the whole-screen window, text mode).  For tests.
void screen_reset();
