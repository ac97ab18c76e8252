// Calls from the shell into parts of the program that are built apart from
// it (help, the main menu, window set-up, the printer driver, dictionaries,
// full-path expansion, the menu hint).  Each is one function here, so that
// switching a stand-in for the real thing touches this file only.
#pragma once
#include <string>
#include "keyboard/keycodes.h"

struct TextBuffer;

// F1: the help viewer.
void shell_help_view();
// F10: the main menu; returns the key a menu command leaves for the editor
// (0: none).
KeyCode shell_run_main_menu();
// CTRL-F10: the window set-up dialog.
void shell_window_setup_dialog();
// The menu hint on the menu line.
void shell_show_menu_hint();
// A file name as a full path (the name itself when it cannot be expanded).
std::string shell_expand_file_name(const char* name);
// Loads the printer driver file; 0 when the file is missing (the built-in
// driver is then in force), 1 otherwise.
int shell_printer_driver_load(const char* name);
// The right margin of a text from its printing width.
void shell_margin_from_print_width(TextBuffer* t);
// The spelling dictionaries; 1 when loaded.
int shell_dictionary_load_main(const char* voc, const char* vmp);
int shell_dictionary_load_second(const char* voc, const char* vmp);
