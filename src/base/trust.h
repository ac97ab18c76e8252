// Which data files may steer the program.  KEYMACRO.SKR and SETUP.SKR found
// in the current directory or along PATH (places a user merely visits, or
// that someone else may write) are used only when they belong to the user
// (or root) and no one else may write them.  The start-up macro of such a
// KEYMACRO.SKR, and a macro of it that starts the DOS shell or writes a
// file outside the current directory, play only once the user has said
// yes; the answer is remembered for the file's content (a SHA-256 in the
// user's configuration directory).  The program's own data directory and
// the user's configuration directory are trusted; `--trust` trusts the
// current directory for one run.
#pragma once
#include <cstdint>
#include <string>

#include "platform/safe_files.h"

struct TrustState {
    bool trust_cwd = false;         // --trust
    // The KEYMACRO.SKR in force: where it was found, its content's hash,
    // and whether its macros ask before they act.
    std::string macro_path;
    std::string macro_hash;
    bool macro_asks = false;
    bool (*macro_playing)() = nullptr;   // registered by the keyboard layer
};
extern TrustState trust_state;

// Where the data file search finds `name` (the first candidate that is a
// file), "" when nowhere.
std::string trust_find_data_file(const char* name);
// The user's configuration directory: $XDG_CONFIG_HOME/skriban, else
// ~/.config/skriban ("" when neither can be named).
std::string trust_config_dir();
// True when the file lies in a trusted place (the data directory, the
// configuration directory, the current directory under --trust).
bool trust_place_trusted(const std::string& path);
// True when the file may be used at all: a trusted place, or owned by the
// user or root and not writable by group or others.
bool trust_file_usable(const std::string& path);
// SHA-256 of the file's bytes in hex ("" when it cannot be read).
std::string trust_file_hash(const std::string& path);
std::string trust_sha256_hex(const void* data, size_t n);
// The question for `action` of the file with `hash`: the remembered answer,
// or the user's (ENTER yes, any other key no), then remembered.
bool trust_consent(const std::string& hash, const char* action, const char* russian, const char* english);
// The guard of the stand-in DOS: while a macro of a KEYMACRO.SKR that asks
// plays, starting a child program and writing outside the current
// directory need the user's yes.
bool trust_guard(DosGuardKind kind, const char* path);
void trust_reset();
