// Undo and redo in the edit loop (the history itself is text/history.h).
#pragma once
#include "keyboard/keycodes.h"

// Around each key the edit loop dispatches: `chained` for a key a command
// left for itself (it belongs to that command's step).
void edit_step_before(KeyCode k, bool chained);
void edit_step_after();
// The loop ends: its last step is closed.
void edit_step_finish();
// CTRL-Z and CTRL-Y; 0 for any other key.
int keys_history(KeyCode k);
