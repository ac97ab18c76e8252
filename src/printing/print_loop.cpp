// The Print command's job: the page loop over the current window's text,
// page prompts, print-command lines and the job's start and end.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/edit_loop.h"
#include "editor/prompt.h"
#include "keyboard/keyboard.h"
#include "platform/cp866.h"
#include "platform/pc.h"
#include "platform/printer_spool.h"
#include "printing/compose.h"
#include "base/printer_driver.h"
#include "printing/driver_file.h"
#include "printing/print_menu.h"
#include "printing/print_output.h"
#include "printing/printer_fonts.h"
#include "base/print_units.h"
#include "screen/status.h"
#include "base/settings.h"
#include "base/messages.h"
#include "editor/window_frames.h"
#include "text/text_store.h"

PrintJob print_job_state;

namespace {

// One interval of line spacing in hundredths of an inch.
const double INTERVAL_HUNDREDTHS = 16.8;

void set_line_spacing(double hundredths) {
    int32_t dots = line_spacing_dots(hundredths);
    print_job_state.line_spacing = dots < 1 ? 1 : dots;
}

// A print-command line: 0xFF, the command letter, its argument.
void print_command_line(const uint8_t* s) {
    uint8_t cmd = s[1];
    const char* arg = (const char*)s + 2;
    long n = std::strtol(arg, nullptr, 10);
    const uint8_t SHA_UPPER = 0x98, SHA_LOWER = 0xE8, EL_UPPER = 0x8B, GHE_UPPER = 0x83, ER_LOWER = 0xE0;
    if (cmd == 'I' || cmd == SHA_UPPER || cmd == 'i' || cmd == SHA_LOWER) {
        double x = std::strtod(arg, nullptr);
        if (!std::isfinite(x)) x = 0;   // "inf" or "nan" is no spacing
        if (std::fabs(x * 10) >= 1) {   // ten times x truncates to nonzero
            double hundredths = x * INTERVAL_HUNDREDTHS;
            set_line_spacing(hundredths);
            if (cmd == 'I' || cmd == SHA_UPPER) print_job_state.remembered_spacing = hundredths;
        } else {
            set_line_spacing(print_job_state.remembered_spacing);
        }
    } else if (cmd == 'L' || cmd == EL_UPPER) {
        compose_state.box_repeat_mode = s[2] == '+';
    } else if (cmd == 'U' || cmd == GHE_UPPER) {
        PrinterDriver& d = printer_driver;
        if (s[2] < '0' || s[2] > '7' || !d.font_sets || settings.print_font_set < 0 || settings.print_font_set >= d.font_set_count)
            return;
        const char* name = (const char*)s + 3;
        for (int i = 0; i < d.font_count; i++)
            if (d.fonts[i].name && std::strcmp(d.fonts[i].name, name) == 0) {
                d.font_sets[settings.print_font_set].font_of[s[2] - '0'] = uint8_t(i);
                return;
            }
    } else if (cmd == 'f' || cmd == ER_LOWER) {
        size_t len = std::strlen((const char*)s);
        size_t from = s[2] == '7' ? 5 : 6;
        if (len > from) picture_print(print_job_state.left_offset, int32_t(n), (const char*)s + from);
    }
    // Any other letter: a command line that does nothing.
}

// The stored form's attribute escapes (font, underline on and off).
bool is_attribute_escape(uint8_t c) { return (c >= '0' && c <= '7') || c == '_' || c == '.'; }

}  // namespace

void print_state_reset() {
    print_file_close();
    printer_port_close();
    print_state.enabled = 1;
    print_state.job_initialised = 0;
    print_state.page_start_pending = 0;
    print_job_state.left_offset = 0;
    print_job_state.print_width = 0;
    print_job_state.line_spacing = 1;
    print_job_state.remembered_spacing = 0;
    print_job_state.paper_kind = 1;
    std::snprintf(print_state.file_name, sizeof print_state.file_name, "%s", "TEXT.PRN");
    compose_reset();
}

int next_page() {
    if (print_state.enabled && print_job_state.paper_kind == 0) return 1;
    // A rendering, a print queue or a plain file takes the next page by
    // itself: there is no sheet to insert.
    if (settings.print_destination == 1 && printer_port_feeds_itself()) {
        print_state.enabled = 1;
        return 1;
    }
    print_state.enabled = 1;
    int c = message_choice(
        CP866("Вставьте страницу. ВВОД-продолж.печати,ESC-конец печати,ПРОБЕЛ-пропуск страницы"),
        "Insert next page. ENTER-print page, ESC-stop print, SPACE-skip page");
    if (c == 1) return 0;
    if (c == 2) print_state.enabled = 0;
    return 1;
}

int print_job_start(int16_t left_mm, double spacing_hundredths, int16_t print_width_mm, int16_t right_margin,
                    int16_t paper_kind) {
    PrinterDriver& d = printer_driver;
    if (!print_state.job_initialised) {
        for (int i = 0; i < d.init_count; i++) sequence_send(d.init_sequences[i], 0);
        for (int i = 0; i < d.init_file_count; i++) print_file_send(d.init_files[i]);
        compose_state.underline_sent = 0;
        compose_state.printer_font = d.start_font;
        compose_state.space_width = d.start_font < d.font_count ? d.fonts[d.start_font].space_width : 0;
        print_state.job_initialised = 1;
    }
    print_job_state.paper_kind = paper_kind;
    // The box-line command of one text does not reach into the next job.
    compose_state.box_repeat_mode = 0;
    sequence_send(d.job_start, 0);
    int32_t w = font_default_width(0);
    int32_t dots = mm_to_dots(int32_t(left_mm) + 1);
    print_job_state.left_offset = w > 0 ? dots / w * w : dots;
    print_job_state.print_width = print_width_mm ? mm_to_dots(print_width_mm) : int32_t(right_margin) * w;
    print_job_state.remembered_spacing = spacing_hundredths;
    set_line_spacing(spacing_hundredths);
    print_state.page_start_pending = 1;
    return next_page();
}

void print_job_end() {
    // The feed still owed after the last line comes before the driver's closing sequence.
    paper_feed();
    sequence_send(printer_driver.job_end, 0);
}

int print_line(int indent, const char* stored, int justify) {
    if (!key_buffer_empty()) {
        int c = message_choice(CP866("ESC-прекратить печать, ENTER-печатать страницу, ПРОБЕЛ-пропустить страницу"),
                               "ESC-stop printing, ENTER-print page, SPACE-pass page");
        if (c == 1) return 0;
        if (c == 2) print_state.enabled = 0;
    }
    const uint8_t* s = (const uint8_t*)stored;
    if (s[0] == 0x0C || (s[0] != 0 && s[1] == 0x0C)) {
        // The form feed takes the paper to the top of the next sheet: the
        // feed still pending from the last line would only lower the first
        // line of that page below where the first page began.
        compose_state.pending_feed = 0;
        sequence_send(printer_driver.form_feed, 0);
        print_state.page_start_pending = 1;
        return next_page();
    }
    // A line that opens with 0xFF and a command letter is a print command;
    // one that opens with a font or underline change is ordinary text.
    if (s[0] == 0xFF && !is_attribute_escape(s[1])) {
        print_command_line(s);
        return 1;
    }
    if (!print_state.enabled) return 1;
    return compose_and_print(indent, stored, justify);
}

namespace {

// The job after the menu: steps to the printer or the print file over the
// whole current text.
int print_text_job() {
    {
        const char* name = current_slot().file_name;
        const char* base = std::strrchr(name, '/');
        print_job_title_set(utf8_from_cp866(base ? base + 1 : name).c_str());
    }
    show_message_line(nullptr);
    show_menu_line(nullptr);
    print_file_close();
    int result = 1;
    if (settings.print_destination == 0) {
        if (!prompt_line(CP866("Введите имя файла, в который нужно направить выдачу"),
                         "Enter file name to save printout", print_state.file_name))
            return 0;
        if (!print_file_create(print_state.file_name)) {
            message_wait_key(CP866("Не могу создать файл для сохранения выдачи"), "Cannot create file for printout");
            return 0;
        }
    }
    while (!printer_ready()) {
        if (message_choice(CP866("Принтер не готов к печати. ESC - прекратить печать, ENTER - продолжить"),
                           "Printer error. ESC - stop printing, ENTER - continue") == 1) {
            print_file_close();
            printer_port_close();
            return 1;
        }
    }
    WindowSlot& slot = window_table.slots[window_table.current];
    TextBuffer* t = slot.text;
    if (print_job_start(settings.print_left_field, t->line_spacing * 1.68, t->print_width_mm, t->right_margin,
                        settings.print_paper_kind)) {
        int32_t started_on = text_line_no(t);
        text_move_top(t);
        window_frame_draw();
        text_window_draw(t);
        int32_t height = slot.height > 0 ? slot.height : 1;
        int32_t printed = 0;
        static char stored[ENCODE_BUFFER_SIZE];
        static char chars[256];
        static uint8_t attrs[256];
        while (text_has_line(t)) {
            if ((printed - started_on) % height == 0) text_window_draw(t);
            int32_t no = text_line_no(t);
            char note[101];
            std::snprintf(note, sizeof note,
                          pick_message(CP866("Печатается строка %3d. Осталось %3d строк"),
                                       "Printing line %3d. Left %3d lines"),
                          int(no + 1), int(text_line_count(t) - no));
            show_message_line(note);
            line_get_stored(t, stored);
            line_get(t, chars, attrs);
            show_menu_line(chars);
            int indent = line_indent(t);
            int justify = (t->flags & (TEXT_DOC_MODE | TEXT_JUSTIFY)) == (TEXT_DOC_MODE | TEXT_JUSTIFY) &&
                          indent + line_visible_length(t) >= t->right_margin;
            if (!print_line(indent, stored, justify)) {
                // Stopped: the cursor goes back where it was.
                show_message_line(nullptr);
                text_goto(t, started_on);
                print_file_close();
                printer_port_close();
                status_show_menu_hint();
                return 0;
            }
            printed++;
            text_next(t);
        }
        print_job_end();
        text_goto(t, started_on);
        show_message_line(nullptr);
        status_show_menu_hint();
        if (settings.print_destination == 1 && !printer_port_finish()) result = 0;
    }
    print_file_close();
    printer_port_close();
    return result;
}

}  // namespace

int print_preview() {
    std::string dir = printer_temp_directory("skriban-preview");
    if (dir.empty()) {
        message_wait_key(CP866("Не могу создать файл для сохранения выдачи"), "Cannot create file for printout");
        return 0;
    }
    int16_t destination = settings.print_destination;
    settings.print_destination = 1;
    printer_destination_set((dir + "/page.png").c_str());
    int ok = print_text_job();
    printer_destination_set(nullptr);
    settings.print_destination = destination;
    const PrinterJobReport& job = printer_last_job();
    if (ok && !job.file.empty()) {
        print_notice(1, CP866("Страниц: %d. Первая: %s"), "Pages: %d. The first: %s", job.pages, job.file.c_str());
    } else {
        printer_temp_directory_remove(dir);
    }
    return ok;
}

int print_current_text() {
    int choice = print_menu();
    if (choice == 0) return 1;
    if (choice == 2) return print_preview();
    return print_text_job();
}
