// The text scanner: reads a text from its cursor on as a stream of
// characters and tokens (words, numbers, single characters), crossing line
// ends, optionally stopping at the end of the marked block.  While scanning,
// the text's `column` is a position in the stored form counted from the
// start of the line including the indent.  One scan runs at a time.
#pragma once
#include <cstdint>

struct TextBuffer;

void scan_options(int in_block, int join_hyphen);
// The next byte at the cursor; 10 at a line end; 0 when the scan has ended.
uint8_t scan_char(TextBuffer* text);
// The next token after spaces into out (at least 256 bytes), NUL-terminated;
// empty when the scan has ended.
void scan_token(TextBuffer* text, char* out);
