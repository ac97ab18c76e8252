// Finding the search pattern from the cursor on and replacing the
// occurrence at the cursor.  Matching is on characters only: attributes are
// ignored and a pattern never spans two lines.
#pragma once

struct TextBuffer;

// The strings of the Find and Replace menus (characters, no escapes; the
// replacement is decoded as a stored line when used).  Empty at start.
struct SearchState {
    char pattern[256] = {};
    char replacement[256] = {};
};
extern SearchState search_state;

// From the cursor column of the current line to the end of the text.  1: the
// cursor is on the match (column at its first character, indent counted);
// 0: the cursor is back on its line, column unchanged.
int text_find(TextBuffer* t, const char* pattern);
// When the characters at the cursor are the pattern, replaces them by the
// decoded replacement and moves the column past it (1); else nothing (0).
int text_replace_here(TextBuffer* t, const char* pattern, const char* replacement);
