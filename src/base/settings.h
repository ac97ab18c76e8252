// The program-wide settings: what the command line and SETUP.SKR chose
// (language, layout, adapter, screen fonts, the print settings, the tab
// ruler, insert mode, the spelling switches), and the few facts of the run
// that every part reads.  One record each, owned here; start-up, the
// configuration file and the menus write them.
#pragma once
#include <cstdint>

// The tab ruler: NUL-terminated; position n is a tab stop when it holds '!'
// (blanks elsewhere in memory).  At most 250 positions are filled.
enum { TAB_RULER_SIZE = 256, TAB_RULER_MAX = 250 };
enum { PRINTER_DRIVER_NAME_SIZE = 4096 };

struct Settings {
    int16_t adapter_choice = -1;          // -1 detect, 0 MDA, 1 Hercules, 3 CGA, 4 EGA
    uint8_t screen_font_wanted[8] = {1, 1, 1, 1, 1, 0, 0, 0};  // screen font n is to be loaded
    uint8_t own_keyboard_driver = 1;      // the program's own layout tables
    int16_t latin_layout = 0;             // 0 Cyrillic letters, 1 Latin
    int16_t message_language = 1;         // nonzero Russian, 0 English
    uint8_t insert_mode = 1;              // typing inserts (0: overwrites)
    char tab_ruler[TAB_RULER_SIZE] = {};
    // Printing: the driver file, the retry count of a busy printer, the
    // selection of quality and font set (0-based), and the job settings the
    // print menu edits.
    char printer_driver_name[PRINTER_DRIVER_NAME_SIZE] = "PRINTER.SKR";
    int16_t printer_retry_count = 50;
    int16_t print_quality = 10;
    int16_t print_font_set = 0;
    int16_t print_destination = 1;        // 1 printer, 0 file
    int16_t print_left_field = 20;        // mm from the paper's left edge
    int16_t print_paper_kind = 1;         // 1 separate sheets, 0 continuous
    // Spelling: the dictionaries are to be loaded, they are loaded, words are
    // checked while typing.
    int16_t spelling_wanted = 1;
    int16_t spelling_available = 0;
    int16_t spelling_on_typing = 1;
    // The screen mode the last configuration file asked for (1 graphics, 0
    // text); start-up switches to it.
    int16_t config_screen_mode = 0;
};
extern Settings settings;

// Facts of the run that are not settings.
struct RunState {
    int16_t graphics_mode = 0;            // the screen is in graphics mode
    int16_t startup_done = 0;             // command-line files are loaded
};
extern RunState run_state;

// Every setting and fact of the run back to its start value.
void settings_reset();
