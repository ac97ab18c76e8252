// Search and replace on characters only; the work line is the scratch.
#include "text/search.h"

#include <cstring>

#include "text/text_store.h"

SearchState search_state;

int text_find(TextBuffer* t, const char* pattern) {
    if (!pattern || !pattern[0] || !text_has_line(t)) return 0;
    size_t plen = std::strlen(pattern);
    int start = t->column - line_indent(t);
    int visible = line_visible_length(t);
    if (start < 0) start = 0;
    if (start > visible) start = visible;
    int32_t passed = 0;
    while (text_has_line(t)) {
        // A stored line without a 0xFF byte is its characters as they are:
        // only lines with escapes need decoding.
        const char* line = t->cur_line->text;
        if (std::strchr(line, '\xFF')) {
            line_get(t, work_line.chars, work_line.attrs);
            line = work_line.chars;
        }
        size_t len = std::strlen(line);
        for (size_t i = (size_t)start; i + plen <= len;) {
            const void* hit = std::memchr(line + i, pattern[0], len - plen + 1 - i);
            if (!hit) break;
            i = (size_t)((const char*)hit - line);
            if (std::memcmp(line + i, pattern, plen) == 0) {
                t->column = (int16_t)(i + line_indent(t));
                return 1;
            }
            ++i;
        }
        text_next(t);
        ++passed;
        start = 0;
    }
    text_move(t, -passed);
    return 0;
}

int text_replace_here(TextBuffer* t, const char* pattern, const char* repl) {
    int indent = line_indent(t);
    int p = t->column - indent;
    if (!line_get(t, work_line.chars, work_line.attrs)) work_line.chars[0] = 0;
    line_decode(repl, replace_line.chars, replace_line.attrs);
    int b = (int)std::strlen(pattern);
    int c = (int)std::strlen(replace_line.chars);
    int d = (int)std::strlen(work_line.chars);
    // An empty pattern stands at every place: the replacement goes in at
    // the cursor.
    if (p < 0 || p > d) return 0;
    if (p + b > d || std::memcmp(work_line.chars + p, pattern, b) != 0) return 0;
    // The changed line must keep to the 250 columns every line keeps to,
    // its indent included: a longer one would not fit the work line with
    // its indent, and editing it would cut its tail.
    if (d + c - b >= 255 || indent + d + c - b > LINE_MAX_CHARS) return 0;
    if (b != c) {
        std::memmove(work_line.chars + p + c, work_line.chars + p + b, d - (p + b) + 1);
        std::memmove(work_line.attrs + p + c, work_line.attrs + p + b, d - (p + b));
    }
    std::memcpy(work_line.chars + p, replace_line.chars, c);
    std::memcpy(work_line.attrs + p, replace_line.attrs, c);
    line_replace(t, indent, work_line.chars, work_line.attrs);
    t->column = (int16_t)(t->column + c);
    return 1;
}
