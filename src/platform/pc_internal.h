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
