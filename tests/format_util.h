// Small texts for the formatting and page tests: built from UTF-8 lines
// (leading spaces become the indent) and read back as UTF-8 screen lines.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "base/printer_driver.h"
#include "base/print_units.h"
#include "text/text_store.h"

namespace fmt_test {

// Replaces t's lines by the given UTF-8 lines; form feeds stay as they are.
// The cursor goes to the first line.
inline void text_fill(TextBuffer* t, const std::vector<std::string>& lines) {
    text_clear(t);
    for (const std::string& l : lines) {
        line_insert_stored(t, 0, cp866_from_utf8(l).c_str());
        text_next(t);
    }
    text_move_top(t);
}

// Every line as it shows: indent spaces and the characters, in UTF-8.
inline std::vector<std::string> text_lines(TextBuffer* t) {
    std::vector<std::string> v;
    int32_t back = text_move_top(t);
    for (LineNode* n = t->cur_line; n; n = n->next) {
        LineBuffer b;
        line_decode(n->text, b.chars, b.attrs);
        v.push_back(std::string(n->indent, ' ') + utf8_from_cp866(b.chars));
    }
    text_move(t, -back);
    return v;
}

// The stored forms (escapes included), in UTF-8.
inline std::vector<std::string> text_stored(TextBuffer* t) {
    std::vector<std::string> v;
    int32_t back = text_move_top(t);
    for (LineNode* n = t->cur_line; n; n = n->next)
        v.push_back(std::string(n->indent, ' ') + utf8_from_cp866(n->text));
    text_move(t, -back);
    return v;
}

// Marks lines first..last (0-based) as a line block with the cursor on the
// first one.
inline void block_mark_lines(TextBuffer* t, int32_t first, int32_t last) {
    text_goto(t, first);
    t->block_mode = 1;
    t->block_offset = -(last - first);
}

// A text with the defaults and the built-in printer driver.
struct TextFixture {
    TextBuffer t;
    TextFixture() {
        printer_driver_use_builtin();
        print_select(0, 0);
        text_init(&t);
    }
    ~TextFixture() { text_clear(&t); }
};

}  // namespace fmt_test
