// Texts on disk: CP866 lines ending in CR LF, the indent as leading spaces,
// the attribute escapes of the stored form as they are.  Date stamps
// <dd-mmm-yyyy> and time stamps <hh:mm:ss> are filled in on saving.
#pragma once
#include <cstdint>
#include <string>

struct TextBuffer;

// Replaces the lines of `text` by the lines of the file at `path` and puts
// the cursor on the first line.  When the file cannot be opened the text
// keeps its lines ("No such file " + path is shown); when memory runs out
// the text is left empty ("No memory").  When a save of the file was cut
// off and left its new text in a temporary file, the user may take that
// instead.  Returns 1 when loaded, 2 when loaded from such a temporary
// (the text then differs from the file), 0 otherwise.
int text_load(TextBuffer* text, const char* path);

// Writes `text` to `path`: the new text goes into a temporary file of its
// own beside it (path + "." + six random characters + ".$$$"), which takes
// the name with one rename once it is whole on the disk; the old file
// becomes path's backup (name.bak).  A read-only file and a file changed
// on disk since it was loaded are written over only when the user says
// so.  Returns 1 on success, 0 after a failure or a refusal (the message
// has been shown; the file on disk and its backup are as before and no
// temporary file is left).  The cursor stays where it was.
int text_save(TextBuffer* text, const char* path);

// The names text_save uses for `path`: the target, the backup and the
// start of the temporary file's name.  False when the name is too long.
struct SaveNames { std::string target, backup, temporary; };
bool text_save_names(const char* path, SaveNames& names);

// The longest raw line the reader takes as one line (longer lines are cut
// between characters, never inside an escape pair).
enum { TEXT_FILE_LINE_MAX = 250 };
