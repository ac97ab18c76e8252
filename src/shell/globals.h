// Program-wide state of the shell: single global values that the whole
// program reads and the shell owns (defaults as at start-up).
#pragma once
#include <cstdint>

extern uint8_t current_window;          // slot being edited, 0..9
extern uint8_t next_window;             // slot the main loop edits next
extern int16_t adapter_choice;          // -1 detect, 0 MDA, 1 Hercules, 3 CGA, 4 EGA
extern uint8_t screen_font_wanted[8];   // screen font n is to be loaded
extern uint8_t own_keyboard_driver;     // the program's own layout tables
extern int16_t latin_layout;            // 0 Cyrillic letters, 1 Latin
extern int16_t message_language;        // nonzero Russian, 0 English
extern char printer_driver_name[4096];  // printer driver file to load
extern int16_t printer_retry_count;
extern int16_t spelling_wanted;
extern int16_t spelling_available;
extern int16_t spelling_on_typing;
extern int16_t graphics_mode;           // the screen is in graphics mode
extern int16_t startup_done;            // command-line files are loaded
