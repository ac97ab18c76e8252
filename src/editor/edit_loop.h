// The edit loop: edits one TextBuffer in the current screen window until a
// key arrives that the editor does not handle itself, then stores its state
// back into the text and returns that key.  The main window loop runs it on
// the window texts; prompts run it in single-line mode on a one-line text.
#pragma once
#include <cstdint>
#include "keyboard/keycodes.h"

struct TextBuffer;

// Edits `text` in the current screen window.  `first_key` is processed
// before any key is read (0: none).  Returns the key that ended the loop: a
// negative KeyCode the editor does not bind, in single-line mode ENTER (-28)
// or ESC (-1); 0 after an error was caught (the message has been shown and
// the text keeps what was stored before the error).
KeyCode edit_loop(TextBuffer* text, KeyCode first_key, int single_line);

// The spelling check of the word around index `position` of the work line
// while typing (an unknown word rings the bell).  The spelling part is
// registered by the top of the program; with none registered every word
// passes.
void edit_set_word_checker(int (*check)(const TextBuffer& text, int16_t position, int beep));
void edit_check_word(int16_t position);

// When the edit loop is editing `text` as a window (not a prompt line), its
// working copy goes back into `text` as the loop does when it returns, and
// the loop counts as ended; true when the text was changed in it.  For the
// lost-terminal save, which ends the program from inside the loop.
bool edit_hand_back(TextBuffer* text);

// The text was changed by the last edit_loop (the caller sets the window's
// modified flag from it).
int edit_text_changed();

// Draws the current screen window (frame, cleared interior, title, and the
// title again at the start of the bottom frame line), then, with a text,
// every line from the window's first row down with the marked block shown.
// A null text draws the empty window only.
void text_window_draw(TextBuffer* text);

// Asks for a full redraw of the window being edited once no key waits
// (for commands run from inside the loop).
void edit_request_redraw();

// Marks the text being edited as changed.
void mark_modified();
