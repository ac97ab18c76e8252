// Pages: soft page delimiters (a form-feed break line, a "- n -" number
// line and the page header) inserted and removed by pagination, hard breaks,
// in-text page commands, moving between pages and chapter headings, and the
// contents list.
#pragma once
#include <cstdint>

struct TextBuffer;

// The page header shared by all windows (NUL-terminated; empty at start).
struct PageSettings {
    char header[256] = "";
};
extern PageSettings page_settings;

// A stored line is a page-break line: its first character is a form feed,
// or its second is one while the first is not the end.
int page_break_stored(const char* stored);

// If the current line is a break line (a form feed first; with also_second
// also a form feed second, a hard break), removes it with the number line
// after it and the header line after that, and returns 1; else 0.
int page_mark_skip(TextBuffer* t, int also_second, const char* header);
// The current line is part of a page delimiter: a break line, or the page
// number line right after one, or the header line right after that.
int page_delimiter_line(const TextBuffer* t, const char* header);
// The current line follows a break line: steps past the page number line
// and the header line that pagination puts there (when they are there) and
// returns the number of lines passed.
int32_t page_delimiter_pass(TextBuffer* t, const char* header);
// Removes the soft delimiters of the whole text and inserts new ones where
// pages are full; hard breaks are kept.  Line number and row are restored.
void text_paginate(TextBuffer* t, const char* header);
// Removes every delimiter (soft and hard) from the current line to the end;
// returns the number of lines walked; the cursor and row are restored.
int32_t page_marks_remove(TextBuffer* t, const char* header);
// Moves line by line (direction +1 or -1) to the next page-break line or the
// end of the text; returns the signed number of lines moved.
int32_t page_step(TextBuffer* t, int direction);
// The same up to the next chapter heading.
int32_t chapter_step(TextBuffer* t, int direction);
// The current line is a chapter heading.
bool is_chapter_heading(TextBuffer* t);
// Appends to dest one line per chapter heading of t with its page number;
// t's cursor is restored, dest's cursor goes to the first new line.
void contents_build(TextBuffer* t, TextBuffer* dest);
