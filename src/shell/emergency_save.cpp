// The windows' texts saved when the terminal is lost: the saver the top of
// the program registers with the terminal front-end.
#include "shell/emergency_save.h"

#include <string>

#include "editor/edit_loop.h"
#include "base/messages.h"
#include "base/notices.h"
#include "base/windows.h"
#include "platform/terminal.h"
#include "text/text_file.h"

namespace {

bool slot_unsaved(int w, std::string& file_name) {
    if (w < 0 || w >= WINDOW_COUNT || !window_table.slots[w].text) return false;
    // changes still in the edit loop's working copy go back into the text
    if (edit_hand_back(window_table.slots[w].text)) window_table.slots[w].modified = 1;
    if (!window_table.slots[w].modified) return false;
    file_name = window_table.slots[w].file_name;
    return true;
}

// The terminal is gone: no message may wait for a key (it would wait for
// ever), so nothing answers them while the texts are written.
bool slot_write(int w, const char* path) {
    notices_set_painters(NoticePainters{});
    return text_save(window_table.slots[w].text, path) == 1;
}

}  // namespace

void emergency_save_register() {
    EmergencySaver s;
    s.message = pick_message;
    s.window_unsaved = slot_unsaved;
    s.window_write = slot_write;
    terminal_set_emergency_saver(s);
}
