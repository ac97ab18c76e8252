#include "shell/seams.h"

#include <climits>
#include <cstdlib>

#include "platform/pc.h"
#include "printing/driver.h"

// Stand-ins until the parts behind them are in the program.

void shell_help_view() {}

KeyCode shell_run_main_menu() { return 0; }

void shell_window_setup_dialog() {}

void shell_show_menu_hint() {}

std::string shell_expand_file_name(const char* name) {
    if (!name || !*name) return name ? name : "";
    if (char* real = realpath(name, nullptr)) {
        std::string s = real;
        std::free(real);
        return s;
    }
    // A file that does not exist yet: the current directory in front.
    if (name[0] == '/') return name;
    std::string cwd = dos_get_cwd();
    if (cwd.empty()) return name;
    if (cwd.back() != '/') cwd += '/';
    return cwd + name;
}

int shell_printer_driver_load(const char*) {
    printer_driver_use_builtin();
    return 1;
}

void shell_margin_from_print_width(TextBuffer*) {}

int shell_dictionary_load_main(const char*, const char*) { return 0; }

int shell_dictionary_load_second(const char*, const char*) { return 0; }
