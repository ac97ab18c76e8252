// File names at the boundary with the host.  The host's names are bytes,
// UTF-8 as a rule; the window table, the chooser and the file calls keep
// them as those bytes.  What the screen shows of a name is CP866, and what
// the user types in a prompt is CP866 with characters CP866 lacks beside.
//
// A name that is valid UTF-8 is read as UTF-8; any other name (an old CP866
// name, a stray byte) is shown as CP866 bytes and handed back to the host
// as the very bytes it had.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The name as the screen shows it, one CP866 byte per character: a
// character CP866 lacks becomes its look-alike ('?' when it has none), a
// control character '?'.
std::string host_name_shown(std::string_view host);

// The name as UTF-8 for the host's own displays (a window title): a name
// that is no valid UTF-8 is read as CP866.
std::string host_name_utf8(std::string_view host);

// The stored form of the name for a prompt line: CP866 characters (0xFF
// doubled), a character CP866 lacks as the three bytes of a wide character.
std::string host_name_offered(std::string_view host);

// The name the host gets for a typed answer (`chars` NUL-terminated, the
// slots of characters CP866 lacks in `attrs`): UTF-8 when new texts are
// UTF-8 (the locale names UTF-8), else CP866 bytes with look-alikes for
// the characters CP866 lacks.
std::string host_name_typed(const char* chars, const uint8_t* attrs);
