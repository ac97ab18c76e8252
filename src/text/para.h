// Paragraph formatting: the margins of a text, selecting a paragraph, and
// refilling its words between the margins with justification and Russian
// hyphenation, measured in printer dots (base/print_units.h).
#pragma once
#include <cstdint>

struct TextBuffer;

// ------------------------------------------------------------ margins
// Brings right_margin into 5..250, left_margin to at most right_margin - 5,
// first_indent to 0 when the first line would start beyond right_margin - 5;
// with a printing width in mm the width follows the margins.
void margins_clamp(TextBuffer* t);
// With a printing width in mm: right_margin := min(symbols of the width +
// left_margin - 1, 250).  Called for the ten texts at start and whenever the
// print selection changes.
void margin_from_print_width(TextBuffer* t);
// Takes the margins and the first-line indent from the paragraph at the
// cursor (its first and second line), then margins_clamp.
void margins_from_paragraph(TextBuffer* t);

// ------------------------------------------------------------ paragraphs
// There is a current line and its stored text is not empty.
int line_nonblank(TextBuffer* t);
// Marks the paragraph starting at the current line as a line block: the line
// and the following non-empty lines with the second line's indent, up to a
// line starting with '.'; soft page delimiters inside it are removed.  On an
// empty line or a line of a page delimiter it clears the block instead.
void paragraph_select(TextBuffer* t);
// The string (after leading 0xFF+digit / 0xFF '_' pairs) starts like a
// paragraph: a letter, '"', '(', '[' or '{'; with allow_digit also a digit
// or '-'.
int para_start(const char* s, int allow_digit);

// Refills the marked line block: its first line starts at column `first`,
// the others at column `other`.  The block's lines are replaced by the new
// ones; returns their number.  Afterwards no block is marked and the cursor
// is on the line after the new ones.  Needs a line block.
int32_t para_format(TextBuffer* t, int16_t first, int16_t other);
// Formats the paragraph at the cursor (or the marked line block, with the
// text's margins) and returns the number of lines produced; 0 when a
// rectangle is marked.  With keep_cursor the cursor goes back to the first
// line of the paragraph and its row and column are restored.
int32_t para_format_here(TextBuffer* t, int keep_cursor);
// Formats every paragraph from the cursor to the end of the text; the
// cursor's line number and row are restored.  Returns 1 when a line of the
// text changed (also when an error stopped it part-way), 0 when every
// paragraph already was as the formatting makes it.
int para_format_below(TextBuffer* t);

// ------------------------------------------------------------ hyphenation
// Letter classes by the upper-case form of a CP866 Cyrillic letter.  Hard
// and soft signs are both vowels and consonants, and not full letters.
bool hyphen_is_vowel(uint8_t c);
bool hyphen_is_consonant(uint8_t c);
bool hyphen_is_full_letter(uint8_t c);
// May a word in the line image be broken before the character at column i?
// chars/attrs are a line image (CP866 bytes and their CharAttrs); columns
// i - 3 .. i + 2 are read, so they must lie inside the arrays: callers keep
// a non-letter (NUL or space) before the line's start and after its end.
int hyphen_break_allowed(const char* chars, const uint8_t* attrs, int i);
