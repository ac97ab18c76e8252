// The command-line options read at start-up, before the screen is touched.
#pragma once

// Start-up steps 1 and 2: switches screen fonts 5, 6 and 7 off, then looks
// at every argument beginning with '-' by its second character and sets the
// settings of base/settings.h.  -AC, -AE, -AH and -AM also give the
// stand-in PC that adapter (as SKRIBAN_ADAPTER does).  -1, -M and -k print
// "ES 1840 mode not now supported" on the standard output and end the
// program with exit code 1.  Unknown letters, and the program's own long
// options ("--keys=..."), are ignored; -W belongs to the loading of files.
// An argument "--" ends the options: every argument after it is a file
// name, also one that begins with '-'.
void options_read(int argc, char** argv);

// The index of the argument "--" that ends the options, argc when none.
int options_end(int argc, char** argv);
