// The byte output of printing and the print prompts.
#include "printing/print_output.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "keyboard/keyboard.h"
#include "platform/cp866.h"
#include "platform/pc.h"
#include "platform/printer_render.h"
#include "platform/printer_spool.h"
#include "base/printer_driver.h"
#include "screen/status.h"
#include "base/settings.h"
#include "base/messages.h"

PrintState print_state;
void (*print_output_tap)(const uint8_t* bytes, long n) = nullptr;

namespace {

int print_file_handle = -1;

// The printer of SKRIBAN_PRINTER while a print command has it open.
enum PortKind { PORT_NONE, PORT_DEVICE, PORT_RENDER, PORT_QUEUE };
// kind tells which fields count: handle for a device, render for both drawn kinds. The default
// values mean a closed port, and port_reset relies on that.
struct PrinterPort {
    PortKind kind = PORT_NONE;
    int handle = -1;               // the device
    bool device_is_file = false;   // the device is a plain file
    bool failed = false;           // the last write failed
    PrinterRender* render = nullptr;
    std::string queue;             // PORT_QUEUE: the queue ("" the default)
    std::string spool_dir;         // PORT_QUEUE: where the job's PDF is made
    std::string error;             // why the last job failed
};
PrinterPort port;
std::string destination_override;  // the preview's destination
// Kept apart from the string because an empty override is a choice too: it means no printer,
// whereas no override means the environment decides.
bool destination_overridden = false;
std::string job_title = "SKRIBAN";
PrinterJobReport last_report;

const char* destination() {
    if (destination_overridden) return destination_override.c_str();
    return dos_getenv("SKRIBAN_PRINTER");
}

// Unset, empty and out-of-range values all give the fallback. Text without a leading number reads
// as 0, which is below the lower limit of both uses here.
int env_number(const char* name, int low, int high, int fallback) {
    const char* v = dos_getenv(name);
    if (!v || !*v) return fallback;
    long n = std::strtol(v, nullptr, 10);
    return n < low || n > high ? fallback : int(n);
}

// The stand-in printer follows the driver: a 9-pin head steps paper in
// 1/216 (or 1/72) inch, a 24-pin one in 1/180 or 1/360.
int printer_pins() {
    // The range lets 10 to 23 through, so the exact test is needed: 12 is ignored and the driver
    // decides. A driver with 360 dots per inch leaves a remainder of 144 and gets 24 pins.
    int pins = env_number("SKRIBAN_PRINTER_PINS", 9, 24, 0);
    if (pins == 9 || pins == 24) return pins;
    uint16_t v = printer_driver.vertical_dpi;
    return (v % 216 == 0 || v == 72) ? 9 : 24;
}

PrinterRender* render_start(PrinterRenderKind kind, const std::string& path) {
    PrinterRenderOptions o;
    o.kind = kind;
    o.path = path;
    o.pins = printer_pins();
    o.png_dpi = env_number("SKRIBAN_PRINTER_DPI", 10, 600, 150);
    o.title = job_title;
    printer_paper_parse(dos_getenv("SKRIBAN_PAPER"), &o.paper_width, &o.paper_height);
    std::string why;
    PrinterRender* r = printer_render_open(o, &why);
    if (!r) port.error = why;
    return r;
}

// Opens the printer on first use; false when there is none or it is not
// ready (a queue that is missing or stopped).
bool printer_port_open() {
    // An open port is kept for the whole job, so changing the destination meanwhile has no effect
    // until it is closed.
    if (port.kind != PORT_NONE) return true;
    const char* path = destination();
    if (!path || !*path) return false;
    port.error.clear();
    if (std::strcmp(path, "lp") == 0 || std::strncmp(path, "lp:", 3) == 0) {
        // "lp" ends at index 2 and gives the default queue; "lp:draft" gives "draft".
        std::string queue = path[2] ? path + 3 : "";
        std::string name, why;
        if (printer_queue_state(queue, &name, &why) != PRINTER_QUEUE_READY) {
            port.error = why;
            return false;
        }
        std::string dir = printer_temp_directory("skriban-lp");
        if (dir.empty()) return false;
        port.render = render_start(PRINTER_RENDER_PDF, dir + "/job.pdf");
        if (!port.render) {
            printer_temp_directory_remove(dir);
            return false;
        }
        // kind is set only once the drawing exists; after a failure it stays PORT_NONE and the
        // next call tries again.
        port.kind = PORT_QUEUE;
        port.queue = queue;
        port.spool_dir = dir;
        return true;
    }
    int kind = printer_render_kind_of(path);
    if (kind >= 0) {
        port.render = render_start(PrinterRenderKind(kind), path);
        if (!port.render) return false;
        port.kind = PORT_RENDER;
        return true;
    }
    int h = dos_open(path, DOS_WRITE);
    if (h >= 0) {
        dos_seek(h, 0, 2);   // a printer takes job after job: append
    } else {
        h = dos_create(path);
    }
    if (h < 0) return false;
    port.kind = PORT_DEVICE;
    port.handle = h;
    port.device_is_file = printer_device_is_file(path);
    port.failed = false;
    return true;
}

// Does not close the device or the drawing; callers end those first, since the handle and the
// pointer are lost here.
void port_reset() {
    if (port.spool_dir.size()) printer_temp_directory_remove(port.spool_dir);
    port = PrinterPort{};
}

// Ends a rendering: the file (or the queue's job) is complete.  0 when it
// failed and the user gave it up.
int render_finish() {
    PrinterRenderResult result;
    bool ok = printer_render_close(port.render, &result);
    port.render = nullptr;
    last_report.pages = result.pages;
    last_report.unknown_commands = result.unknown_commands;
    last_report.file = result.first_file;
    if (!ok) {
        port.error = result.error;
        message_wait_key(CP866("Ошибка на печатающем устройстве: выдача не записана"),
                         "Printer error: the printout was not written");
        return 0;
    }
    if (port.kind == PORT_QUEUE) {
        std::string why;
        // The drawn file lies in the spool directory, which the caller removes only after this
        // function returns, so the same file can be offered again. ENTER and SPACE both retry, ESC
        // gives 0.
        while (!printer_queue_submit(port.queue, result.first_file, job_title, &why)) {
            port.error = why;
            if (message_choice(CP866("Ошибка на печатающем устройстве. ESC - прекратить печать, ENTER - продолжить"),
                               "Printer error. ESC - stop printing, ENTER - continue") == 1)
                return 0;
        }
    }
    if (result.unknown_commands > 0)
        print_notice(1, CP866("В выдаче для принтера были неизвестные команды (%ld)"),
                     "The printer stream held unknown commands (%ld)", result.unknown_commands);
    return 1;
}

}  // namespace

int printer_status_ready(uint8_t status) {
    // 0x90 is ready, 0x18 is not because of its error bit, and 0 is not because the selected bit
    // is missing.
    return (status & PRINTER_SELECTED) &&
           !(status & (PRINTER_IO_ERROR | PRINTER_NO_PAPER | PRINTER_ACK));
}

// Asking also opens the printer. The error bit repeats the outcome of the last write and does not
// probe the device.
uint8_t printer_port_status() {
    if (!printer_port_open()) return 0;   // nothing attached: not selected
    return port.failed ? uint8_t(PRINTER_SELECTED | PRINTER_IO_ERROR) : uint8_t(0x80 | PRINTER_SELECTED);
}

uint8_t printer_port_print(uint8_t byte) {
    if (!printer_port_open()) return 0;
    if (port.render) {
        port.failed = !printer_render_write(port.render, &byte, 1);
    } else {
        port.failed = dos_write(port.handle, &byte, 1) != 1;
    }
    return printer_port_status();
}

int printer_port_feeds_itself() {
    return port.kind == PORT_RENDER || port.kind == PORT_QUEUE || (port.kind == PORT_DEVICE && port.device_is_file);
}

int printer_port_finish() {
    if (port.render) {
        int ok = render_finish();
        port_reset();
        return ok;
    }
    return 1;
}

void printer_port_close() {
    if (port.handle >= 0) dos_close(port.handle);
    // A job that did not finish is not printed (nor kept as a file).
    if (port.render) printer_render_abandon(port.render);
    port_reset();
}

void printer_destination_set(const char* name) {
    destination_overridden = name != nullptr;
    destination_override = name ? name : "";
}

const char* printer_destination_name() {
    const char* d = destination();
    return d ? d : "";
}

void print_job_title_set(const char* title) { job_title = title && *title ? title : "SKRIBAN"; }

const PrinterJobReport& printer_last_job() { return last_report; }

// An earlier print file is closed first. file_open is set only after success, so after a failed
// create print_output drops the bytes meant for the file.
int print_file_create(const char* name) {
    print_file_close();
    int h = dos_create(name);
    if (h < 0) return 0;
    print_file_handle = h;
    print_state.file_open = 1;
    return 1;
}

void print_file_close() {
    if (print_state.file_open && print_file_handle >= 0) dos_close(print_file_handle);
    print_file_handle = -1;
    print_state.file_open = 0;
}

void print_output(const uint8_t* bytes, long n) {
    if (n <= 0) return;
    if (settings.print_destination == 0) {
        if (print_output_tap) print_output_tap(bytes, n);
        if (!print_state.file_open) return;
        // A short count is an error as well. Closing the file first makes later calls return at
        // the check above, so the message appears once.
        if (dos_write(print_file_handle, bytes, n) != n) {
            // A full disk must not pass for a finished printout.
            print_file_close();
            message_wait_key(CP866("Ошибка записи в файл выдачи. Выдача прекращена"),
                             "Error writing the printout file. Output stopped");
        }
        return;
    }
    // enabled is tested first so that a skipped page does not open the printer. A device, or a
    // port that will not open, goes on to the byte loop below.
    if (print_state.enabled && printer_port_open() && port.render) {
        // The stand-in printer takes the bytes in one go; a failed write
        // (a full disk) is the printer's error.
        if (print_output_tap) print_output_tap(bytes, n);
        port.failed = !printer_render_write(port.render, bytes, size_t(n));
        if (port.failed &&
            message_choice(CP866("Ошибка на печатающем устройстве. ESC - прекратить печать, ENTER - продолжить"),
                           "Printer error. ESC - stop printing, ENTER - continue") == 1)
            print_state.enabled = 0;
        return;
    }
    for (long i = 0; i < n; i++) {
        // Tested for each byte, because ESC at the prompt below must stop the rest of this same
        // buffer.
        if (!print_state.enabled) return;
        if (print_output_tap) print_output_tap(bytes + i, 1);
        uint8_t status = printer_port_print(bytes[i]);
        // A retry count of 0 turns the error check off: the loop goes on whatever the status says.
        if (printer_status_ready(status) || settings.printer_retry_count == 0) continue;
        bool ready = false;
        for (int k = 0; k < settings.printer_retry_count && !ready; k++)
            ready = printer_status_ready(printer_port_status());
        if (ready) continue;
        if (message_choice(CP866("Ошибка на печатающем устройстве. ESC - прекратить печать, ENTER - продолжить"),
                           "Printer error. ESC - stop printing, ENTER - continue") == 1)
            print_state.enabled = 0;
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
    // Room for 100 characters and the closing zero; longer text is cut. Only one of the two
    // formats is used, so both must take the same arguments in the same order.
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
