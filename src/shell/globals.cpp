/*
 * Defines the shell's shared settings with their start-up values, some of which options_read and
 * config_load later overwrite.
 */
#include "shell/globals.h"

uint8_t current_window = 0;
uint8_t next_window = 0;
int16_t adapter_choice = -1;
uint8_t screen_font_wanted[8] = {1, 1, 1, 1, 1, 0, 0, 0};
uint8_t own_keyboard_driver = 1;
int16_t latin_layout = 0;
int16_t message_language = 1;
char printer_driver_name[4096] = "PRINTER.SKR";
int16_t printer_retry_count = 50;
int16_t spelling_wanted = 1;
int16_t spelling_available = 0;
int16_t spelling_on_typing = 1;
int16_t graphics_mode = 0;
int16_t startup_done = 0;
