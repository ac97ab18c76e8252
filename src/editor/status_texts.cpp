// The mode field and the position note of the status bar.
#include "editor/status_texts.h"

#include <cstdio>
#include <cstring>

#include "base/settings.h"
#include "editor/edit_loop.h"
#include "editor/edit_state.h"
#include "platform/cp866.h"
#include "screen/status.h"
#include "base/messages.h"
#include "text/text_store.h"

static const char* font_label_format() { return pick_message(CP866("ШР%d"), "FN%d"); }

// Copies exactly n bytes and no terminator, so neighbouring fields and the final NUL stay intact;
// s must hold at least n bytes.
static void put_at(char* out, int offset, const char* s, int n) {
    std::memcpy(out + offset, s, (size_t)n);
}

void mode_field_build(const TextBuffer* t, char* out) {
    std::memset(out, ' ', 19);
    out[19] = 0;
    if (t->flags & TEXT_DOC_MODE) {
        put_at(out, 0, pick_message(CP866("ДОК"), "DOC"), 3);
        if (t->flags & TEXT_JUSTIFY) put_at(out, 4, pick_message(CP866("РАВ"), "JUS"), 3);
        if (t->flags & TEXT_HYPHENATE) put_at(out, 8, pick_message(CP866("ПЕР"), "HYP"), 3);
    } else {
        put_at(out, 0, pick_message(CP866("ТЕКСТ"), "TEXT "), 5);
    }
    if (!settings.insert_mode) put_at(out, 12, pick_message(CP866("ЗАМ"), "OVR"), 3);
    char label[16];
    std::snprintf(label, sizeof label, font_label_format(), t->typing_attribute & ATTR_FONT_MASK);
    put_at(out, 16, label, 3);
}

void position_note_build(const TextBuffer* t, int attr_at_cursor, char* out, int32_t new_lines) {
    int n = std::snprintf(out, 40, "%ld %ld,%d", (long)t->line_count + new_lines, (long)t->line_no + 1,
                          t->column + 1);
    // The font label gives way to long line numbers.
    if (attr_at_cursor >= 0 && n > 0 && n < 30 && n + 4 <= status_note_room()) {
        out[n++] = ' ';
        std::snprintf(out + n, (size_t)(40 - n), font_label_format(), attr_at_cursor & ATTR_FONT_MASK);
    }
}

void status_line_draw() {
    char field[20];
    mode_field_build(&edit_state.work, field);
    status_show_mode_field(field);
}

void position_note_draw() {
    EditState& e = edit_state;
    if (e.single_line) return;
    int attr = -1;
    // attrs starts at the indent: with indent 4, column 6 reads attrs[2]. Elsewhere attr stays -1
    // and no font is shown.
    if (e.work.column >= e.indent_column && e.work.column < e.end_column)
        attr = work_line.attrs[e.work.column - e.indent_column];
    char note[40];
    // A line split off by ENTER, or typed past the end, is in the text only
    // once it is committed; the count shows it already.
    position_note_build(&e.work, attr, note, e.line_state == 2 ? 1 : 0);
    status_show_note(note);
}
