// The error discipline.  An operation that cannot go on raises an error with
// a numeric code; it unwinds (as the C++ exception ErrorRaised) to the
// innermost error frame, which receives the code.  Codes in use: 1 a failed
// consistency check, 7 the heap is exhausted, 808 macro playback nested too
// deep.
//
// A frame is an ErrorFrame object inside a try block:
//
//     try {
//         ErrorFrame frame;
//         ...                       // anything that may raise
//     } catch (const ErrorRaised& e) {
//         ...                       // e.code; the frame is already gone
//     }
//
// The constructor pushes the frame, the destructor pops it, both on the
// normal way out and while an error unwinds through it.  At most
// ERROR_FRAMES_MAX frames exist at a time; a caller that must stay below the
// limit checks error_frames_in_use() first (the edit loop does this with
// check_or_report(error_frames_in_use() < ERROR_FRAMES_MAX, "ME_EDIT2", 65)).
// With no frame, an error ends the program: "НЕПЕРЕХВАЧЕННАЯ ОШИБКА %d \n"
// on the standard error stream and exit code 1.
#pragma once
#include <cstdint>

constexpr int ERROR_FRAMES_MAX = 30;

enum ErrorCode { ERR_CHECK = 1, ERR_NO_MEMORY = 7, ERR_MACRO_NESTING = 808 };

struct ErrorRaised { int code; };

// Unwinds to the innermost frame with code; with no frame, the uncaught-error
// report and exit code 1.
[[noreturn]] void raise_error(int code);
// raise_error(code) when cond is false.
void raise_error_unless(bool cond, int code);

class ErrorFrame {
public:
    ErrorFrame();               // pushes (checked: "ER" 130 when 30 are in use)
    ~ErrorFrame();              // pops back to the depth below this frame
    ErrorFrame(const ErrorFrame&) = delete;
    ErrorFrame& operator=(const ErrorFrame&) = delete;
private:
    int16_t level_;
};

// The depth counter: index of the innermost frame, -1 when none exists.
int error_depth();
// Number of frames that exist (error_depth() + 1).
int error_frames_in_use();

// Pushing and popping by hand, for a frame that is not tied to a scope
// (prefer ErrorFrame).  error_frame_pop checks that a frame exists ("ER" 141).
void error_frame_push();
void error_frame_pop();

// Returns when cond holds.  Otherwise: with no frame the program ends at once
// with exit code 1; with a frame the internal-error report with module and
// line goes to the standard error stream in the current language, a key is
// awaited (DOS console input without echo) and raise_error(1) unwinds.
void check_or_report(bool cond, const char* module, int line);

// The texts of the two reports (printf formats), for tests.
const char* uncaught_error_format();   // "НЕПЕРЕХВАЧЕННАЯ ОШИБКА %d \n" in CP866
const char* bug_report_format();       // in the current language
