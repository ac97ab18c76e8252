// The fuzz targets: one per reader of outside data.  Each takes the bytes
// as the reader would find them (a file's content, a key file, bytes from a
// terminal), runs the reader and what naturally follows it, and aborts with
// a description on stderr when an invariant breaks.  libFuzzer drives them
// (fuzz/CMakeLists.txt); the robustness tests run a short round of each.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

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
// SKRRHELP.DOC / SKRLHELP.DOC: the first byte chooses the language, text or
// graphics mode, a missing file, how many ignored keys come before each F1
// and after how many pages ESC is pressed; the rest is the help file.
// help_view pages through it; every screen it waits on must hold row 0
// blank, the cursor hidden and only bytes of the file; it must end within
// the pages the file can hold and leave the caller's window as it was.
int fuzz_help(const uint8_t* data, size_t size);
// PRINTER.SKR: printer_driver_load of the bytes.  A damaged file ends the
// program, so the load runs first in a child process, which must either
// load, or end through the driver's fatal message with the built-in driver
// still in force (no partial driver); a file that loads is then loaded here
// and measured: every font set, every font number and code, the units, the
// margins of texts; a load of a missing file changes nothing.
int fuzz_driver(const uint8_t* data, size_t size);
// The screen font files: byte 0 chooses the adapter and graphics drawing,
// byte 1 the wanted fonts, bytes 2..9 the length of each of the eight files
// (missing, exact, with trailing bytes, short, another adapter's height,
// ...), the rest their glyph bytes (repeated).  After screen_fonts_load,
// screen_font_bitmap of every font is font 0 or the file taken, whole; text
// in every font is drawn in graphics mode; the fonts are freed again.
int fuzz_font(const uint8_t* data, size_t size);
// The spelling files: byte 0 flags, two u16 lengths, then SKR-GRAM.DAT, a
// .VMP and the rest a .VOC (see fuzz_dictionary_input).  grammar_load,
// dictionary_load_main and dictionary_load_second; a refused file leaves
// nothing loaded; words are then checked with every heap block but the
// loaded tables made unreadable (sanitizer builds), so a read outside them
// is caught; unloading gives back every block.
int fuzz_dictionary(const uint8_t* data, size_t size);
// An ESC/P stream to the stand-in printer: byte 0 the head, the size of the
// pieces it arrives in and whether pages are drawn; every character, dot and
// underline must lie on the paper, and the pieces must print as the whole.
int fuzz_printer(const uint8_t* data, size_t size);

// The flags of a fuzz_dictionary input.
enum : uint8_t {
    FUZZ_DICT_PAD_VOC = 0x01,     // 2112 bytes of zeros go before the .VOC part
    FUZZ_DICT_DISK = 0x02,        // the same .VOC/.VMP also as the disk dictionary
    FUZZ_DICT_NO_MAIN = 0x04,     // no resident dictionary files
    FUZZ_DICT_NO_GRAMMAR = 0x08,  // no SKR-GRAM.DAT
};
// An input of fuzz_dictionary made of the files' bytes (the .VOC without
// the 2112 bytes it skips when FUZZ_DICT_PAD_VOC is given).
std::string fuzz_dictionary_input(uint8_t flags, const std::string& grammar, const std::string& vmp,
                                  const std::string& voc);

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
