// What the parts below the screen tell the user: the busy note and the
// fields of the status line, the two top rows, a message answered by a key.
// The screen draws them; the top of the program registers its painters.
// With none registered nothing is drawn and a message needs no key.
#pragma once
#include <cstdint>

struct NoticePainters {
    void (*busy)(const char* russian, const char* english) = nullptr;   // status-line busy note
    void (*message_line)(const char* text) = nullptr;                    // row 0 (null: cleared)
    void (*menu_line)(const char* text) = nullptr;                       // row 1 (null: cleared)
    int16_t (*wait_key)(const char* russian, const char* english) = nullptr;  // the key that answered
    void (*indicators)() = nullptr;                                      // layout and modes
    const char* (*mode_field_text)() = nullptr;
    void (*mode_field)(const char* text) = nullptr;
};
void notices_set_painters(const NoticePainters& painters);

void notice_busy(const char* russian, const char* english);
void notice_message_line(const char* text);
void notice_menu_line(const char* text);
// The message in the user's language until a key answers it; the key (0
// when nothing draws messages).
int16_t notice_wait_key(const char* russian, const char* english);
void notice_indicators();
// The status line's mode field as it reads now ("" when none is drawn), and
// a new text for it.
const char* notice_mode_field_text();
void notice_mode_field(const char* text);
