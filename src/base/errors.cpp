#include "base/errors.h"

#include <cstdio>

#include "platform/cp866.h"
#include "platform/pc.h"
#include "base/messages.h"

// Index of the innermost frame, -1 when none exists.
static int16_t frame_depth = -1;

const char* uncaught_error_format() {
    return CP866("НЕПЕРЕХВАЧЕННАЯ ОШИБКА %d \n");
}

const char* bug_report_format() {
    return pick_message(CP866("\n Простите, это ошибка СКРИБАНа \n файл %s, строка %d \n"),
                        "\n Sorry, this is a bug in SKRIBAN  \n file %s, line %d \n");
}

void raise_error(int code) {
    if (frame_depth < 0) {
        char text[64];
        std::snprintf(text, sizeof text, uncaught_error_format(), code);
        dos_stderr_write(text);
        dos_exit(1);
    }
    // The frame that receives the error is consumed; a scoped frame's
    // destructor, run while unwinding, finds the depth already below it.
    --frame_depth;
    throw ErrorRaised{code};
}

void raise_error_unless(bool cond, int code) {
    if (!cond) raise_error(code);
}

ErrorFrame::ErrorFrame() {
    check_or_report(frame_depth + 1 < ERROR_FRAMES_MAX, "ER", 130);
    level_ = ++frame_depth;
}

ErrorFrame::~ErrorFrame() {
    // Back to the depth below this frame, whatever was pushed inside it and
    // left behind.
    if (frame_depth >= level_) frame_depth = static_cast<int16_t>(level_ - 1);
}

int error_depth() { return frame_depth; }

int error_frames_in_use() { return frame_depth + 1; }

void error_frame_push() {
    check_or_report(frame_depth + 1 < ERROR_FRAMES_MAX, "ER", 130);
    ++frame_depth;
}

void error_frame_pop() {
    check_or_report(frame_depth >= 0, "ER", 141);
    --frame_depth;
}

void check_or_report(bool cond, const char* module, int line) {
    if (cond) return;
    if (frame_depth < 0) dos_exit(1);
    char text[512];
    std::snprintf(text, sizeof text, bug_report_format(), module ? module : "?", line);
    dos_stderr_write(text);
    dos_console_read_noecho();
    raise_error(ERR_CHECK);
}
