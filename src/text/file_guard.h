// What loading and saving a text file watch over besides the bytes: the
// version of the file each text was loaded from (a save over a file that
// changed on disk meanwhile asks first), read-only files (asked too), the
// lock file that tells a second instance the file is open, and the
// temporaries of a save that was cut off, offered when the file is loaded.
#pragma once
#include <string>

struct TextBuffer;

// True when the save of `text` to `target` may go on: a read-only file
// and a file changed on disk since `text` was loaded from it or saved to
// it are saved over only when the user says so (ENTER; any other key refuses).
bool file_guard_before_save(TextBuffer* text, const std::string& target);
// `text` was saved to `target`: its version is remembered, a temporary
// recovered from a cut-off save of it is removed, the lock is taken.
void file_guard_saved(TextBuffer* text, const std::string& target);
// Before `text` is loaded from `path`: the file to read instead (a
// temporary of a save that was cut off, when the user takes it), or
// `path` itself.
std::string file_guard_recovery(TextBuffer* text, const char* path);
// `text` was loaded from `path`: its version is remembered, the lock is
// taken, and a file another instance holds open is reported.
void file_guard_loaded(TextBuffer* text, const char* path);
// A question answered with ENTER (true); any other key (ESC) and no
// answer at all (no message painter) are false.
bool file_guard_ask(const char* russian, const char* english);
// Forgets every text (tests, a new run).
void file_guard_reset();
