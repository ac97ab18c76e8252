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
// the text is left empty ("No memory").  Returns 1 when loaded, 0 otherwise.
int text_load(TextBuffer* text, const char* path);

// Writes `text` to `path` through path.$$$ and path.bak (the name's blanks
// before the extension become '_').  Returns 1 on success, 0 after a
// failure (the message has been shown; the file on disk and its backup are
// as before, the new text may be left in the temporary file).  The cursor stays where it was.
int text_save(TextBuffer* text, const char* path);

// The names text_save uses for `path`: the target, the backup, the
// temporary file and the place where the older backup waits while the old
// file becomes the backup.  False when the name is too long.
struct SaveNames { std::string target, backup, temporary, aside; };
bool text_save_names(const char* path, SaveNames& names);

// The longest raw line the reader takes as one line (longer lines are cut
// between characters, never inside an escape pair).
enum { TEXT_FILE_LINE_MAX = 250 };
