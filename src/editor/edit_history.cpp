// Undo and redo in the edit loop: each key the loop reads opens a step of
// the text's history (typed characters and erasures go on with the step
// before them while the cursor stays where they left it), and CTRL-Z /
// CTRL-Y take a step back and bring it again.
#include "editor/edit_history.h"

#include <cstring>
#include <string>

#include "base/windows.h"
#include "editor/edit_loop.h"
#include "editor/edit_state.h"
#include "editor/keys.h"
#include "editor/window_frames.h"
#include "platform/cp866.h"
#include "platform/pc.h"
#include "screen/status.h"
#include "text/encoding.h"
#include "text/history.h"
#include "text/text_store.h"

namespace {

// The character typed last in the open typing step (a blank after a word
// ends the word: the next letter begins a step of its own).
uint8_t last_typed = 0;

// The line being changed goes into the text, so that the step that changed
// it holds it; it stays the line being changed.
void line_store() {
    EditState& e = edit_state;
    if (e.line_state == 1) {
        line_replace(&e.work, e.indent_column, work_line.chars, work_line.attrs);
    } else if (e.line_state == 2 && e.line_length > 0) {
        line_insert(&e.work, e.indent_column, work_line.chars, work_line.attrs);
        e.line_state = 1;
    }
}

}  // namespace

void edit_step_before(KeyCode k, bool chained) {
    TextBuffer& w = edit_state.work;
    if (!w.history) return;
    if (chained) {
        history_step_begin(&w, HISTORY_CHAINED);
        return;
    }
    HistoryKind kind = HISTORY_COMMAND;
    bool word_start = false;
    if (k > 0) {
        kind = HISTORY_TYPING;
        word_start = k != ' ' && last_typed == ' ';
    } else if (k == KEY_BACKSPACE || k == KEY_DEL) {
        kind = HISTORY_ERASING;
    }
    if (!history_step_continues(&w, kind, word_start)) {
        line_store();
        history_step_close(&w);
    }
    last_typed = k > 0 ? (uint8_t)k : 0;
    if (k == KEY_CTRL_Z || k == KEY_CTRL_Y) return;   // they take steps, they make none
    history_step_begin(&w, kind, word_start);
}

void edit_step_after() {
    TextBuffer& w = edit_state.work;
    if (w.history) history_step_end(&w);
}

void edit_step_finish() {
    TextBuffer& w = edit_state.work;
    if (w.history) history_step_close(&w);
    last_typed = 0;
}

int keys_history(KeyCode k) {
    if (k != KEY_CTRL_Z && k != KEY_CTRL_Y) return 0;
    EditState& e = edit_state;
    TextBuffer& w = e.work;
    if (!w.history) {
        pc_bell();
        return 1;
    }
    if (history_take_shortened(&w))
        show_top_message(CP866("История изменений сокращена"), "history shortened");
    // The window's file name comes back with a text that Load replaced.
    WindowSlot* slot = nullptr;
    for (WindowSlot& s : window_table.slots)
        if (s.text == e.caller_text) slot = &s;
    static char name[FILE_NAME_SIZE];
    name[0] = 0;
    if (slot) std::memcpy(name, slot->file_name, FILE_NAME_SIZE);
    // ... and the encoding and line ends of a text that Load replaced.
    std::string form = slot ? text_form_label(slot->text) : std::string();
    int done = k == KEY_CTRL_Z ? history_undo(&w, name, sizeof name) : history_redo(&w, name, sizeof name);
    if (!done) {
        pc_bell();
        return 1;
    }
    if (slot && std::strcmp(name, slot->file_name) == 0 && form != text_form_label(slot->text)) {
        window_frame_draw();
    } else if (slot && std::strcmp(name, slot->file_name) != 0) {
        std::memcpy(slot->file_name, name, FILE_NAME_SIZE);
        window_frame_draw();
    }
    line_fetch();
    if (w.row < 0) w.row = 0;
    if (w.row >= edit_rows()) w.row = (int16_t)(edit_rows() - 1);
    if (w.row > w.line_no) w.row = (int16_t)w.line_no;
    mark_modified();
    edit_request_redraw();
    return 1;
}
