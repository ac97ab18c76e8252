// The windows' texts saved when the terminal is lost: the saver the
// front-end uses unless the shell registers one of its own.
#include <string>

#include "editor/edit_state.h"
#include "platform/terminal.h"
#include "shell/windows.h"
#include "text/text_file.h"

namespace {

bool edited_now(int w) {
    return edit_state.active && !edit_state.single_line && edit_state.caller_text == window_slots[w].text;
}

// Changes still in the edit loop's working copy go back into the window's
// text first, as the loop does when it returns.
void take_back_edits(int w) {
    if (!edited_now(w)) return;
    try {
        line_commit();
    } catch (...) {
    }
    *edit_state.caller_text = edit_state.work;
    if (edit_state.text_changed) window_slots[w].modified = 1;
    edit_state.caller_text = nullptr;
    edit_state.active = 0;
}

bool slot_unsaved(int w, std::string& file_name) {
    if (w < 0 || w >= WINDOW_COUNT || !window_slots[w].text) return false;
    take_back_edits(w);
    if (!window_slots[w].modified) return false;
    file_name = window_slots[w].file_name;
    return true;
}

bool slot_write(int w, const char* path) { return text_save(window_slots[w].text, path) == 1; }

}  // namespace

void terminal_use_window_saver() {
    EmergencySaver s;
    s.window_unsaved = slot_unsaved;
    s.window_write = slot_write;
    terminal_set_emergency_saver(s);
}
