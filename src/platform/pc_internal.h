// Shared between the files of the stand-in PC; not for the program logic.
#pragma once
#include "platform/pc.h"

// Counts one bell (pc_bell, a BEL written to the console).
void pc_bell_note();
// An exit hook failed (a dump could not be written): a run that would end
// with status 0 ends with 2 instead.
void pc_exit_failed();
// "YYYY-MM-DD HH:MM:SS" (or with 'T', or the date alone) as a clock value.
bool pc_parse_clock(const char* text, DosDateTime& dt);

// For the safe-file services (dos_safe.cpp): the sandbox's answer for a
// path, a host descriptor made a DOS handle, and the injected faults of a
// create and a rename (true: this one fails).
bool dos_sandbox_allows(const char* path);
int dos_handle_adopt(int fd, bool writable);
bool dos_fault_create();
bool dos_fault_rename();
