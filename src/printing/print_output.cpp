// The byte output of printing and the print prompts.
#include "printing/print_output.h"

#include <cstdarg>
#include <cstdio>

#include "keyboard/keyboard.h"
#include "platform/cp866.h"
#include "platform/pc.h"
#include "screen/status.h"
#include "base/settings.h"
#include "base/messages.h"

char print_file_name[PRINT_FILE_NAME_SIZE] = "TEXT.PRN";
int16_t print_file_open = 0;
int16_t printing_enabled = 1;
int16_t job_initialised = 0;
int16_t page_start_pending = 0;
void (*print_output_tap)(const uint8_t* bytes, long n) = nullptr;

namespace {

int print_file_handle = -1;
int printer_handle = -1;        // the device of SKRIBAN_PRINTER while open
bool printer_failed = false;    // the last write to it failed

// Opens the printer device on first use; false when there is none.
bool printer_port_open() {
    if (printer_handle >= 0) return true;
    const char* path = dos_getenv("SKRIBAN_PRINTER");
    if (!path || !*path) return false;
    int h = dos_open(path, DOS_WRITE);
    if (h >= 0) {
        dos_seek(h, 0, 2);   // a printer takes job after job: append
    } else {
        h = dos_create(path);
    }
    if (h < 0) return false;
    printer_handle = h;
    printer_failed = false;
    return true;
}

}  // namespace

int printer_status_ready(uint8_t status) {
    return (status & PRINTER_SELECTED) &&
           !(status & (PRINTER_IO_ERROR | PRINTER_NO_PAPER | PRINTER_ACK));
}

uint8_t printer_port_status() {
    if (!printer_port_open()) return 0;   // nothing attached: not selected
    return printer_failed ? uint8_t(PRINTER_SELECTED | PRINTER_IO_ERROR) : uint8_t(0x80 | PRINTER_SELECTED);
}

uint8_t printer_port_print(uint8_t byte) {
    if (!printer_port_open()) return 0;
    printer_failed = dos_write(printer_handle, &byte, 1) != 1;
    return printer_port_status();
}

void printer_port_close() {
    if (printer_handle >= 0) dos_close(printer_handle);
    printer_handle = -1;
    printer_failed = false;
}

int print_file_create(const char* name) {
    print_file_close();
    int h = dos_create(name);
    if (h < 0) return 0;
    print_file_handle = h;
    print_file_open = 1;
    return 1;
}

void print_file_close() {
    if (print_file_open && print_file_handle >= 0) dos_close(print_file_handle);
    print_file_handle = -1;
    print_file_open = 0;
}

void print_output(const uint8_t* bytes, long n) {
    if (n <= 0) return;
    if (settings.print_destination == 0) {
        if (print_output_tap) print_output_tap(bytes, n);
        if (!print_file_open) return;
        if (dos_write(print_file_handle, bytes, n) != n) {
            // A full disk must not pass for a finished printout.
            print_file_close();
            message_wait_key(CP866("Ошибка записи в файл выдачи. Выдача прекращена"),
                             "Error writing the printout file. Output stopped");
        }
        return;
    }
    for (long i = 0; i < n; i++) {
        if (!printing_enabled) return;
        if (print_output_tap) print_output_tap(bytes + i, 1);
        uint8_t status = printer_port_print(bytes[i]);
        if (printer_status_ready(status) || settings.printer_retry_count == 0) continue;
        bool ready = false;
        for (int k = 0; k < settings.printer_retry_count && !ready; k++)
            ready = printer_status_ready(printer_port_status());
        if (ready) continue;
        if (message_choice(CP866("Ошибка на печатающем устройстве. ESC - прекратить печать, ENTER - продолжить"),
                           "Printer error. ESC - stop printing, ENTER - continue") == 1)
            printing_enabled = 0;
    }
}

int printer_ready() {
    if (settings.print_destination == 0) return 1;
    return printer_status_ready(printer_port_status());
}

int message_choice(const char* ru, const char* en) {
    flush_input();
    for (;;) {
        KeyCode k = blink_message_until_key(pick_message(ru, en));
        if (k == KEY_ENTER) return 0;
        if (k == KEY_ESC) return 1;
        if (k == ' ') return 2;
    }
}

void print_notice(int wait, const char* ru_format, const char* en_format, ...) {
    char text[101];
    va_list ap;
    va_start(ap, en_format);
    std::vsnprintf(text, sizeof text, pick_message(ru_format, en_format), ap);
    va_end(ap);
    show_message_line(text);
    show_menu_line(nullptr);
    if (wait) {
        get_key();
        show_message_line(nullptr);
    }
}
