// One-line prompts: the question on row 0, the answer typed with the full
// editor on row 1 (where the menu bar stands).
#pragma once
#include <cstdint>
#include <string>
#include "keyboard/keycodes.h"

struct TextBuffer;

// Asks for one line of text; `buffer` (room for at least 251 bytes) holds
// the default answer and receives the accepted one.  A character typed
// first replaces the default answer, an editing key first keeps it.
// Returns 1 when accepted with ENTER, 0 when cancelled with ESC (the buffer
// is then unchanged).  When `buffer` is the tab ruler, the answer's indent
// is kept as leading blanks so that the stops keep their positions.
int prompt_line(const char* ru, const char* en, char* buffer);

// Asks for a file name: `name` (the host's bytes) is offered in the
// program's letters and receives the answer in the host's bytes (UTF-8 when
// the locale names UTF-8), leading blanks dropped.  A name accepted as it
// was offered keeps its bytes.  1 for ENTER, 0 for ESC (`name` unchanged).
int prompt_host_name(const char* ru, const char* en, std::string& name);

// Lets the user edit `text` in a frameless window at (row, column) of the
// given size, the question shown on row 0.  F1 shows the help and goes on;
// other keys that end the edit loop are ignored.  The text's mode flags are
// cleared and its cursor placed after the first line's last character.
// Returns 1 when ended by ENTER, 0 by ESC.
// (Declared alike in screen/status.h, whose prompt_window_open/close it uses.)
int16_t edit_in_prompt_window(const char* question, TextBuffer* text, KeyCode first_key,
                              int16_t row, int16_t col, int16_t height, int16_t width);
