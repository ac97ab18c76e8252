// The menus behind F10 and their commands.  Commands that are editor
// commands are not carried out here: they leave the command's key in
// menu_exit_key (menus/menu_engine.h) and run_main_menu returns it, so that
// the main loop hands it to the editor as its first key.
#pragma once
#include <cstdint>
#include "keyboard/keycodes.h"

// ------------------------------------------------------------ main menu
// F10: the main bar and the chosen command.  Returns the key the editor is
// to process next: 0 after a command ran to its end, otherwise the key a
// (sub)menu was left with or a command "pressed".
KeyCode run_main_menu();
// The Text submenu: Save, Load, Erase, WriteTo, Configuration, Macro, Print.
void text_menu();
// The command interpreter (COMSPEC, else SHELL, else /bin/sh), started
// directly and waited for; the windows are redrawn afterwards.
void command_shell();
// The end of the program: asks about every modified window.  Returns only
// when the user chose to go on editing (window_table.current is then that
// window); otherwise the program ends with exit code 0.
void exit_command();

// ------------------------------------------------ paragraph .. font menus
void paragraph_menu();
void margins_menu();
void block_menu();
void pages_menu();
void find_command();
void replace_command();
void label_command();
void jump_command();
void font_menu();

// ---------------------------------------------- set-up and configuration
// Size, position and colours of the current window (CTRL-F10).  The caller
// redraws all windows afterwards.
void window_setup_dialog();
// Window, language, Tabulation, Save and Load of the configuration.
void configuration_menu();
// Asks for a letter key, then for the macro text, and binds them.
void macro_definition();
