// Blocks and the Pocket.  Column arithmetic is done on a line decoded behind
// its indent spaces, so columns here are screen columns (the indent counts),
// and every line built that way is cut at column 250 before it is stored.
#include "text/blocks.h"
#include "text/wide_chars.h"

#include <algorithm>
#include <cstring>

#include "base/settings.h"
#include "text/lines_ops.h"
#include "text/text_store.h"
#include "base/errors.h"

TextBuffer pocket = [] {
    TextBuffer t{};
    t.tag = TEXT_TAG;
    return t;
}();

namespace {

// A line spread out behind its indent: chars[0..255) with a NUL at 255.
struct WideLine {
    char chars[256];
    uint8_t attrs[256];
};

void wide_blank(WideLine& w) {
    std::memset(w.chars, ' ', 255);
    w.chars[255] = 0;
    std::memset(w.attrs, 0, sizeof w.attrs);
}

// The current line of t decoded at column `at` of w (its indent first when
// with_indent); the NUL the decoder leaves is not copied, so what follows
// stays.  Returns the column after the last character placed.
int wide_put_line(WideLine& w, const TextBuffer* t, int at, bool with_indent) {
    LineBuffer tmp;
    if (!line_get(t, tmp.chars, tmp.attrs)) return at;
    int pos = at + (with_indent ? line_indent(t) : 0);
    int len = (int)std::strlen(tmp.chars);
    for (int i = 0; i < len && pos < 255; ++i, ++pos) {
        w.chars[pos] = tmp.chars[i];
        w.attrs[pos] = tmp.attrs[i];
    }
    return pos;
}

// Stores w into the current line of t (inserting past the end), cut at 250.
void wide_store(WideLine& w, TextBuffer* t) {
    w.chars[LINE_MAX_CHARS] = 0;
    line_replace(t, 0, w.chars, w.attrs);
}

// Number of lines of a normalised block (cursor on its first line).
int32_t block_lines(const TextBuffer* t) { return -t->block_offset + 1; }

void rectangle_to_pocket(TextBuffer* src, TextBuffer* dest, int move) {
    block_normalize(src);
    int l = src->column, r = src->block_column;
    if (l < 0) l = 0;
    if (r > 254) r = 254;
    int32_t n = block_lines(src), count = 0;
    WideLine w;
    for (int32_t i = 0; i < n && text_has_line(src); ++i) {
        wide_blank(w);
        wide_put_line(w, src, 0, true);
        char slice[256];
        uint8_t slice_attrs[256];
        int width = r >= l ? r - l + 1 : 0;
        std::memcpy(slice, w.chars + l, width);
        std::memcpy(slice_attrs, w.attrs + l, width);
        slice[width] = 0;
        line_insert(dest, 0, slice, slice_attrs);
        text_next(dest);
        ++count;
        if (move) {
            if (width > 0) {
                if (settings.insert_mode) {
                    // The rest of the line closes up; the freed end is blank.
                    std::memmove(w.chars + l, w.chars + r + 1, 254 - r);
                    std::memmove(w.attrs + l, w.attrs + r + 1, 254 - r);
                    for (int c = 255 - width; c < 255; ++c) { w.chars[c] = ' '; w.attrs[c] = 0; }
                } else {
                    for (int c = l; c <= r; ++c) { w.chars[c] = ' '; w.attrs[c] = 0; }
                }
            }
            wide_store(w, src);
        }
        text_next(src);
    }
    text_move(src, -count);
    dest->block_offset = 0;
    text_move(dest, -count);
}

}  // namespace

void block_normalize(TextBuffer* t) {
    if (t->block_mode == 0) return;
    if (t->block_mode == 2 && t->column > t->block_column) {
        int16_t c = t->column;
        t->column = t->block_column;
        t->block_column = (uint8_t)std::clamp<int>(c, 0, 255);
    }
    if (t->block_offset > 0) {
        int32_t k = t->block_offset;
        text_move(t, -k);
        t->block_offset = -k;
    }
}

int block_width(TextBuffer* t) {
    // The block runs from its first line (the cursor or the anchor above it)
    // for |block_offset| + 1 lines.
    int32_t saved = t->line_no;
    int32_t first = t->block_offset > 0 ? t->line_no - t->block_offset : t->line_no;
    int32_t n = (t->block_offset > 0 ? t->block_offset : -t->block_offset) + 1;
    text_goto(t, first);
    int width = 0;
    for (int32_t i = 0; i < n && text_has_line(t); ++i) {
        width = std::max(width, line_indent(t) + line_visible_length(t));
        text_next(t);
    }
    text_goto(t, saved);
    return width;
}

void block_to_pocket(TextBuffer* src, TextBuffer* dest, int move, int as_lines) {
    if (src->block_mode == 2) {
        check_or_report(as_lines != 0, "TX", 905);
        rectangle_to_pocket(src, dest, move);
        src->block_mode = 0;
        return;
    }
    if (move && as_lines) {
        int32_t k = src->block_offset < 0 ? -src->block_offset : src->block_offset;
        if (src->block_offset > 0) {
            // Below the anchor: the block is the lines above the cursor,
            // the cursor's own line included when it is a line.
            int32_t n = text_next(src) ? k + 1 : k;
            lines_cut(src, -n, dest);
        } else {
            lines_cut(src, k + 1, dest);
        }
        dest->block_mode = 1;
        dest->block_offset = k;
        src->block_mode = 0;
        return;
    }

    int32_t remembered = src->line_no;
    block_normalize(src);
    int32_t n = block_lines(src), count = 0;
    if (as_lines) {
        dest->block_mode = 1;
        char stored[ENCODE_BUFFER_SIZE + 8];
        for (int32_t i = 0; i < n && text_has_line(src); ++i) {
            line_get_stored(src, stored);
            line_insert_stored(dest, line_indent(src), stored);
            text_next(dest);
            ++count;
            if (move) lines_cut(src, 1, nullptr);
            else text_next(src);
        }
    } else {
        int d = std::max<int>(dest->column, 0);
        int e = block_width(src);
        int h = d + e;
        dest->block_mode = 2;
        // Whatever the paste pushes past column 250 is cut off: the
        // rectangle ends there too, where the cursor can still reach it.
        dest->block_column = (uint8_t)std::clamp(h - 1, 0, (int)LINE_MAX_CHARS);
        WideLine w;
        for (int32_t i = 0; i < n && text_has_line(src); ++i) {
            wide_blank(w);
            wide_put_line(w, dest, 0, true);
            if (settings.insert_mode && h < 255) {
                std::memmove(w.chars + h, w.chars + d, 255 - h);
                std::memmove(w.attrs + h, w.attrs + d, 255 - h);
            }
            // The rectangle's columns are blank before its row goes in, also
            // when they reach past the line's last column.
            for (int c = d; c < std::min(h, 255); ++c) { w.chars[c] = ' '; w.attrs[c] = 0; }
            w.chars[255] = 0;
            int end = wide_put_line(w, src, d, true);
            check_or_report(end <= h, "TX", 960);
            wide_store(w, dest);
            text_next(dest);
            ++count;
            if (move) lines_cut(src, 1, nullptr);
            else text_next(src);
        }
    }
    text_goto(src, remembered);
    src->block_mode = 0;
    dest->block_offset = 1;
    text_move(dest, -count);
}

// A character CP866 lacks stays itself (bits 4-7) whatever its font.
uint8_t attr_set_font(uint8_t attr, int font, int) {
    return (uint8_t)((attr & ATTR_WIDE_MASK) | (font & ATTR_FONT_MASK));
}
uint8_t attr_toggle_underline(uint8_t attr, int, int) { return attr ^ ATTR_UNDERLINE; }
uint8_t attr_toggle_italic(uint8_t attr, int, int) { return attr ^ ATTR_ITALIC; }
uint8_t attr_toggle_bold(uint8_t attr, int, int) { return attr ^ ATTR_BOLD; }

void block_map_attr(TextBuffer* t, AttrTransform transform, int a, int b) {
    check_or_report(t->block_mode != 0, "TX", 1001);
    block_normalize(t);
    int lo = std::min<int>(t->column, t->block_column);
    int hi = std::max<int>(t->column, t->block_column);
    int32_t count = 0;
    while (t->block_offset < 1 && text_has_line(t)) {
        int p = line_indent(t);
        line_get(t, work_line.chars, work_line.attrs);
        int len = (int)std::strlen(work_line.chars);
        int from = p, to = p + len - 1;
        if (t->block_mode == 2) {
            from = std::max(from, lo);
            to = std::min(to, hi);
        }
        for (int c = from; c <= to; ++c)
            work_line.attrs[c - p] = transform(work_line.attrs[c - p], a, b);
        line_replace(t, p, work_line.chars, work_line.attrs);
        text_next(t);
        ++count;
    }
    text_move(t, -count);
}

void pocket_cut(TextBuffer* t) {
    text_clear(&pocket);
    block_to_pocket(t, &pocket, 1, 1);
}

int pocket_paste(TextBuffer* t, int as_lines) {
    if (pocket.line_count == 0) return 0;
    text_move_top(&pocket);
    pocket.block_mode = 1;
    pocket.block_offset = 1 - pocket.line_count;
    t->block_mode = 0;
    block_to_pocket(&pocket, t, 0, as_lines);
    return 1;
}
