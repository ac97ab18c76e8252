/*
 * Forwards notices through one shared table of callbacks; calls with an unset entry do nothing or
 * return a neutral value.
 */
#include "base/notices.h"

static NoticePainters painters;

// Replaces the whole table: a field null in p drops its earlier painter.
void notices_set_painters(const NoticePainters& p) { painters = p; }

void notice_busy(const char* russian, const char* english) {
    if (painters.busy) painters.busy(russian, english);
}

void notice_message_line(const char* text) {
    if (painters.message_line) painters.message_line(text);
}

void notice_menu_line(const char* text) {
    if (painters.menu_line) painters.menu_line(text);
}

// With no painter it returns 0 at once, without waiting.
int16_t notice_wait_key(const char* russian, const char* english) {
    return painters.wait_key ? painters.wait_key(russian, english) : 0;
}

void notice_indicators() {
    if (painters.indicators) painters.indicators();
}

const char* notice_mode_field_text() { return painters.mode_field_text ? painters.mode_field_text() : ""; }

void notice_mode_field(const char* text) {
    if (painters.mode_field) painters.mode_field(text);
}
