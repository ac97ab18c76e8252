// The whole program back to its start state, and the hooks the top of the
// program hands to the parts below it.
#pragma once

// Registers the calls that lower parts make upward: the menu hint painter
// of the status rows and the lost-terminal saver of the window slots.
void program_hooks_register();

// Every module back to the state it has when the program starts (settings,
// window table and texts, pocket, search, edit loop, keyboard and macros,
// the emulated machine's screen, printing and spelling state), then the
// hooks registered.  The front-end is left as it is.
void program_reset();
