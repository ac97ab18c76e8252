// The configuration file SETUP.SKR: the message language, the screen mode,
// the keyboard layout, insert mode, the print settings, whether spelling is
// wanted, the tab ruler, the ten windows' geometry and colours with their
// texts' paragraph and page settings, and the printer driver's name.
#pragma once
#include <cstdint>

// The tab ruler: NUL-terminated; position n is a tab stop when it holds '!'
// (blanks elsewhere in memory).  At most 250 positions are filled.
enum { TAB_RULER_SIZE = 256, TAB_RULER_MAX = 250 };
extern char tab_ruler[TAB_RULER_SIZE];

// Print settings kept in the configuration (the print menu edits them;
// quality and font set are print_quality / print_font_set of
// printing/units.h).
extern int16_t print_destination;   // 1 printer, 0 file (default 1)
extern int16_t print_left_field;    // mm from the paper's left edge (default 20)
extern int16_t print_paper_kind;    // 1 separate sheets, 0 continuous (default 1)

// The screen mode the last config_load asked for (1 graphics, 0 text);
// start-up switches to it.  config_load starts it from graphics_mode.
extern int16_t config_screen_mode;

enum { CONFIG_MARK = 1985 };

// Creates or replaces "SETUP.SKR" in the current directory with the current
// settings (13 lines).  Silent when the file cannot be written; the old file
// then stays as it was.  Returns 1 when written, 0 otherwise.
int config_save();
// The same into another file (tests; the menu uses config_save).
int config_save_to(const char* path);

// Reads the named file, searched as a data file.  A missing, short or
// unmarked file changes nothing; a window line that does not convert or
// carries the wrong number leaves that window as it was.  Every window
// loses its file name and modified flag once the mark was accepted.
void config_load(const char* name);
