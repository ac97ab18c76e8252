// The configuration file SETUP.SKR: the message language, the screen mode,
// the keyboard layout, insert mode, the print settings, whether spelling is
// wanted, the tab ruler, the ten windows' geometry and colours with their
// texts' paragraph and page settings, and the printer driver's name.
#pragma once
#include <cstdint>

#include "base/settings.h"

enum { CONFIG_MARK = 1985 };

// Writes the current settings (13 lines) back to the file the configuration
// was last loaded from when that lay in the current directory or the user's
// directory, else to SETUP.SKR in the user's directory (data_user_dir()),
// else to SETUP.SKR in the current directory.  Silent when the file cannot
// be written; the old file then stays as it was.  Returns 1 when written,
// 0 otherwise.
int config_save();
// Forgets where the configuration came from (a new run).
void config_reset();
// The same into another file (tests; the menu uses config_save).
int config_save_to(const char* path);

// Reads the named file, searched as a data file.  A missing, short or
// unmarked file changes nothing; a window line that does not convert or
// carries the wrong number leaves that window as it was.  Every window
// loses its file name and modified flag once the mark was accepted.
void config_load(const char* name);
