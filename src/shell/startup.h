// The program proper: start-up and the main window loop.  Called by the
// entry point once the platform and its front-end are ready; never returns
// (the program ends through dos_exit).
#pragma once
#include "keyboard/keycodes.h"

[[noreturn]] void skriban_main(int argc, char** argv);

// The files named on the command line go into the windows: the first into
// window "1" unless -W<n> names another; a bad window number ends the
// program with exit code 1 after its message.
void load_command_line_files(int argc, char** argv);

// The start-up banner on screen rows 2..24.
void startup_banner();

// The main window loop; never returns.
[[noreturn]] void main_loop();
// One pass of it: edits the next window starting with `first_key`, acts on
// the key that ended the edit, and returns the first key of the next pass.
KeyCode main_loop_pass(KeyCode first_key);
