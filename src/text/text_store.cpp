#include "text/text_store.h"
#include "text/wide_chars.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/errors.h"
#include "text/heap.h"
#include "text/history.h"

LineBuffer work_line;
LineBuffer replace_line;
static char encode_buffer[ENCODE_BUFFER_SIZE];

namespace {

inline unsigned char byte_at(const char* s, size_t i) {
    return static_cast<unsigned char>(s[i]);
}

// The byte after a 0xFF that makes the pair an attribute escape.
inline bool escape_follower(unsigned char c) {
    return c == '_' || c == '.' || (c >= '0' && c <= '9');
}

// The byte after a 0xFF character that forces it to be doubled.
inline bool needs_doubling(unsigned char c) {
    return c == STORED_ESCAPE || escape_follower(c) || stored_wide_slot(c);
}

// A stored line made ready for a node: where its text starts, how long it
// is and the indent it gets.
struct Normalised {
    const char* text;
    size_t length;
    uint8_t indent;
};

// The length of s[0..len) without its trailing spaces and without one
// attribute escape at the very end: it changes nothing that is shown.  The
// line is read as line_decode reads it, so that the second 0xFF of a
// doubled 0xFF character is not taken for an escape.
size_t trimmed_length(const char* s, size_t len) {
    while (len > 0 && s[len - 1] == ' ') --len;
    if (len >= 2 && byte_at(s, len - 2) == STORED_ESCAPE && escape_follower(byte_at(s, len - 1))) {
        size_t i = 0;
        while (i < len - 2) {
            if (byte_at(s, i) == STORED_ESCAPE &&
                (byte_at(s, i + 1) == STORED_ESCAPE || escape_follower(byte_at(s, i + 1))))
                i += 2;
            else if (byte_at(s, i) == STORED_ESCAPE && stored_wide_slot(byte_at(s, i + 1)) && i + 2 < len)
                i += 3;
            else
                i += 1;
        }
        if (i == len - 2) len -= 2;
    }
    return len;
}

// The longest stored text a node holds: what line_encode can produce, so
// that every caller's buffer of ENCODE_BUFFER_SIZE bytes takes any line.
constexpr size_t STORED_MAX = ENCODE_BUFFER_SIZE - 1;

// A stored text longer than a node may hold, spread out and encoded again
// (which drops escapes that change nothing and cuts the line where its
// stored form passes 512 bytes).
char refitted[ENCODE_BUFFER_SIZE];

Normalised line_normalise(int base_indent, const char* s, size_t length) {
    if (!s) s = "", length = 0;
    size_t len = trimmed_length(s, length);
    size_t spaces = 0;
    while (spaces < len && s[spaces] == ' ') ++spaces;
    const char* text = s + spaces;
    size_t text_len = len - spaces;
    size_t blanks_before = spaces;   // blanks right before text that may stay in it
    if (text_len > STORED_MAX) {
        // s may be a node's text or any buffer: copy before decoding.
        std::string copy(text, text_len);
        LineBuffer spread;
        line_decode(copy.c_str(), spread.chars, spread.attrs);
        line_encode(spread.chars, spread.attrs, refitted);
        text = refitted;
        text_len = trimmed_length(refitted, std::strlen(refitted));
        // Blanks that only carried escapes lead the text now: they indent it.
        size_t more = 0;
        while (more < text_len && text[more] == ' ') ++more;
        text += more;
        text_len -= more;
        spaces += more;
        blanks_before = more;
    }
    // The indent holds at most 255; spaces beyond that stay in the text.
    long total = static_cast<long>(base_indent) + static_cast<long>(spaces);
    uint8_t indent;
    if (total < 0) {
        indent = 0;
    } else if (total > 255) {
        indent = 255;
        size_t keep = std::min(static_cast<size_t>(total - 255), std::min(spaces, blanks_before));
        text -= keep;
        text_len += keep;
    } else {
        indent = static_cast<uint8_t>(total);
    }
    return Normalised{text, text_len, indent};
}

LineNode* node_new(size_t length) {
    return static_cast<LineNode*>(mem_alloc(static_cast<uint32_t>(LINE_NODE_HEADER + length + 1)));
}

// Links a filled node in before the cursor and makes it current.
void node_link(TextBuffer* t, LineNode* n) {
    n->prev = t->prev_line;
    n->next = t->cur_line;
    if (t->prev_line) t->prev_line->next = n;
    if (t->cur_line) t->cur_line->prev = n;
    t->cur_line = n;
    t->line_count++;
    if (t->block_offset <= 0) t->block_offset--;
    if (t->history) history_note_insert(t);
}

void node_insert(TextBuffer* t, uint8_t indent, const char* text, size_t length) {
    LineNode* n = node_new(length);
    n->indent = indent;
    std::memcpy(n->text, text, length);
    n->text[length] = '\0';
    node_link(t, n);
}

}  // namespace

// ------------------------------------------------------------------ texts

void text_init(TextBuffer* t) {
    std::memset(t, 0, sizeof *t);
    t->tag = TEXT_TAG;
    t->flags = TEXT_DOC_MODE | TEXT_JUSTIFY | TEXT_HYPHENATE;
    t->page_height = 60;
    t->right_margin = 62;
    t->first_indent = 5;
    t->line_spacing = 15;
    t->first_page = 1;
}

TextBuffer* text_new(const char* first_line) {
    TextBuffer* t = static_cast<TextBuffer*>(mem_alloc(sizeof(TextBuffer)));
    text_init(t);
    if (first_line) {
        try {
            line_insert_stored(t, 0, first_line);
        } catch (...) {
            mem_free(t);
            throw;
        }
    }
    return t;
}

TextBuffer* text_clone(TextBuffer* t) {
    TextBuffer* c = text_new(nullptr);
    int32_t saved = t->line_no;
    text_move_top(t);
    try {
        // Lines are copied as stored, without normalising them again.
        for (LineNode* n = t->cur_line; n; n = n->next) {
            node_insert(c, n->indent, n->text, std::strlen(n->text));
            text_next(c);
        }
    } catch (...) {
        text_goto(t, saved);
        text_free(c);
        throw;
    }
    text_goto(t, saved);
    text_goto(c, saved);
    return c;
}

void text_clear(TextBuffer* t) {
    text_move_top(t);
    LineNode* n = t->cur_line;
    if (n && t->history) {
        LineNode* last = n;
        while (last->next) last = last->next;
        if (history_keep_cut(t, n, last, t->line_count)) n = nullptr;
    }
    while (n) {
        LineNode* next = n->next;
        mem_free(n);
        n = next;
    }
    t->prev_line = nullptr;
    t->cur_line = nullptr;
    t->line_no = 0;
    t->line_count = 0;
    t->row = 0;
    t->column = 0;
}

void text_free(TextBuffer* t) {
    if (!t) return;
    text_clear(t);
    t->tag = 0;
    mem_free(t);
}

// ------------------------------------------------------------------ cursor

bool text_has_line(const TextBuffer* t) { return t->cur_line != nullptr; }
bool text_has_prev(const TextBuffer* t) { return t->prev_line != nullptr; }
int32_t text_line_no(const TextBuffer* t) { return t->line_no; }
int32_t text_line_count(const TextBuffer* t) { return t->line_count; }

int text_next(TextBuffer* t) {
    if (!t->cur_line) return 0;
    t->prev_line = t->cur_line;
    t->cur_line = t->cur_line->next;
    t->line_no++;
    t->block_offset++;
    t->row++;
    return 1;
}

int text_prev(TextBuffer* t) {
    if (!t->prev_line) return 0;
    t->cur_line = t->prev_line;
    t->prev_line = t->prev_line->prev;
    t->line_no--;
    t->block_offset--;
    t->row--;
    return 1;
}

int32_t text_move(TextBuffer* t, int32_t n) {
    int32_t moved = 0;
    while (n > 0 && text_next(t)) { --n; ++moved; }
    while (n < 0 && text_prev(t)) { ++n; --moved; }
    return moved;
}

int32_t text_move_top(TextBuffer* t) {
    int32_t moved = 0;
    while (text_prev(t)) --moved;
    return moved;
}

int32_t text_goto(TextBuffer* t, int32_t n) {
    int32_t moved = 0;
    while (t->line_no < n && text_next(t)) ++moved;
    while (t->line_no > n && text_prev(t)) --moved;
    return moved;
}

TextPlace text_place(const TextBuffer* t) { return TextPlace{t->prev_line, t->line_no}; }

void text_return(TextBuffer* t, TextPlace p) {
    if (!p.above) {
        text_move_top(t);
        return;
    }
    int32_t moved = p.line_no - t->line_no;
    t->prev_line = p.above;
    t->cur_line = p.above->next;
    t->line_no = p.line_no;
    t->block_offset += moved;
    t->row = static_cast<int16_t>(t->row + moved);
}

// ------------------------------------------------------------ the current line

int line_indent(const TextBuffer* t) { return t->cur_line ? t->cur_line->indent : 0; }

void line_set_indent(TextBuffer* t, int n) {
    if (!t->cur_line) return;
    uint8_t indent = static_cast<uint8_t>(n < 0 ? 0 : n > 255 ? 255 : n);
    if (t->history && indent != t->cur_line->indent) history_note_indent(t);
    t->cur_line->indent = indent;
}

int line_visible_length(const TextBuffer* t) {
    if (!t->cur_line) return 0;
    const char* s = t->cur_line->text;
    int count = 0;
    for (size_t i = 0; s[i];) {
        if (byte_at(s, i) == STORED_ESCAPE) {
            unsigned char c = byte_at(s, i + 1);
            if (escape_follower(c)) { i += 2; continue; }
            if (c == STORED_ESCAPE) { i += 2; ++count; continue; }
            // A character CP866 lacks: 0xFF, its slot, its class byte.
            if (stored_wide_slot(c) && s[i + 2]) { i += 3; ++count; continue; }
        }
        ++i;
        ++count;
    }
    check_or_report(count <= 255, "TX", 317);
    return count;
}

int line_get_stored(const TextBuffer* t, char* out) {
    if (!t->cur_line) {
        out[0] = '\0';
        return 0;
    }
    std::strcpy(out, t->cur_line->text);
    return 1;
}

int line_get(const TextBuffer* t, char* chars, uint8_t* attrs) {
    if (!t->cur_line) {
        chars[0] = '\0';
        return 0;
    }
    line_decode(t->cur_line->text, chars, attrs);
    return 1;
}

// The encoding of line_encode; returns how many characters it took, and
// the bytes written (without the NUL) in *length when that is not null.
static size_t encode_into(const char* chars, const uint8_t* attrs, char* out, size_t* length = nullptr) {
    size_t o = 0, i = 0;
    while (chars[i] == ' ') out[o++] = chars[i++];
    uint8_t font = 0, underline = 0;
    bool after_ff = false;   // the last byte written is a 0xFF character
    auto put = [&](unsigned char b) {
        if (after_ff && needs_doubling(b)) out[o++] = static_cast<char>(STORED_ESCAPE);
        after_ff = false;
        out[o++] = static_cast<char>(b);
    };
    while (chars[i] && o < static_cast<size_t>(ENCODE_LIMIT)) {
        uint8_t a = attrs[i];
        if ((a & ATTR_UNDERLINE) != underline) {
            underline = a & ATTR_UNDERLINE;
            put(STORED_ESCAPE);
            put(underline ? '_' : '.');
        }
        if ((a & ATTR_FONT_MASK) != font) {
            font = a & ATTR_FONT_MASK;
            put(STORED_ESCAPE);
            put(static_cast<unsigned char>('0' + font));
        }
        unsigned char c = byte_at(chars, i);
        if (int slot = attr_wide_slot(a)) {
            put(STORED_ESCAPE);
            put(static_cast<unsigned char>(slot));
            out[o++] = static_cast<char>(c);   // the class byte pairs with nothing
            ++i;
            continue;
        }
        put(c);
        after_ff = c == STORED_ESCAPE;
        ++i;
    }
    out[o] = '\0';
    if (length) *length = o;
    return i;
}

char* line_encode(const char* chars, const uint8_t* attrs, char* out) {
    encode_into(chars, attrs, out);
    return out;
}

int line_encode_fits(const char* chars, const uint8_t* attrs) {
    char out[ENCODE_BUFFER_SIZE];
    size_t i = encode_into(chars, attrs, out);
    // Blanks at the end are never stored: losing them loses nothing.
    while (chars[i] == ' ') ++i;
    return chars[i] == 0;
}

void line_decode(const char* stored, char* chars, uint8_t* attrs) {
    uint8_t font = 0, underline = 0;
    size_t o = 0, i = 0;
    while (stored[i] && o < 255) {
        unsigned char c = byte_at(stored, i);
        if (c == STORED_ESCAPE) {
            unsigned char d = byte_at(stored, i + 1);
            if (d == '.' || d == '_' || (d >= '0' && d <= '9')) {
                if (d == '.') underline = 0;
                else if (d == '_') underline = ATTR_UNDERLINE;
                else font = static_cast<uint8_t>((d - '0') & ATTR_FONT_MASK);
                i += 2;
                continue;
            }
            if (stored_wide_slot(d) && stored[i + 2]) {
                chars[o] = stored[i + 2];
                attrs[o] = static_cast<uint8_t>(font | underline | (d << ATTR_WIDE_SHIFT));
                ++o;
                i += 3;
                continue;
            }
            i += d == STORED_ESCAPE ? 2 : 1;
        } else {
            i += 1;
        }
        chars[o] = static_cast<char>(c);
        attrs[o] = font | underline;
        ++o;
    }
    chars[o] = '\0';
}

void line_insert_stored(TextBuffer* t, int base_indent, const char* s) {
    line_insert_stored_n(t, base_indent, s, s ? std::strlen(s) : 0);
}

void line_insert_stored_n(TextBuffer* t, int base_indent, const char* s, size_t length) {
    Normalised n = line_normalise(base_indent, s, length);
    node_insert(t, n.indent, n.text, n.length);
}

void line_replace_stored(TextBuffer* t, int base_indent, const char* s) {
    line_replace_stored_n(t, base_indent, s, s ? std::strlen(s) : 0);
}

void line_replace_stored_n(TextBuffer* t, int base_indent, const char* s, size_t length) {
    if (!t->cur_line) {
        line_insert_stored_n(t, base_indent, s, length);
        return;
    }
    Normalised n = line_normalise(base_indent, s, length);
    LineNode* old = t->cur_line;
    // With history the old node is kept and a new one takes its place,
    // unless nothing changes.
    if (n.length == std::strlen(old->text) &&
        (!t->history || (old->indent == n.indent && std::memcmp(old->text, n.text, n.length) == 0))) {
        // s may lie inside the node itself.
        std::memmove(old->text, n.text, n.length);
        old->indent = n.indent;
        return;
    }
    // The new node is filled before the old one goes, so that s may point
    // into it and an allocation failure leaves the text as it was.
    LineNode* fresh = node_new(n.length);
    fresh->prev = old->prev;
    fresh->next = old->next;
    fresh->indent = n.indent;
    std::memcpy(fresh->text, n.text, n.length);
    fresh->text[n.length] = '\0';
    if (fresh->prev) fresh->prev->next = fresh;
    if (fresh->next) fresh->next->prev = fresh;
    t->cur_line = fresh;
    if (!t->history || !history_keep_replaced(t, old)) mem_free(old);
}

void line_insert(TextBuffer* t, int base_indent, const char* chars, const uint8_t* attrs) {
    size_t length = 0;
    encode_into(chars, attrs, encode_buffer, &length);
    line_insert_stored_n(t, base_indent, encode_buffer, length);
}

void line_replace(TextBuffer* t, int base_indent, const char* chars, const uint8_t* attrs) {
    size_t length = 0;
    encode_into(chars, attrs, encode_buffer, &length);
    line_replace_stored_n(t, base_indent, encode_buffer, length);
}
