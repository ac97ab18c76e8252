// Operations on runs of lines: removing lines at the cursor, freeing them or
// moving them (without copying) into another text.
#pragma once
#include <cstdint>

struct TextBuffer;

// Removes lines at the cursor: n > 0 the current line and the n - 1 below it,
// n < 0 the -n lines above the cursor, n = 0 nothing.  With dest null the
// lines are freed; otherwise they are linked, in order, into dest before its
// current line.  Returns how many lines were removed.
int32_t lines_cut(TextBuffer* text, int32_t n, TextBuffer* dest);
