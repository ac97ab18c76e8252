// The pixel window: the emulated adapter's screen shown pixel for pixel in
// a window of its own on the desktop (SDL2), the desktop's keyboard turned
// into PC keystrokes (window_keys.h), the picture drawn by window_render.h.
//
// main() installs it with `--window`, and by default when there is a
// graphical display (WAYLAND_DISPLAY or DISPLAY) and standard input is not
// a terminal (started from a desktop launcher).
#pragma once
#include <cstdint>
#include <string>

#include "platform/pc.h"

// True when the environment names a graphical display.
bool window_display_named();

// Opens the window.  Null when no display can be opened; `why` then says
// why, as one line for the user.
FrontEnd* window_front_end_create(std::string& why);

// What the window asks of the program above the platform; the top of the
// program registers it (shell/window_hooks.h) before the window opens.
struct WindowProgram {
    // Font 0's glyphs for text mode: 256 glyphs of `height` lines (8 or 14).
    const uint8_t* (*text_font)(int height) = nullptr;
    // The window title: the current window's file name (UTF-8), "" for none.
    std::string (*title)() = nullptr;
    // True when the program waits for the next key of a window's editing
    // and nothing else is open: the moment where closing the window can
    // start the Exit command.
    bool (*at_rest)() = nullptr;
};
void window_set_program(const WindowProgram& hooks);

// The keys that start the Exit command from the edit loop (the main menu's
// last item).
extern const Keystroke window_exit_keys[3];
