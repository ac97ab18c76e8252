// The fuzz targets: one per reader of outside data.  Each takes the bytes
// as the reader would find them (a file's content, a key file, bytes from a
// terminal), runs the reader and what naturally follows it, and aborts with
// a description on stderr when an invariant breaks.  libFuzzer drives them
// (fuzz/CMakeLists.txt); the robustness tests run a short round of each.
#pragma once
#include <cstddef>
#include <cstdint>

// A text file: text_load, the text's invariants, then text_save and a
// second load, which must give back the same lines.
int fuzz_text_file(const uint8_t* data, size_t size);
// SETUP.SKR: config_load, then the windows drawn with what it read, a
// config_save_to and a load of that, which must change nothing.
int fuzz_setup(const uint8_t* data, size_t size);
// KEYMACRO.SKR: keymacro_read, every bound macro checked and played back
// to its end (keys asked for from the keyboard are ESC).
int fuzz_keymacro(const uint8_t* data, size_t size);
// A headless key file: key_script_parse and every key delivered.
int fuzz_key_script(const uint8_t* data, size_t size);
// Terminal input: the bytes fed to the decoder in pieces whose lengths the
// first byte chooses, then the timeout; every keystroke must be sane.
int fuzz_terminal(const uint8_t* data, size_t size);

struct FuzzTarget {
    const char* name;
    int (*run)(const uint8_t* data, size_t size);
};
extern const FuzzTarget fuzz_targets[];
extern const int fuzz_target_count;

// What a target does when an invariant breaks: by default the message on
// stderr and abort (libFuzzer keeps the input); tests throw instead.
extern void (*fuzz_failure_hook)(const char* target, const char* what);

// Called once before the first input: the stand-in PC without a front-end,
// a text screen, English messages, default settings.
void fuzz_setup_once();
