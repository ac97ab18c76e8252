// Refilling a marked line block into lines between two columns and the
// right margin: the word reader that consumes the source lines, the break
// search with the hyphenation test, and justification.
#include "text/para.h"
#include "text/wide_chars.h"
#include "text/para_internal.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include "base/print_units.h"
#include "base/errors.h"
#include "text/chars.h"
#include "text/lines_ops.h"
#include "text/text_store.h"

namespace {

// The line image is wider than a text line: a word is read whole into it
// before the break is searched, and a long word may be carried over.  A word
// that would pass WORD_STOP is split there (only words re-joined over many
// lines get so long).
constexpr int IMAGE_SIZE = 1024;
constexpr int WORD_STOP = 600;
constexpr int IMAGE_PAD = 3;

// The state of one formatting run (one run at a time).
struct FormatRun {
    TextBuffer* t;
    int offset;              // read offset in the current source line's stored text
    uint8_t font, underline; // attribute state of the source characters
    int32_t word_width;      // dots of the word just read
    int start, w;            // first column and write column of the line being built
    int32_t pos, limit;      // dots from column 0, and where the line is full
    int rm;
    int gaps;
    bool first;
    bool justify, hyphenate;
    int32_t lines;
    int16_t space0;          // font_default_width(0)
    // The line image, with room for three blank columns before column 0
    // that the hyphenation test may look at.
    char chars_room[IMAGE_PAD + IMAGE_SIZE + 2];
    uint8_t attrs_room[IMAGE_PAD + IMAGE_SIZE + 2];
    char* chars = chars_room + IMAGE_PAD;
    uint8_t* attrs = attrs_room + IMAGE_PAD;
    char carry_chars[IMAGE_SIZE];
    uint8_t carry_attrs[IMAGE_SIZE];
    int carry_len;
    int32_t carry_width;
    int16_t gap[IMAGE_SIZE + 1];
    int16_t extra[IMAGE_SIZE + 1];
    char just_chars[IMAGE_SIZE + 2];
    uint8_t just_attrs[IMAGE_SIZE + 2];
    // What an error in the middle of the run would leave unstored: the end
    // of the line being stored (-1 when none is), and whether the carry is
    // still waiting for the next line (joined: it goes on the word that the
    // break cut, without a space).
    int out_end;
    bool carry_pending, carry_joined;
    char saved_chars[2 * IMAGE_SIZE + 2];
    uint8_t saved_attrs[2 * IMAGE_SIZE + 2];
};
FormatRun run;

// What the runs since para_changes_clear changed: every source line read
// and every line stored go into a fingerprint of their own (indent and
// stored form, line by line); a run whose two fingerprints differ changed
// the text.
struct FormatChanges {
    uint64_t read, stored;
    bool changed;
};
FormatChanges changes;

inline uint64_t line_mix(uint64_t h, const LineNode* n, size_t length) {
    h ^= std::hash<std::string_view>{}(std::string_view(n->text, length)) + n->indent;
    return h * 1099511628211ull;
}

// Printed widths of all characters, by font, measured once a run; a font's
// table is valid while its stamp is the current run's.  Widths cannot change
// during a run.
struct WidthCache {
    uint32_t stamp[8];
    int16_t width[8][256];
};
WidthCache widths;
uint32_t width_run = 0;
bool width_run_held = false;   // a run over many paragraphs keeps one stamp

const int16_t* font_widths(int f) {
    if (widths.stamp[f] != width_run) {
        for (int c = 0; c < 256; ++c) widths.width[f][c] = char_print_width(uint8_t(c), uint8_t(f));
        widths.stamp[f] = width_run;
    }
    return widths.width[f];
}

inline int32_t width_of(uint8_t ch, uint8_t attr) {
    return font_widths(attr & ATTR_FONT_MASK)[ch];
}

bool source_in_block(const TextBuffer* t) {
    return t->block_mode != 0 && t->block_offset <= 0 && t->cur_line != nullptr;
}

// Consumed source lines are deleted in batches: each is passed where it is
// until a batch is full or the run ends, so that the heap is not searched
// from the start of an arena again after every line.  The text ends the run
// as if each had been deleted at once.
constexpr size_t CONSUMED_BATCH = 32;
std::vector<LineNode*> consumed;   // passed and not yet deleted, in text order
bool consumed_held = false;        // a run over many paragraphs keeps them longer

// Deletes the consumed lines, all above the cursor, and comes back to it.
void consumed_flush(TextBuffer* t) {
    if (consumed.empty()) return;
    LineNode* resume = t->cur_line;
    size_t k = consumed.size();
    while (k > 0 && text_prev(t)) {
        if (t->cur_line == consumed[k - 1]) {
            lines_cut(t, 1, nullptr);   // the cursor is on the line after it
            --k;
        }
    }
    while (t->cur_line != resume && text_next(t)) {
    }
    consumed.clear();
}

// The source line has been read to its end; reading goes on at the next one.
void source_line_consumed(TextBuffer* t) {
    const char* s = t->cur_line->text;
    changes.read = line_mix(changes.read, t->cur_line, size_t(run.offset) + std::strlen(s + run.offset));
    consumed.push_back(t->cur_line);
    text_next(t);
    run.offset = 0;
    run.font = 0;
    run.underline = 0;
    if (consumed.size() >= CONSUMED_BATCH) consumed_flush(t);
}

// The number the current line has once the consumed lines are gone.
int32_t line_number_now(const TextBuffer* t) {
    return t->line_no - int32_t(consumed.size());
}

// Appends one character of the word being read; false when the line image
// has no room for it (the word is split there).
bool word_append(int at, uint8_t ch) {
    if (at >= WORD_STOP) return false;
    uint8_t a = uint8_t(run.font | (run.underline ? ATTR_UNDERLINE : 0));
    run.chars[at] = char(ch);
    run.attrs[at] = a;
    run.word_width += width_of(ch, a);
    return true;
}

// Reads the next word of the block into the line image at column w; returns
// its length (0: the block or an empty line has ended the run).
int word_read(int w) {
    TextBuffer* t = run.t;
    int len = 0;
    run.word_width = 0;
    while (source_in_block(t) && t->cur_line->text[run.offset] == ' ') {
        ++run.offset;
        if (t->cur_line->text[run.offset] == 0) source_line_consumed(t);
    }
    while (source_in_block(t)) {
        const unsigned char* s = reinterpret_cast<const unsigned char*>(t->cur_line->text);
        uint8_t b = s[run.offset];
        if (b == 0) {
            bool empty_line = run.offset == 0;
            source_line_consumed(t);
            // A line holding nothing but attribute escapes is no empty line:
            // the word goes on with the next one.
            if (len > 0 || empty_line) return len;
            continue;
        }
        if (b == ' ') {
            if (len > 0) return len;
            ++run.offset;
            continue;
        }
        if (b == '-' && s[run.offset + 1] == 0 && run.offset >= 2 && len > 0 &&
            char_is_cyrillic(uint8_t(run.chars[w + len - 1])) && t->block_offset < 0) {
            // A hyphen left at the line end by an earlier formatting: the
            // word goes on at the start of the next line.
            source_line_consumed(t);
            continue;
        }
        if (b == STORED_ESCAPE) {
            uint8_t c = s[run.offset + 1];
            if (c == 0) {
                // A no-break space ending the line, as the line decoder reads it.
                if (!word_append(w + len, STORED_ESCAPE)) return len;
                ++len;
                ++run.offset;
            } else if (c == '.') {
                run.underline = 0;
                run.offset += 2;
            } else if (c == '_') {
                run.underline = 1;
                run.offset += 2;
            } else if (c == STORED_ESCAPE) {
                if (!word_append(w + len, STORED_ESCAPE)) return len;
                ++len;
                run.offset += 2;
            } else if (char_is_digit(c)) {
                run.font = uint8_t((c - '0') & ATTR_FONT_MASK);
                run.offset += 2;
            } else if (stored_wide_slot(c) && s[run.offset + 2]) {
                // A character CP866 lacks: its class byte, its slot kept.
                if (!word_append(w + len, s[run.offset + 2])) return len;
                run.attrs[w + len] = uint8_t(run.attrs[w + len] | (c << ATTR_WIDE_SHIFT));
                ++len;
                run.offset += 3;
            } else {
                if (!word_append(w + len, STORED_ESCAPE)) return len;
                ++len;
                run.offset += 1;            // c is read again
            }
            continue;
        }
        // A run of ordinary characters, all in the same attribute.
        uint8_t a = uint8_t(run.font | (run.underline ? ATTR_UNDERLINE : 0));
        int at = w + len;
        int off = run.offset;
        int32_t width = 0;
        const int16_t* table = font_widths(a & ATTR_FONT_MASK);
        do {
            if (at >= WORD_STOP) {
                run.offset = off;
                run.word_width += width;
                return at - w;
            }
            run.chars[at] = char(b);
            run.attrs[at] = a;
            width += table[b];
            ++at;
            b = s[++off];
        } while (b != 0 && b != ' ' && b != '-' && b != STORED_ESCAPE);
        run.offset = off;
        run.word_width += width;
        len = at - w;
    }
    return len;
}

// Columns just before a line's start read as no letter for the hyphenation
// test.
void line_begin(int start) {
    for (int j = start - IMAGE_PAD; j < start; ++j) {
        run.chars[j] = ' ';
        run.attrs[j] = 0;
    }
    run.start = start;
    run.w = start;
    run.pos = int32_t(run.space0) * start;
    run.gaps = 0;
}

void gap_add() {
    uint8_t a = run.attrs[run.w - 1];
    run.chars[run.w] = ' ';
    run.attrs[run.w] = a;
    run.pos += width_of(' ', a);
    run.gap[run.gaps++] = int16_t(run.w);
    ++run.w;
}

// Widens the gaps of the line [start, e) so that it ends at the right
// margin; returns the new end.
int line_justify(int e) {
    int n = run.rm - e;
    int gaps = run.gaps;
    run.gap[gaps] = int16_t(e);
    for (int j = 0; j < gaps; ++j) run.extra[j] = 0;
    int skip = (run.first && gaps >= 2) ? 1 : 0;   // the paragraph's first gap stays
    // Gaps after punctuation are widened first.
    for (int j = skip; j < gaps && n > 0; ++j) {
        if (std::strchr("!%,.:;?", run.chars[run.gap[j] - 1]) && run.chars[run.gap[j] - 1] != 0) {
            ++run.extra[j];
            --n;
        }
    }
    // Then round by round, from alternating sides line by line.
    bool left_to_right = (line_number_now(run.t) & 1) != 0;
    for (int k = 0; n > 0 && k < 80; ++k) {
        for (int m = skip; m < gaps && n > 0; ++m) {
            int j = left_to_right ? m : gaps - 1 - (m - skip);
            if (run.extra[j] <= k) {
                ++run.extra[j];
                --n;
            }
        }
    }
    int o = 0;
    for (int c = run.start; c < run.gap[0]; ++c, ++o) {
        run.just_chars[o] = run.chars[c];
        run.just_attrs[o] = run.attrs[c];
    }
    for (int j = 0; j < gaps; ++j) {
        uint8_t a = run.attrs[run.gap[j]];
        for (int x = 0; x < run.extra[j]; ++x, ++o) {
            run.just_chars[o] = ' ';
            run.just_attrs[o] = a;
        }
        for (int c = run.gap[j]; c < run.gap[j + 1]; ++c, ++o) {
            run.just_chars[o] = run.chars[c];
            run.just_attrs[o] = run.attrs[c];
        }
    }
    std::memcpy(run.chars + run.start, run.just_chars, size_t(o));
    std::memcpy(run.attrs + run.start, run.just_attrs, size_t(o));
    return run.start + o;
}

// Stores the line [start, e) of the image in front of the unread lines.
void line_output(int e) {
    run.out_end = e;
    run.chars[e] = 0;
    // A line of plain characters is its own stored form.
    bool plain = true;
    for (int j = run.start; j < e && plain; ++j)
        plain = run.attrs[j] == 0 && uint8_t(run.chars[j]) != STORED_ESCAPE;
    if (plain)
        line_insert_stored_n(run.t, run.start, run.chars + run.start, size_t(e - run.start));
    else
        line_insert(run.t, run.start, run.chars + run.start, run.attrs + run.start);
    changes.stored = line_mix(changes.stored, run.t->cur_line, std::strlen(run.t->cur_line->text));
    text_next(run.t);
    run.out_end = -1;
    ++run.lines;
    run.first = false;
}

// The line has just grown by a word (or a carried part of one): keep it
// open when it still fits, else break it and start the next line with what
// does not fit, as often as needed.
void line_settle(int other) {
    for (;;) {
        if (run.w <= run.start) return;
        if (run.pos < run.limit && run.w < LINE_MAX_CHARS) {
            gap_add();
            return;
        }
        if (run.w == run.rm) {          // exactly full by columns
            line_output(run.w);
            line_begin(other);
            return;
        }
        // Search the break back from the end of the line.
        int w = run.w, start = run.start;
        run.chars[w] = 0;
        run.chars[w + 1] = 0;
        run.attrs[w] = run.attrs[w + 1] = 0;
        int i = w - 1;
        int32_t s = 0;
        while (i > start &&
               (i >= LINE_MAX_CHARS || (run.pos - s > run.limit && run.chars[i] != ' '))) {
            s += width_of(uint8_t(run.chars[i]), run.attrs[i]);
            --i;
        }
        bool found = false;
        while (i > start) {
            s += width_of(uint8_t(run.chars[i]), run.attrs[i]);
            if (run.chars[i] == ' ' ||
                (run.hyphenate && hyphen_break_allowed(run.chars, run.attrs, i))) {
                found = true;
                break;
            }
            --i;
        }
        if (!found) {
            // No break point: one word from the line's start.  Begun too
            // far right to leave two letters before a cut, or fitting whole
            // on the next line, it moves there whole (this line stays
            // empty); otherwise it is cut where the line is full.
            i = w > run.rm ? run.rm - 1 : w - 1;
            if (start > other && (i - start < 2 || w - start <= run.rm - other)) {
                int len = w - start;
                std::memmove(run.carry_chars, run.chars + start, size_t(len));
                std::memmove(run.carry_attrs, run.attrs + start, size_t(len));
                int32_t width = 0;
                for (int j = start; j < w; ++j) width += width_of(uint8_t(run.chars[j]), run.attrs[j]);
                run.carry_len = len;
                run.carry_pending = true;
                run.carry_joined = true;
                run.start = 0;             // an empty line, no blanks
                line_output(0);
                line_begin(other);
                std::memcpy(run.chars + other, run.carry_chars, size_t(len));
                std::memcpy(run.attrs + other, run.carry_attrs, size_t(len));
                run.w = other + len;
                run.pos += width;
                run.carry_pending = false;
                continue;
            }
            if (i <= start) i = start + 1;
            if (i >= w) {                // a single character that is too wide
                line_output(w);
                line_begin(other);
                return;
            }
        }
        int e;
        if (found && run.chars[i] == ' ') {
            run.carry_len = w - i - 1;
            check_or_report(run.carry_len >= 0, "TX", __LINE__);
            std::memcpy(run.carry_chars, run.chars + i + 1, size_t(run.carry_len));
            std::memcpy(run.carry_attrs, run.attrs + i + 1, size_t(run.carry_len));
            run.carry_width = s - font_default_width(run.attrs[i] & ATTR_FONT_MASK);
            e = i;
        } else {
            run.carry_len = w - i;
            check_or_report(run.carry_len > 0, "TX", __LINE__);
            std::memcpy(run.carry_chars, run.chars + i, size_t(run.carry_len));
            std::memcpy(run.carry_attrs, run.attrs + i, size_t(run.carry_len));
            if (found) {
                run.carry_width = s;
            } else {
                run.carry_width = 0;
                for (int j = i; j < w; ++j)
                    run.carry_width += width_of(uint8_t(run.chars[j]), run.attrs[j]);
            }
            run.chars[i] = '-';
            e = i + 1;
        }
        run.carry_pending = true;
        run.carry_joined = !(found && run.chars[i] == ' ');
        while (run.gaps > 0 && run.gap[run.gaps - 1] >= i) --run.gaps;
        if (run.justify && e < run.rm && run.gaps > 0) e = line_justify(e);
        line_output(e);
        // The next line starts with the carried characters.
        line_begin(other);
        std::memcpy(run.chars + other, run.carry_chars, size_t(run.carry_len));
        std::memcpy(run.attrs + other, run.carry_attrs, size_t(run.carry_len));
        run.w = other + run.carry_len;
        run.pos += run.carry_width;
        run.carry_pending = false;
    }
}

// After an error inside the run: the words read but not yet stored go back
// into the text in front of the unread ones, and the source line being read
// keeps only its unread rest, so that no word is lost or doubled.  As much
// as memory allows; the lines are not formatted any further.
void run_recover(TextBuffer* t) {
    int n = 0;
    int end = run.out_end >= 0 ? run.out_end : run.w;
    if (run.carry_pending && run.carry_joined && end > run.start && run.chars[end - 1] == '-')
        --end;                               // the hyphen written at the break
    for (int j = run.start; j < end; ++j, ++n) {
        run.saved_chars[n] = run.chars[j];
        run.saved_attrs[n] = run.attrs[j];
    }
    if (run.carry_pending) {
        if (!run.carry_joined && n > 0) {
            run.saved_chars[n] = ' ';
            run.saved_attrs[n++] = 0;
        }
        for (int j = 0; j < run.carry_len; ++j, ++n) {
            run.saved_chars[n] = run.carry_chars[j];
            run.saved_attrs[n] = run.carry_attrs[j];
        }
    }
    run.out_end = -1;
    run.carry_pending = false;
    ErrorFrame frame;
    try {
        if (run.offset > 0 && t->cur_line) {
            // The unread rest of the source line, in the attributes reached.
            char rest[ENCODE_BUFFER_SIZE + 8];
            int k = 0;
            if (run.font) { rest[k++] = char(STORED_ESCAPE); rest[k++] = char('0' + run.font); }
            if (run.underline) { rest[k++] = char(STORED_ESCAPE); rest[k++] = '_'; }
            const char* from = t->cur_line->text + run.offset;
            while (*from == ' ') ++from;
            if (*from == 0) {
                lines_cut(t, 1, nullptr);   // read to its end
            } else {
                size_t len = std::min(std::strlen(from), sizeof rest - size_t(k) - 1);
                std::memcpy(rest + k, from, len);
                rest[k + int(len)] = 0;
                line_replace_stored(t, line_indent(t), rest);
            }
        }
        int width = std::max(1, LINE_MAX_CHARS - run.start);
        for (int at = 0; at < n; at += width) {
            int m = std::min(width, n - at);
            char c = run.saved_chars[at + m];
            run.saved_chars[at + m] = 0;
            line_insert(t, run.start, run.saved_chars + at, run.saved_attrs + at);
            run.saved_chars[at + m] = c;
            text_next(t);
        }
    } catch (const ErrorRaised&) {
        // No room even for that: what is not back stays lost.
    }
}

}  // namespace

void para_changes_clear() { changes.changed = false; }
bool para_changes_seen() { return changes.changed; }
void para_changes_note() { changes.changed = true; }

void para_run_hold(TextBuffer* t, bool hold) {
    if (hold) ++width_run;
    width_run_held = hold;
    if (!hold) consumed_flush(t);
    consumed_held = hold;
}

int32_t para_format(TextBuffer* t, int16_t first, int16_t other) {
    check_or_report(t->block_mode == 1, "TX", __LINE__);
    if (!width_run_held) ++width_run;
    run.t = t;
    run.offset = 0;
    run.font = 0;
    run.underline = 0;
    if (t->block_offset > 0) {           // the cursor goes to the block's first line
        int32_t k = t->block_offset;
        text_move(t, -k);
        t->block_offset = -k;
    }
    run.rm = std::clamp<int>(t->right_margin, 2, LINE_MAX_CHARS);
    run.space0 = font_default_width(0);
    run.limit = t->print_width_mm != 0 ? mm_to_dots(t->print_width_mm)
                                       : int32_t(run.space0) * run.rm;
    run.justify = (t->flags & TEXT_JUSTIFY) != 0;
    run.hyphenate = (t->flags & TEXT_HYPHENATE) != 0;
    run.first = true;
    run.lines = 0;
    run.out_end = -1;
    run.carry_pending = false;
    int a = std::clamp<int>(first, 0, 255);
    int b = std::clamp<int>(other, 0, 255);
    line_begin(a);
    if (!consumed_held) consumed.clear();
    changes.read = changes.stored = 1469598103934665603ull;
    try {
        for (;;) {
            int len = word_read(run.w);
            if (len == 0) break;
            run.w += len;
            run.pos += run.word_width;
            line_settle(b);
        }
        if (run.w > run.start) line_output(run.w);
    } catch (...) {
        changes.changed = true;
        consumed_flush(t);   // the lines read so far are gone, as always
        run_recover(t);      // but not their words
        t->block_mode = 0;
        throw;
    }
    if (changes.read != changes.stored) changes.changed = true;
    if (!consumed_held) consumed_flush(t);
    t->block_mode = 0;
    return run.lines;
}
