// The text scanner: characters and tokens from the cursor on.
#include "text/scanner.h"

#include <cstring>

#include "text/blocks.h"
#include "base/errors.h"
#include "text/chars.h"
#include "text/text_store.h"

static uint8_t scan_current = 0;      // the last character read (10: a line end)
static uint8_t scan_lookahead = 0;    // the byte after it
static uint8_t scan_in_block = 0;     // stop at the end of the marked block
static uint8_t scan_join_hyphen = 0;  // a word ending a line with '-' goes on

void scan_options(int in_block, int join_hyphen) {
    scan_in_block = in_block ? 1 : 0;
    scan_join_hyphen = join_hyphen ? 1 : 0;
}

// The stored-form offset of the text's column on the current line, kept
// inside the stored text.
static int scan_offset(TextBuffer* t) {
    const char* s = t->cur_line->text;
    int off = t->column - t->cur_line->indent;
    int len = (int)std::strlen(s);
    if (off < 0) off = 0;
    if (off > len) off = len;
    return off;
}

// The line after the current one may still be scanned.
static int scan_next_line_open(TextBuffer* t) {
    if (!t->cur_line || !t->cur_line->next) return 0;
    if (!scan_in_block) return 1;
    return t->block_mode != 0 && t->block_offset + 1 <= 0;
}

uint8_t scan_char(TextBuffer* t) {
    if (!text_has_line(t)) {
        scan_current = 0;
        scan_lookahead = 0;
        return 0;
    }
    const char* s = t->cur_line->text;
    int off = scan_offset(t);
    // A column past the stored text means a damaged text.
    check_or_report(t->column - t->cur_line->indent <= (int)std::strlen(s), "TX", 603);
    scan_current = (uint8_t)s[off];
    t->column = (int16_t)(t->cur_line->indent + off + 1);
    if (scan_current == 0) {
        scan_current = 10;
        text_next(t);
        if (text_has_line(t) && (!scan_in_block || (t->block_mode != 0 && t->block_offset <= 0))) {
            t->column = t->cur_line->indent;
        } else {
            t->column = 0;
            scan_current = 0;
        }
    }
    scan_lookahead = 0;
    if (scan_current != 0 && text_has_line(t))
        scan_lookahead = (uint8_t)t->cur_line->text[scan_offset(t)];
    return scan_current;
}

static bool is_exponent_letter(uint8_t c) {
    return c == 'E' || c == 'e' || c == 0x85 || c == 0xA5;
}

void scan_token(TextBuffer* t, char* out) {
    enum { TOKEN_MAX = 255 };
    out[0] = 0;
    // A block not yet walked from its first line is normalised first.
    if (t->block_mode != 0 && t->block_offset > 0) block_normalize(t);
    if (!text_has_line(t)) return;
    {
        int indent = t->cur_line->indent;
        int len = (int)std::strlen(t->cur_line->text);
        if (t->column < indent) t->column = (int16_t)indent;
        if (t->column > indent + len) t->column = (int16_t)(indent + len);
    }
    uint8_t c;
    do c = scan_char(t); while (c == ' ');
    if (c == 0) return;
    int n = 0;
    auto put = [&](uint8_t ch) { if (n < TOKEN_MAX) out[n++] = (char)ch; };
    if (c == 0xFF) {
        put(c);
        uint8_t d = scan_char(t);
        if (d) put(d);
    } else if (char_is_letter(c)) {
        put(c);
        for (;;) {
            while (char_is_alnum(scan_lookahead)) put(scan_char(t));
            if (!scan_join_hyphen || scan_lookahead != '-') break;
            // '-' must end the stored line, with a line to go on to.
            const char* s = t->cur_line->text;
            int off = scan_offset(t);
            if (s[off] != '-' || s[off + 1] != 0 || !scan_next_line_open(t)) break;
            scan_char(t);   // the '-'
            scan_char(t);   // the line end
            if (scan_current == 0) break;
        }
    } else if (char_is_digit(c)) {
        put(c);
        while (char_is_digit(scan_lookahead)) put(scan_char(t));
        if (scan_lookahead == '.') {
            put(scan_char(t));
            while (char_is_digit(scan_lookahead)) put(scan_char(t));
            // An exponent only after the point: "1e5" is a number and a word.
            if (is_exponent_letter(scan_lookahead)) {
                put(scan_char(t));
                if (scan_lookahead == '+' || scan_lookahead == '-') put(scan_char(t));
                while (char_is_digit(scan_lookahead)) put(scan_char(t));
            }
        }
    } else {
        put(c);
    }
    out[n] = 0;
}
