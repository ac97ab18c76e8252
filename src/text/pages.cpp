// Soft page delimiters, pagination and the page commands.
#include "text/pages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "text/lines_ops.h"
#include "text/text_store.h"

PageSettings page_settings;

namespace {

constexpr char FORM_FEED = 0x0C;

// Page command letters (CP866 Ш, ш, Н, В beside the Latin ones).
constexpr uint8_t CMD_SPACING_RU = 0x98, CMD_SPACING_ONCE_RU = 0xE8,
                  CMD_PAGE_NO_RU = 0x8D, CMD_HEIGHT_RU = 0x82;

bool number_line(const char* s) {
    size_t n = std::strlen(s);
    return n >= 3 && s[0] == '-' && s[1] == ' ' && s[n - 2] == ' ' && s[n - 1] == '-';
}

// A header line is recognised by its first four bytes, compared with the
// header as it is stored: its leading spaces became indent and its trailing
// spaces were dropped, so a shorter header must match the line whole.
bool header_line(const char* line, const char* header) {
    while (*header == ' ') ++header;
    size_t n = std::strlen(header);
    while (n > 0 && header[n - 1] == ' ') --n;
    if (n >= 4) return std::strncmp(line, header, 4) == 0;
    return std::strlen(line) == n && std::strncmp(line, header, n) == 0;
}

}  // namespace

int page_break_stored(const char* s) {
    return s[0] == FORM_FEED || (s[0] != 0 && s[1] == FORM_FEED);
}

int page_mark_skip(TextBuffer* t, int also_second, const char* header) {
    if (!t->cur_line) return 0;
    const char* s = t->cur_line->text;
    if (!(s[0] == FORM_FEED || (also_second && s[0] != 0 && s[1] == FORM_FEED))) return 0;
    lines_cut(t, 1, nullptr);
    // The number line comes only right after a break line, and the header
    // line only after a number line.
    if (t->cur_line && number_line(t->cur_line->text)) {
        lines_cut(t, 1, nullptr);
        if (header[0] != 0 && t->cur_line && header_line(t->cur_line->text, header))
            lines_cut(t, 1, nullptr);
    }
    return 1;
}

int page_delimiter_line(const TextBuffer* t, const char* header) {
    const LineNode* n = t->cur_line;
    if (!n) return 0;
    if (page_break_stored(n->text)) return 1;
    const LineNode* p = n->prev;
    if (!p) return 0;
    if (number_line(n->text)) return page_break_stored(p->text);
    if (header[0] != 0 && header_line(n->text, header) && number_line(p->text))
        return p->prev && page_break_stored(p->prev->text);
    return 0;
}

int32_t page_delimiter_pass(TextBuffer* t, const char* header) {
    if (!t->cur_line || !number_line(t->cur_line->text)) return 0;
    text_next(t);
    if (header[0] == 0 || !t->cur_line || !header_line(t->cur_line->text, header)) return 1;
    text_next(t);
    return 2;
}

void text_paginate(TextBuffer* t, const char* header) {
    int32_t line = t->line_no;
    int16_t row = t->row;
    int mid = (t->left_margin + t->right_margin) / 2;
    int header_len = int(std::strlen(header));
    int header_col = std::max(0, mid - header_len / 2);
    int number_col = std::max(0, mid - 3);
    double step = t->line_spacing * 0.1;
    double remembered = step;
    if (t->page_height < 16) t->page_height = 60;
    t->block_mode = 0;
    if (t->print_width_mm < 33) t->print_width_mm = 0;
    int height = t->page_height;
    double used = 0.0;
    int page = t->first_page;
    bool page_fresh = false;   // the current line already starts a new page
    text_move_top(t);
    while (t->cur_line) {
        bool hard = false;
        if (page_break_stored(t->cur_line->text)) {
            hard = t->cur_line->text[0] != FORM_FEED;
            if (hard) used = height;
            page_mark_skip(t, 1, header);
            page_fresh = false;
        }
        if (t->cur_line) {
            used += step;
            const unsigned char* s = reinterpret_cast<const unsigned char*>(t->cur_line->text);
            if (s[0] == STORED_ESCAPE && s[1] != 0 && !(s[1] >= '0' && s[1] <= '9') && s[1] != '_') {
                const char* arg = t->cur_line->text + 2;
                uint8_t c = s[1];
                if (c == '+') {
                    used += 0.5 - step;
                } else if (c == '-' || c == '=') {
                    // The next line of the text proper: an old soft
                    // delimiter there is about to go.
                    const LineNode* next = t->cur_line->next;
                    if (next && next->text[0] == FORM_FEED) {
                        next = next->next;
                        if (next && number_line(next->text)) {
                            next = next->next;
                            if (next && header[0] != 0 && header_line(next->text, header))
                                next = next->next;
                        }
                    }
                    const unsigned char* n =
                        next ? reinterpret_cast<const unsigned char*>(next->text) : nullptr;
                    if (n && n[0] == STORED_ESCAPE && n[1] != '+') used += 0.5 - step;
                } else if (c == 'I' || c == CMD_SPACING_RU || c == 'i' || c == CMD_SPACING_ONCE_RU) {
                    used -= step;
                    double x = std::strtod(arg, nullptr);
                    // "nan" or a huge number is no spacing either.
                    int tenths = (x * 10 > -1000.0 && x * 10 < 1000.0) ? int(x * 10) : 0;
                    if (tenths >= 1 && tenths <= 60) {
                        step = x;
                        if (c == 'I' || c == CMD_SPACING_RU) remembered = x;
                    } else {
                        step = remembered;
                    }
                } else if (c == 'F' || c == CMD_PAGE_NO_RU) {
                    used -= step;
                    page = int(std::strtol(arg, nullptr, 10));
                } else if (c == 'H' || c == CMD_HEIGHT_RU) {
                    used -= step;
                    height = uint8_t(std::strtol(arg, nullptr, 10));
                } else {
                    used -= step;   // other commands take no room
                }
            }
        }
        // A line that starts a page is passed even when it fills it alone,
        // so that a tiny page height cannot stop the walk.  A hard break
        // always makes its page, also when a command after it raises the
        // page height.
        if (hard || (used >= height && !page_fresh)) {
            used = 0.0;
            ++page;
            line_insert_stored(t, 0, hard ? ".\f" : "\f");
            text_next(t);
            if (page > 1) {
                char number[32];
                std::snprintf(number, sizeof number, "- %d -", page);
                line_insert_stored(t, number_col, number);
                text_next(t);
                if (header_len > 0) {
                    line_insert_stored(t, header_col, header);
                    text_next(t);
                }
            }
            page_fresh = true;   // the current line is counted again on the new page
        } else {
            text_next(t);
            page_fresh = false;
        }
    }
    text_goto(t, line);
    t->row = row;
}

int32_t page_marks_remove(TextBuffer* t, const char* header) {
    int16_t row = t->row;
    int32_t moved = 0;
    // The delimiters go from under a marked block as they do when the text
    // is paginated again: the block would point past its lines.
    t->block_mode = 0;
    while (t->cur_line) {
        if (!page_mark_skip(t, 1, header)) {
            text_next(t);
            ++moved;
        }
    }
    text_move(t, -moved);
    t->row = row;
    return moved;
}
