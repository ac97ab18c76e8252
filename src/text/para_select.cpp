// Finding paragraphs: selecting the paragraph at the cursor and formatting
// it, or every paragraph below the cursor.
#include <algorithm>
#include <cstring>

#include "text/chars.h"
#include "text/pages.h"
#include "text/para.h"
#include "text/para_internal.h"
#include "text/text_store.h"

int line_nonblank(TextBuffer* t) {
    return t->cur_line != nullptr && t->cur_line->text[0] != 0;
}

void paragraph_select(TextBuffer* t) {
    // A page delimiter is no paragraph: filled in with the words after it,
    // a break line would take them along when pagination removes it, and a
    // page number or header would stay among them.
    if (!line_nonblank(t) || page_delimiter_line(t, page_settings.header)) {
        t->block_mode = 0;
        return;
    }
    // The paragraph is the first line and the non-empty lines below it with
    // the second line's indent; a line starting with '.' ends it.  Soft page
    // delimiters inside it are dropped whole, with the page header line, so
    // that no part of one is filled in among the words.
    text_next(t);
    if (page_mark_skip(t, 0, page_settings.header)) para_changes_note();
    int32_t n = 1;
    int k = line_indent(t);
    while (line_nonblank(t) && line_indent(t) == k && t->cur_line->text[0] != '.') {
        text_next(t);
        if (page_mark_skip(t, 0, page_settings.header)) para_changes_note();
        ++n;
    }
    text_prev(t);
    t->block_mode = 1;
    t->block_offset = n - 1;
    text_move(t, -(n - 1));
    t->block_offset = -(n - 1);
}

int para_start(const char* s, int allow_digit) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    while (p[0] == STORED_ESCAPE && (char_is_digit(p[1]) || p[1] == '_')) p += 2;
    int c = p[0];
    if (char_is_letter(c) || c == '"' || c == '(' || c == '[' || c == '{') return 1;
    if (allow_digit && (char_is_digit(c) || c == '-')) return 1;
    return 0;
}

int32_t para_format_here(TextBuffer* t, int keep_cursor) {
    bool selected_here = false;
    if (t->block_mode == 0) {
        paragraph_select(t);
        selected_here = true;
    }
    if (t->block_mode != 1) return 0;
    if (t->block_offset > 0) {
        int32_t k = t->block_offset;
        text_move(t, -k);
        t->block_offset = -k;
    }
    int first, other;
    if (selected_here) {
        // The paragraph keeps its own indents.
        first = line_indent(t);
        other = 0;
        if (text_next(t)) {
            other = line_indent(t);
            text_prev(t);
        }
    } else {
        first = t->left_margin + t->first_indent;   // a hanging indent stops at column 0
        other = t->left_margin;
    }
    first = std::max(first, 0);
    int32_t line = t->line_no;
    int16_t row = t->row, column = t->column;
    int32_t lines = para_format(t, int16_t(first), int16_t(other));
    if (keep_cursor) {
        text_goto(t, line);
        t->row = row;
        t->column = column;
    }
    return lines;
}

namespace {

bool page_break_chars(const char* c) {
    return c[0] == 0x0C || (c[0] != 0 && c[1] == 0x0C);
}

// The characters of the current line: its stored text itself when it holds
// no escapes, else the line decoded into the work line.  Empty past the end.
const char* line_chars(TextBuffer* t) {
    if (!t->cur_line) return "";
    const char* s = t->cur_line->text;
    if (!std::strchr(s, char(STORED_ESCAPE))) return s;
    line_get(t, work_line.chars, work_line.attrs);
    return work_line.chars;
}

// Walks down from the cursor, formatting each paragraph it meets.
void paragraphs_format(TextBuffer* t) {
    ParaRunHeld held(t);
    while (text_has_line(t)) {
        const char* c = line_chars(t);
        if (page_break_chars(c)) {
            // The page number and header lines of a delimiter are no
            // paragraph either.
            text_next(t);
            page_delimiter_pass(t, page_settings.header);
            continue;
        }
        size_t len = std::strlen(c);
        if (para_start(c, 1) && c[len - 1] != ':') {
            // A paragraph starts here when the next line continues it.
            text_next(t);
            const char* n = line_chars(t);
            if (n[0] == 0 || para_start(n, 0)) {
                text_prev(t);
                // Nothing is formatted on a line of a page delimiter: the
                // walk goes on after it.
                if (para_format_here(t, 0) == 0) text_next(t);
            }
            continue;
        }
        text_next(t);
    }
}

}  // namespace

int para_format_below(TextBuffer* t) {
    // The lines above the cursor stay as they are: the cursor comes back to
    // the line after the one above it.
    TextPlace place = text_place(t);
    int16_t row = t->row;
    t->block_mode = 0;
    para_changes_clear();
    try {
        paragraphs_format(t);
    } catch (...) {
        text_return(t, place);
        t->row = row;
        throw;
    }
    text_return(t, place);
    t->row = row;
    return para_changes_seen() ? 1 : 0;
}
