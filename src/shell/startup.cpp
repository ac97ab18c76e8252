/*
 * Brings the program up and hands over to the main loop. The screen and the window slots come
 * first, then the configuration, then the steps that act on the settings: printer driver, print
 * choices and dictionaries. Files named on the command line go into the shared window table once
 * the margins are set. The banner is drawn early and gives way to the final redraw.
 */
#include "shell/startup.h"
#include "text/history.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "keyboard/macros.h"
#include "platform/cp866.h"
#include "platform/pc.h"
#include "base/printer_driver.h"
#include "base/print_units.h"
#include "screen/adapter.h"
#include "screen/status.h"
#include "screen/window.h"
#include "shell/config.h"
#include "base/settings.h"
#include "base/messages.h"
#include "shell/options.h"
#include "filer/expand_file.h"
#include "printing/driver_file.h"
#include "spelling/dictionary.h"
#include "text/heap.h"
#include "text/para.h"
#include "editor/window_frames.h"
#include "text/text_file.h"
#include "text/text_store.h"

// 23 lines of 80 columns on rows 2..24.  Rows 2..4 (columns 0..53), row 3
// (columns 55..62) and row 6 (columns 0..63) are shown inverted.
static const char* const banner_lines[23] = {
    "",
    "   S K R I B A N                                       ",
    "   a text processor for Russian and English texts     ",
    "",
    "   ten windows - eight fonts - paragraphs - pages - printing - spelling",
    "",
    "",
    "",
    "   F1  help",
    "   F10 main menu",
    "   ALT-1 .. ALT-0  choose a window          ALT-F9  zoom the window",
    "   F9  Cyrillic / Latin letters             SHIFT-F9  text / graphics screen",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
};

// Each row is padded with blanks to 80 columns, so writing it also covers what stood on that
// screen row before.
void startup_banner() {
    char row[81];
    for (int i = 0; i < 23; i++) {
        std::memset(row, ' ', 80);
        row[80] = 0;
        const char* text = banner_lines[i];
        size_t n = std::strlen(text);
        if (n > 80) n = 80;
        std::memcpy(row, text, n);
        // Eight bytes go to columns 55..62, the cells inverted on row 3 below. The lead-in takes
        // three, so at most five characters of the version show; the trailing blanks fill up a
        // shorter one.
        if (i == 1) std::memcpy(row + 55, " V " SKR_VERSION "    ", 8);
        window_write_text((int16_t)(2 + i), 0, row);
    }
    window_invert_cells(2, 0, 54);
    window_invert_cells(3, 0, 54);
    window_invert_cells(4, 0, 54);
    window_invert_cells(3, 55, 8);
    window_invert_cells(6, 0, 64);
}

// The counter is the slot for the next file, and each file taken moves it on by one. With -W3 a b
// the counter becomes 2, a goes to slot 2 (window "3") and b to slot 3. The argument at index end
// is skipped, and past it a leading '-' belongs to a file name.
void load_command_line_files(int argc, char** argv) {
    if (argc < 2) return;
    int counter = 0;
    int end = options_end(argc, argv);
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        if (!arg || i == end) continue;
        if (arg[0] == '-' && i < end) {
            if (arg[1] == 'W' || arg[1] == 'w') {
                // The window number, a signed decimal number; without
                // digits the counter keeps its value.
                const char* p = arg + 2;
                bool negative = *p == '-';
                if (*p == '-' || *p == '+') p++;
                if (*p >= '0' && *p <= '9') {
                    long n = 0;
                    while (*p >= '0' && *p <= '9') {
                        // Digits past the fourth are dropped so that n cannot overflow: 12345
                        // stops at 1234, which the range check still refuses.
                        if (n < 1000) n = n * 10 + (*p - '0');
                        p++;
                    }
                    counter = (int)(negative ? -n : n);
                }
                counter -= 1;
                if (counter < 0 || counter > 9) {
                    message_wait_key(CP866("Неправильный номер окна"), "Bad number of window");
                    dos_exit(1);
                }
            }
            continue;
        }
        // Files beyond the last slot are passed over, but the loop goes on, as a later -W can
        // bring the counter back into range.
        if (counter >= WINDOW_COUNT) continue;
        WindowSlot& slot = window_table.slots[counter];
        std::string full = expand_file_name(arg);
        std::strncpy(slot.file_name, full.c_str(), FILE_NAME_SIZE - 1);
        slot.file_name[FILE_NAME_SIZE - 1] = 0;
        // A file that is there but could not be read whole (no memory, a
        // read error) must not be saved over by the empty window.
        int loaded = text_load(slot.text, slot.file_name);
        // The name of a file that does not exist is kept, so a new text can be saved under it.
        if (!loaded && dos_file_exists(slot.file_name)) slot.file_name[0] = 0;
        // The text of a cut-off save differs from the file: it is unsaved.
        if (loaded == 2) slot.modified = 1;
        else history_mark_saved(slot.text);
        counter++;
    }
}

void skriban_main(int argc, char** argv) {
    options_read(argc, argv);                       // steps 1 and 2
    screen_init(1);
    define_window("", 0, 0, 0, 25, 80, 7, 0, 0, 24, 79, 0, 0, 24, 79);
    draw_window();
    startup_banner();
    window_slots_init();
    mem_reserve_keep(4096);   // for the line being edited, the menu, Save and Exit
    config_load("SETUP.SKR");
    if (!printer_driver_load(settings.printer_driver_name))
        message_wait_key(CP866("Не могу найти файл дрйвера принтера. Использую простейший драйвер"),
                         "Cannot fild printer driver file. Using default driver.");
    if (settings.print_quality > printer_driver.quality_levels) settings.print_quality = printer_driver.quality_levels;
    // The font set is an index, so it must stay below the count: with 3 sets a stored 5 becomes 2,
    // and with none it becomes 0. The quality may equal its level count.
    if (settings.print_font_set >= printer_driver.font_set_count)
        settings.print_font_set = (int16_t)(printer_driver.font_set_count > 0 ? printer_driver.font_set_count - 1 : 0);
    print_select(settings.print_quality, settings.print_font_set);
    for (int i = 0; i < WINDOW_COUNT; i++) margin_from_print_width(window_table.slots[i].text);
    keymacro_load();
    load_command_line_files(argc, argv);
    run_state.startup_done = 1;
    window_table.next = window_table.current = 0;
    if (settings.spelling_wanted) {
        dictionary_load_main("SKR-RES.VOC", "SKR-RES.VMP");
        int second = dictionary_load_second("SKR-RUS.VOC", "SKR-RUS.VMP");
        // One result sets both flags, so checking while typing starts only when the second
        // dictionary was loaded.
        settings.spelling_available = (int16_t)second;
        settings.spelling_on_typing = (int16_t)second;
    } else {
        settings.spelling_on_typing = 0;
    }
    // redraw_all_windows sets the mode in force again: the mode asked for
    // needs its own call only when it is another one.
    if (settings.config_screen_mode != run_state.graphics_mode) screen_init(settings.config_screen_mode);
    redraw_all_windows();
    main_loop();
}
