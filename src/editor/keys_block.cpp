// Blocks and the Pocket, search and replace.
#include <climits>

#include "editor/edit_loop.h"
#include "editor/edit_state.h"
#include "editor/keys.h"
#include "base/settings.h"
#include "text/blocks.h"
#include "text/search.h"
#include "editor/status_texts.h"
#include "platform/cp866.h"
#include "screen/status.h"
#include "text/text_store.h"

// A prompt's text stays one line: only the Pocket's first line is pasted,
// as a rectangle of one row.  Pasted as lines it goes before the answer
// (the answer moves right, whether typing inserts or not) and the line is
// marked; as a rectangle it goes in at the cursor and is marked itself.
static int paste_in_prompt(TextBuffer* w, int as_lines) {
    static TextBuffer first;
    static char stored[ENCODE_BUFFER_SIZE + 8];
    text_init(&first);
    text_move_top(&pocket);
    line_get_stored(&pocket, stored);
    line_insert_stored(&first, line_indent(&pocket), stored);
    text_move_top(&first);
    first.block_mode = 1;
    first.block_offset = 0;
    int16_t column = w->column;
    uint8_t insert_mode = settings.insert_mode;
    if (as_lines) {
        w->column = 0;
        settings.insert_mode = 1;
    }
    try {
        block_to_pocket(&first, w, 0, 0);
    } catch (...) {
        settings.insert_mode = insert_mode;
        text_clear(&first);
        throw;
    }
    settings.insert_mode = insert_mode;
    text_clear(&first);
    if (as_lines) {
        w->column = column;
        w->block_mode = 1;
    }
    w->block_offset = 0;
    return 1;
}

static void key_paste(int as_lines) {
    EditState& e = edit_state;
    TextBuffer& w = e.work;
    line_commit();
    if (pocket.line_count <= 0) return;
    status_show_busy(CP866("ВСТАВКА.ЖДИ"), "PASTE.WAIT");
    int16_t row = w.row;
    int pasted = 0;
    try {
        pasted = e.single_line ? paste_in_prompt(&w, as_lines) : pocket_paste(&w, as_lines);
    } catch (...) {
        // Running out of memory part-way: the lines pasted so far stay, and
        // the text counts as changed, so that it is not left unsaved.
        mark_modified();
        throw;
    }
    if (!pasted) return;
    mark_modified();
    w.row = row;
    edit_common_tail();
}

static void key_find() {
    EditState& e = edit_state;
    TextBuffer& w = e.work;
    if (w.block_mode != 0) return;
    line_commit();
    status_show_busy(CP866("ПОИСК.ЖДИ"), "SEARCH.WAIT");
    ++w.column;
    if (!text_find(&w, search_state.pattern)) {
        --w.column;
        message_wait_key(CP866("Нет вхождений поискового контекста"), "Cannot find search context");
    } else if (w.row < 0 || w.row >= edit_rows()) {
        w.row = 2;
        e.redraw_level = 2;
    }
    line_fetch();
    status_line_draw();
}

static void key_replace_here() {
    EditState& e = edit_state;
    TextBuffer& w = e.work;
    if (w.block_mode != 0) return;
    line_commit();
    // The replacement works in the work line whether it replaces or not:
    // the line is fetched again either way.
    int replaced = text_replace_here(&w, search_state.pattern, search_state.replacement);
    line_fetch();
    if (replaced) {
        mark_modified();
        edit_redraw_row();
    }
}

static void key_replace_all() {
    EditState& e = edit_state;
    TextBuffer& w = e.work;
    if (w.block_mode == 2) return;
    status_show_busy(CP866("ЗАМЕНА.ЖДИ"), "REPLACE.WAIT");
    line_commit();
    if (w.block_mode == 1) block_normalize(&w);
    else w.block_offset = INT32_MIN / 2;   // no end is ever reached
    // An empty pattern would match everywhere without end.
    bool refused = false;
    while (search_state.pattern[0] != 0) {
        int32_t noted = w.line_no;
        if (!text_find(&w, search_state.pattern)) break;
        if (w.block_offset > 0) {
            text_goto(&w, noted);
            break;
        }
        if (!text_replace_here(&w, search_state.pattern, search_state.replacement)) {
            // The line would grow too long: this one stays, the search goes
            // on after it.
            refused = true;
            ++w.column;
            continue;
        }
        mark_modified();
        line_fetch();
    }
    w.block_mode = 0;
    edit_common_tail();
    if (refused) message_wait_key(CP866("Превышена допустимая длина строки"), "String would be too large");
}

int keys_block(KeyCode k) {
    EditState& e = edit_state;
    TextBuffer& w = e.work;
    switch (k) {
    case KEY_F3:
        line_commit();
        if (w.block_mode == 0) {
            w.block_mode = 1;
            w.block_offset = 0;
            block_highlight();
        } else if (!e.single_line) {
            e.pending_key = KEY_DOWN;
        }
        return 1;
    case KEY_SHIFT_F3:
        line_commit();
        if (w.block_mode == 0) {
            w.block_mode = 2;
            w.block_offset = 0;
            w.block_column = (uint8_t)w.column;
            block_highlight();
        }
        return 1;
    case KEY_F4:
        if (w.block_mode != 0) {
            w.block_mode = 0;
            e.redraw_level = 2;
        }
        return 1;
    case KEY_CTRL_F3:
        if (w.block_mode != 0) {
            line_commit();
            status_show_busy(CP866("вКАРМАН.ЖДИ"), "CUT.WAIT");
            int16_t row = w.row;
            try {
                pocket_cut(&w);
            } catch (...) {
                mark_modified();   // what was cut before the error stays cut
                throw;
            }
            mark_modified();
            w.row = row;
            edit_common_tail();
        }
        return 1;
    case KEY_CTRL_F4: key_paste(1); return 1;
    case KEY_SHIFT_F4: key_paste(0); return 1;
    case KEY_CTRL_F1: key_find(); return 1;
    case KEY_CTRL_F2: key_replace_here(); return 1;
    case KEY_SHIFT_F2: key_replace_all(); return 1;
    default: return 0;
    }
}
