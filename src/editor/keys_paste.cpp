// Pasted text: the keys between KEY_PASTE_BEGIN and KEY_PASTE_END go into
// the text as they are, line for line, at the cursor: no word wrap, no
// DOC-mode indent, no layout translation (the keyboard hands pasted
// characters over untranslated).  A pasted line longer than a line may be
// goes on on the lines after it; nothing is dropped.  A prompt takes the
// first pasted line only.
#include <string>
#include <vector>

#include "editor/edit_loop.h"
#include "editor/edit_state.h"
#include "editor/keys.h"
#include "keyboard/keyboard.h"
#include "text/text_store.h"
#include "text/wide_chars.h"

namespace {

struct PastedLine {
    std::string chars;
    std::vector<uint8_t> attrs;
    void add(char c, uint8_t a) { chars += c; attrs.push_back(a); }
    void append(const PastedLine& o, size_t from, size_t n) {
        chars.append(o.chars, from, n);
        attrs.insert(attrs.end(), o.attrs.begin() + long(from), o.attrs.begin() + long(from + n));
    }
};

// Tabs go to the next multiple of eight.
constexpr size_t kTabWidth = 8;

std::vector<PastedLine> paste_read(uint8_t attribute) {
    std::vector<PastedLine> lines(1);
    for (;;) {
        KeyCode k = get_key();
        if (k == KEY_PASTE_END) break;
        if (k == KEY_ENTER || k == KEY_SHIFT_ENTER) {
            lines.emplace_back();
            continue;
        }
        PastedLine& l = lines.back();
        if (k == KEY_TAB) {
            do l.add(' ', attribute);
            while (l.chars.size() % kTabWidth);
            continue;
        }
        if (k <= 0) continue;
        uint8_t a = attribute;
        if (key_state.wide_slot) a = uint8_t(a | key_state.wide_slot << ATTR_WIDE_SHIFT);
        l.add(char(k), a);
    }
    return lines;
}

// The longest piece from `at` (at most a line's characters) whose stored
// form keeps every character.
size_t piece_length(const PastedLine& l, size_t at, LineBuffer& buf) {
    size_t n = l.chars.size() - at;
    if (n > size_t(LINE_MAX_CHARS)) n = LINE_MAX_CHARS;
    for (;;) {
        l.chars.copy(buf.chars, n, at);
        buf.chars[n] = 0;
        for (size_t i = 0; i < n; ++i) buf.attrs[i] = l.attrs[at + i];
        if (n <= 1 || line_encode_fits(buf.chars, buf.attrs)) return n;
        n -= n / 8 + 1;
    }
}

void paste_in_prompt(const PastedLine& first) {
    for (size_t i = 0; i < first.chars.size(); ++i) {
        key_state.wide_slot = uint8_t(attr_wide_slot(first.attrs[i]));
        keys_typing(KeyCode((unsigned char)first.chars[i]));
        edit_state.first_key_replaces = 0;   // only the first character replaces the old answer
    }
    key_state.wide_slot = 0;
}

void paste_lines(std::vector<PastedLine>& lines) {
    EditState& e = edit_state;
    TextBuffer& w = e.work;
    line_commit();
    line_fetch();
    w.block_mode = 0;
    if (line_is_page_break()) {
        text_next(&w);
        w.column = 0;
        line_fetch();
    }
    // The line at the cursor, in text columns, split at the cursor.
    PastedLine current;
    for (int16_t i = 0; i < e.indent_column; ++i) current.add(' ', 0);
    for (int16_t i = 0; i < e.line_length; ++i) current.add(work_line.chars[i], work_line.attrs[i]);
    size_t column = w.column < 0 ? 0 : size_t(w.column);
    while (current.chars.size() < column) current.add(' ', w.typing_attribute);
    PastedLine first;
    first.append(current, 0, column);
    first.append(lines.front(), 0, lines.front().chars.size());
    lines.front() = first;
    size_t cursor = lines.back().chars.size();
    lines.back().append(current, column, current.chars.size() - column);

    mark_modified();
    int32_t start_line = text_line_no(&w);
    int32_t cursor_line = start_line;
    size_t cursor_column = 0;
    static LineBuffer buf;
    bool first_piece = true;
    for (size_t li = 0; li < lines.size(); ++li) {
        const PastedLine& l = lines[li];
        size_t at = 0;
        do {
            size_t n = piece_length(l, at, buf);
            if (first_piece) line_replace(&w, 0, buf.chars, buf.attrs);
            else {
                text_next(&w);
                line_insert(&w, 0, buf.chars, buf.attrs);
            }
            first_piece = false;
            if (li + 1 == lines.size() && cursor >= at && (cursor < at + n || at + n == l.chars.size())) {
                cursor_line = text_line_no(&w);
                cursor_column = cursor - at;
            }
            at += n;
        } while (at < l.chars.size());
    }
    text_goto(&w, cursor_line);
    w.column = int16_t(cursor_column);
    int32_t row = w.row + (cursor_line - start_line);
    w.row = int16_t(row >= edit_rows() ? edit_rows() - 1 : row);
    edit_common_tail();
}

}  // namespace

int keys_paste(KeyCode k) {
    if (k == KEY_PASTE_END) return 1;   // a closing key without its opening one
    if (k != KEY_PASTE_BEGIN) return 0;
    EditState& e = edit_state;
    std::vector<PastedLine> lines = paste_read(e.work.typing_attribute);
    if (e.single_line) paste_in_prompt(lines.front());
    else paste_lines(lines);
    return 1;
}
