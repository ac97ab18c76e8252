// Checks shared by the fuzz targets and the robustness tests: the invariants
// of a text (read-only: the cursor is not moved) and the content of a text
// as a user sees it, for telling whether a key changed it.
#pragma once
#include <cstdint>
#include <string>

struct TextBuffer;

// "" when `t` is consistent, else what is wrong: the tag, the list links and
// its length against line_count, line_no against the nodes before cur_line,
// prev_line, the cursor and block fields in range, every line at most 250
// characters with its indent.
std::string robust_text_problem(const TextBuffer* t, int max_chars = 250);

// The characters of every line as typed (indent as blanks, escapes decoded
// into a font/underline byte per character, trailing blanks dropped), lines
// joined with '\n'.  Two texts a user cannot tell apart give the same string.
std::string robust_text_content(const TextBuffer* t);

// The visible characters of a stored line (escape pairs count nothing).
int robust_stored_length(const char* stored);

// A scratch directory for one process, made once (under TMPDIR, else
// /dev/shm when writable, else /tmp) and
// removed at exit; paths inside it.
std::string robust_scratch_path(const char* name);
