#include "shell/seams.h"

#include "filer/expand_file.h"
#include "menus/menu_hint.h"
#include "menus/menus.h"
#include "platform/pc.h"
#include "printing/driver.h"
#include "printing/driver_file.h"
#include "shell/help.h"
#include "spelling/dictionary.h"
#include "text/para.h"

// The parts that are in the program are called; the rest are stand-ins
// until they come (the printer driver file, the dictionaries).

void shell_help_view() { help_view(); }

KeyCode shell_run_main_menu() { return run_main_menu(); }

void shell_window_setup_dialog() { window_setup_dialog(); }

void shell_show_menu_hint() { show_menu_hint(); }

std::string shell_expand_file_name(const char* name) {
    return expand_file_name(name);
}

int shell_printer_driver_load(const char* name) { return printer_driver_load(name); }

void shell_margin_from_print_width(TextBuffer* t) { margin_from_print_width(t); }

int shell_dictionary_load_main(const char* voc, const char* vmp) { return dictionary_load_main(voc, vmp); }

int shell_dictionary_load_second(const char* voc, const char* vmp) { return dictionary_load_second(voc, vmp); }
