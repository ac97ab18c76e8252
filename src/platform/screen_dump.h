// The screen dump of a headless run (--screen=FILE).
#pragma once
#include <string>

#include "platform/pc.h"

// 25 rows of 80 cells as UTF-8 (CP866 as the PC shows it), "--", 25 rows of
// 160 hex digits (attribute bytes), "cursor ROW COL" or "cursor hidden",
// "mode text" or "mode graphics", "adapter NAME", "bells N", "--", 25 rows
// of 80 hex digits (font number, +8 when underlined).  Hex digits are upper
// case; every line ends with '\n'.
std::string screen_dump_format(const ScreenSnapshot& s);
// The name of an adapter in the dump: MDA, Hercules, CGA or EGA (a VGA is
// driven as an EGA).
const char* screen_dump_adapter_name(int adapter);
// Formats the current screen into `path`; false when it cannot be written.
bool screen_dump_write(const char* path);
