// Moving between pages and chapter headings, and the contents list.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/errors.h"
#include "text/chars.h"
#include "text/pages.h"
#include "text/text_store.h"

namespace {

bool starts_with(const char* s, const char* prefix) {
    return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// Leading font and underline-on escapes are not part of a line's words.
const char* skip_font_escapes(const char* s) {
    // Bytes are compared unsigned, since a plain char may be signed and then would not equal a
    // STORED_ESCAPE above 0x7F.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    while (p[0] == STORED_ESCAPE && (char_is_digit(p[1]) || p[1] == '_')) p += 2;
    return reinterpret_cast<const char*>(p);
}

bool at_page_break(const TextBuffer* t) {
    return t->cur_line && page_break_stored(t->cur_line->text);
}

// The test comes after each step, so a starting line that itself matches is not counted. Without a
// match the result is the signed distance to the end reached, 0 when no step was possible.
int32_t step_until(TextBuffer* t, int direction, bool (*reached)(TextBuffer*)) {
    check_or_report(direction == 1 || direction == -1, "TX", __LINE__);
    int32_t moved = 0;
    for (;;) {
        if (direction > 0 ? !text_next(t) : !text_prev(t)) break;
        moved += direction;
        if (reached(t)) break;
    }
    return moved;
}

}  // namespace

bool is_chapter_heading(TextBuffer* t) {
    if (!t->cur_line) return 0;
    // Only a line indented beyond the left margin can be a heading, so numbered items at the
    // margin are passed over.
    if (line_indent(t) <= t->left_margin) return 0;
    const char* p = skip_font_escapes(t->cur_line->text);
    // "3." and "12." qualify, "123." does not; the test of p[1] against 0 keeps p[2] from being
    // read past the end.
    if (char_is_digit(uint8_t(p[0])) && (p[1] == '.' || (p[1] != 0 && p[2] == '.'))) return 1;
    static const char* const words[] = {
        "\x83\xAB\xA0\xA2\xA0",                           // Глава
        "\x83\x8B\x80\x82\x80",                           // ГЛАВА
        "CHAPTER",
        "\x8F\xE0\xA8\xAB\xAE\xA6\xA5\xAD\xA8\xA5",       // Приложение
        "\x8F\x90\x88\x8B\x8E\x86\x85\x8D\x88\x85",       // ПРИЛОЖЕНИЕ
    };
    for (const char* w : words)
        if (starts_with(p, w)) return 1;
    return 0;
}

int32_t page_step(TextBuffer* t, int direction) {
    return step_until(t, direction, [](TextBuffer* x) { return at_page_break(x); });
}

int32_t chapter_step(TextBuffer* t, int direction) {
    return step_until(t, direction, [](TextBuffer* x) { return is_chapter_heading(x) != 0; });
}

void contents_build(TextBuffer* t, TextBuffer* dest) {
    int32_t line = t->line_no;
    int16_t row = t->row;
    int page = t->first_page;
    int32_t count = 0;
    text_move_top(t);
    static uint8_t plain[256];   // contents lines carry no attributes
    for (; t->cur_line; text_next(t)) {
        const unsigned char* s = reinterpret_cast<const unsigned char*>(t->cur_line->text);
        // The number holds from here to the next break: after a 5, headings get page 5 until a
        // break line makes it 6.
        if (s[0] == STORED_ESCAPE && (s[1] == 'F' || s[1] == 0x8D)) {   // F or Н: page number
            page = int(std::strtol(t->cur_line->text + 2, nullptr, 10));
            continue;
        }
        // Every escape pair is skipped, whatever its second byte, so that a break behind
        // attributes is still counted.
        const char* p = t->cur_line->text;
        while (uint8_t(p[0]) == STORED_ESCAPE && p[1] != 0) p += 2;
        if (page_break_stored(p)) {
            ++page;
            continue;
        }
        if (!is_chapter_heading(t)) continue;
        // The heading, then the page number in the three columns that end
        // two columns before the right margin.
        char* c = work_line.chars;
        line_get(t, c, work_line.attrs);
        int rm = t->right_margin, lm = t->left_margin;
        int len = std::min<int>(int(std::strlen(c)), std::max(rm - 3, 0));
        // An index into c, which is inserted at column lm: with rm 70 and lm 5 it is 61, so the
        // digits take columns 66 to 68. A longer heading is overwritten from there and cut after
        // the number.
        int at = std::max(rm - 4 - lm, 0);
        for (int j = len; j < at; ++j) c[j] = ' ';
        char number[16];
        int n = std::snprintf(number, sizeof number, "%3d", page);
        // Keeps the closing NUL at index 255 or below.
        n = std::min(n, 255 - at);
        std::memcpy(c + at, number, size_t(n));
        c[at + n] = 0;
        line_insert(dest, lm, c, plain);
        // Steps past the inserted line so that the next heading goes after it, in text order.
        text_next(dest);
        ++count;
    }
    text_goto(t, line);
    t->row = row;
    text_move(dest, -count);
}
