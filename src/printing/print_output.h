// The byte output of printing: to the printer or to the print file, the
// print settings and output state, and the two print prompts.
//
// The printer: this machine has no parallel port.  The printer is what the
// environment variable SKRIBAN_PRINTER names:
//   a name ending in .pdf, .ps or .png: the stand-in printer, which reads the
//     ESC/P stream and draws the pages into that file (PNG: one file per
//     page, name-1.png, name-2.png ...);
//   "lp" or "lp:QUEUE": the same drawn to PDF and handed to the host's print
//     queue (the default one, or QUEUE) as a job named after the text; a
//     queue that is missing or stopped is a printer that is not ready;
//   any other name: a file or device (for example /dev/usb/lp0) that the
//     bytes are appended to.
// When SKRIBAN_PRINTER is unset or cannot be opened the printer is not
// ready.  SKRIBAN_PAPER (a4, letter, legal, WxH in mm), SKRIBAN_PRINTER_DPI
// (of PNG pages) and SKRIBAN_PRINTER_PINS (9 or 24; else from the driver)
// set up the stand-in printer.
#pragma once
#include <cstdint>
#include <string>
#include "keyboard/keycodes.h"

// Print settings (left field, paper kind and destination are the
// configuration's: base/settings.h).
enum { PRINT_FILE_NAME_SIZE = 256 };

// Output state.
struct PrintState {
    char file_name[PRINT_FILE_NAME_SIZE] = "TEXT.PRN";  // "TEXT.PRN" at start
    int16_t file_open = 0;  // the print file is open
    int16_t enabled = 1;  // 0 while the rest of a page is skipped
    int16_t job_initialised = 0;  // the driver's initialisation was sent
    int16_t page_start_pending = 0;  // the next printed line opens a page
};
extern PrintState print_state;

// Status byte of the printer (as the port reports it).
enum { PRINTER_SELECTED = 0x10, PRINTER_IO_ERROR = 0x08, PRINTER_NO_PAPER = 0x20,
       PRINTER_ACK = 0x40 };
// 1 when the status means ready: selected, no error, paper, no acknowledge.
int printer_status_ready(uint8_t status);

// The printer port stand-in: prints one byte / reads the status.
uint8_t printer_port_print(uint8_t byte);
uint8_t printer_port_status();
// Closes the printer (end of a print command); a rendering not finished by
// printer_port_finish is dropped.
void printer_port_close();
// The job is complete: a rendering is written, a queue's job submitted
// (with the error prompt while the queue refuses it).  0 when it failed.
int printer_port_finish();
// 1 when the open printer takes paper by itself (a rendering, a queue, a
// plain file): no page is to be inserted by hand.
int printer_port_feeds_itself();
// The printer's name as SKRIBAN_PRINTER (or the preview) gives it; "" none.
const char* printer_destination_name();
// The preview's printer instead of SKRIBAN_PRINTER (null: back to it).
void printer_destination_set(const char* name);
// The title of the next jobs (the text's name).
void print_job_title_set(const char* title);
// What the last finished rendering made.
struct PrinterJobReport {
    int pages = 0;
    long unknown_commands = 0;
    std::string file;   // the file (PNG: the first page's)
};
const PrinterJobReport& printer_last_job();

// Creates (truncates) the print file; 1 on success.
int print_file_create(const char* name);
void print_file_close();

// Sends n bytes to the printer or the print file.
void print_output(const uint8_t* bytes, long n);
// 1 when the destination is a file or the printer reports ready.
int printer_ready();

// Empties the key buffer, blinks the message until ENTER (0), ESC (1) or
// SPACE (2) comes; other keys are ignored.
int message_choice(const char* ru, const char* en);
// Formats the chosen text (at most 100 characters) on the message line and
// clears the menu line; with `wait` waits for a key and clears the message
// line.
void print_notice(int wait, const char* ru_format, const char* en_format, ...);

// Tests: every byte that print_output lets through is also handed here.
extern void (*print_output_tap)(const uint8_t* bytes, long n);
