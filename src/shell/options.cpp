#include "shell/options.h"

#include <climits>
#include <cstring>

#include "platform/pc.h"
#include "base/settings.h"

namespace {

// The decimal number at s, as far as it goes (none: 0), kept within 16 bits.
int16_t option_number(const char* s) {
    bool negative = false;
    if (*s == '-' || *s == '+') negative = (*s++ == '-');
    long value = 0;
    while (*s >= '0' && *s <= '9') {
        value = value * 10 + (*s++ - '0');
        // Capping inside the loop keeps long digit strings from overflowing; the cap is 32768, not
        // 32767, so that -32768 can still be reached. "99999" ends as 32767, "-99999" as -32768.
        if (value > 32768) value = 32768;
    }
    if (negative) value = -value;
    if (value > SHRT_MAX) value = SHRT_MAX;
    if (value < SHRT_MIN) value = SHRT_MIN;
    return int16_t(value);
}

void option_apply(const char* arg) {
    switch (arg[1]) {
    case '*':
        settings.printer_retry_count = option_number(arg + 2);
        break;
    case '1':
    case 'M':
    case 'k':
        dos_console_write("ES 1840 mode not now supported");
        dos_console_write("\n");
        dos_exit(1);
    case 'A':
        switch (arg[2]) {
        case 'C': settings.adapter_choice = 3; break;
        case 'E': settings.adapter_choice = 4; break;
        case 'H': settings.adapter_choice = 1; break;
        case 'M': settings.adapter_choice = 0; break;
        default: break;
        }
        // The stand-in PC carries the adapter asked for, so that the
        // picture is that adapter's own in both modes.
        if (std::strchr("CEHM", arg[2]) && arg[2]) pc_set_machine_adapter(AdapterKind(settings.adapter_choice));
        break;
    case 'F':
        if (arg[2] >= '1' && arg[2] <= '7') {
            settings.screen_font_wanted[arg[2] - '0'] = arg[3] == '+' ? 1 : 0;
        } else if (arg[2] == '9') {
            settings.own_keyboard_driver = arg[3] == '+' ? 1 : 0;
        }
        break;
    case 'L':
        settings.latin_layout = 1;
        break;
    case 'R':
        settings.latin_layout = 0;
        break;
    case 'P':
    case 'p': {
        // The name of the printer driver file: as long as a host path may be.
        size_t n = std::strlen(arg + 2);
        if (n > sizeof settings.printer_driver_name - 1) n = sizeof settings.printer_driver_name - 1;
        std::memcpy(settings.printer_driver_name, arg + 2, n);
        settings.printer_driver_name[n] = 0;
        break;
    }
    case 'S':
        settings.spelling_wanted = arg[2] == '+' ? 1 : 0;
        break;
    default:
        break;  // other letters, -W (files), and "--" long options
    }
}

}  // namespace

void options_read(int argc, char** argv) {
    settings.screen_font_wanted[5] = 0;
    settings.screen_font_wanted[6] = 0;
    settings.screen_font_wanted[7] = 0;
    int end = options_end(argc, argv);
    for (int i = 1; i < end; ++i) {
        const char* arg = argv[i];
        if (arg && arg[0] == '-') option_apply(arg);
    }
}

int options_end(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (argv[i] && std::strcmp(argv[i], "--") == 0) return i;
    return argc;
}
