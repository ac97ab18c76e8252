// Paragraphs and margins: the margins from the cursor column, formatting
// the paragraph at the cursor, DOC mode.
#include "editor/edit_loop.h"
#include "editor/edit_state.h"
#include "editor/keys.h"
#include "editor/status_texts.h"
#include "text/para.h"
#include "text/text_store.h"

int keys_format(KeyCode k) {
    TextBuffer& w = edit_state.work;
    switch (k) {
    case KEY_F7:
        w.left_margin = (uint8_t)w.column;
        margins_clamp(&w);
        return 1;
    case KEY_CTRL_F7: {
        int d = w.column - w.left_margin;
        if (d < -128) d = -128;
        if (d > 127) d = 127;
        w.first_indent = (int8_t)d;
        margins_clamp(&w);
        return 1;
    }
    case KEY_ALT_F7:
        w.right_margin = (uint8_t)(w.column + 1);
        margins_clamp(&w);
        return 1;
    case KEY_SHIFT_F7:
        if (w.block_mode != 0) return 1;
        line_commit();
        margins_from_paragraph(&w);
        return 1;
    case KEY_CTRL_F8: {
        if (edit_state.single_line) return 1;   // a prompt's text stays one line
        line_commit();
        line_fetch();
        line_begin_change();
        edit_state.line_state = 0;   // the formatter works on the stored text
        para_format_here(&w, 1);
        edit_common_tail();
        return 1;
    }
    case KEY_SHIFT_F10:
        w.flags ^= TEXT_DOC_MODE;
        status_line_draw();
        return 1;
    default:
        return 0;
    }
}
