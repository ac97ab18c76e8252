// The terminal front-end: the emulated adapter's 80 x 25 screen shown in a
// real terminal (xterm, tmux, screen, kitty, foot, VTE, Konsole, the Linux
// console), the terminal's keys turned into PC keystrokes.
//
// main() installs it when standard input and output are a terminal and no
// key script is given.  The decoder (terminal_decode.h) and the renderer
// (terminal_render.h) are pure and tested on their own.
#pragma once
#include <string>
#include <vector>

#include "platform/pc.h"

// Creates the front-end and takes over the terminal: raw mode, the alternate
// screen, bracketed paste, the kitty keyboard protocol and modifyOtherKeys
// switched on, the signal handlers installed.  Every way out (on_exit, a
// fatal signal, std::exit, a lost terminal) gives the terminal back as it was.
// Returns null when standard input or output is not a terminal.
FrontEnd* terminal_front_end_create();

// Gives the terminal back at once (modes, cursor, keyboard protocol, the
// alternate screen).  Safe to call more than once; a no-op when the
// front-end was never created.
void terminal_restore();

// ------------------------------------------------ the lost-terminal save
// When the terminal goes away (end of input, SIGHUP) or the program is told
// to stop (SIGTERM, SIGINT from outside), every window with unsaved changes
// is written to an emergency file and the names are printed on standard
// error.  The front-end does the naming and the reporting; the owner of the
// windows says which windows are unsaved and writes a window's text.
struct EmergencySaver {
    // Window 0..9: true when it has unsaved changes; its file name (empty
    // for a window without a name) is stored in `file_name`.
    bool (*window_unsaved)(int window, std::string& file_name) = nullptr;
    // Writes the whole text of the window to `path` (a new file); true when
    // it was written.
    bool (*window_write)(int window, const char* path) = nullptr;
    // The report's wording: the text of the (Russian, English) pair in the
    // user's language; null: English.
    const char* (*message)(const char* russian, const char* english) = nullptr;
};
void terminal_set_emergency_saver(const EmergencySaver& saver);
// The places an emergency file goes to when it cannot be written beside its
// text, in order: $XDG_STATE_HOME/skriban (else ~/.local/state/skriban),
// then /tmp.  Every emergency file is made with mode 0600.
std::vector<std::string> terminal_emergency_fallbacks();

// The simple form: one function that does the whole save itself (use
// terminal_emergency_name for the names).  When both are set, this one runs.
void terminal_set_emergency_saver(void (*saver)());

// The emergency file for a window's text: beside `file_name` as
// "<file_name>.SAV" ("SKRIBAN<n>.SAV" in the current directory for a window
// without a name, n = 1..9, 0), with a number added until the name is not an
// existing file, so that no file is ever written over.  Blanks in the name
// (not in the directories) become '_'.
std::string terminal_emergency_name(const std::string& file_name, int window);

// Runs the save now; returns the number of windows written.  Called by the
// front-end when the terminal is lost; usable by anyone who must end the
// program without asking.
int terminal_emergency_save();
