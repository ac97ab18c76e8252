// One-line prompts edited with the full editor in the prompt window.
#include "editor/prompt.h"

#include <cstring>

#include "editor/edit_loop.h"
#include "editor/edit_state.h"
#include "editor/status_texts.h"
#include "editor/window_frames.h"
#include "screen/help.h"
#include "screen/status.h"
#include "base/settings.h"
#include "base/messages.h"
#include "text/text_store.h"

int16_t edit_in_prompt_window(const char* question, TextBuffer* text, KeyCode first_key,
                              int16_t row, int16_t col, int16_t height, int16_t width) {
    prompt_window_open(question, row, col, height, width);
    text_move_top(text);
    text->flags = 0x80;   // no formatting, justification or hyphenation here
    // After the visible length of the old answer, its indent not counted.
    text->column = (int16_t)(text_has_line(text) ? line_visible_length(text) : 0);
    if (text->column > LINE_MAX_CHARS) text->column = LINE_MAX_CHARS;
    int16_t result = 0;
    try {
        for (bool again = false;; again = true) {
            // From the second pass on, editing goes on with what was typed.
            KeyCode k = again ? edit_loop_resume(text, 1) : edit_loop(text, first_key, 1);
            if (k == KEY_ENTER) {
                result = 1;
                break;
            }
            // ESC cancels; so does an error caught by the edit loop (0), which
            // would otherwise come back at once.
            if (k == KEY_ESC || k == KEY_NONE) break;
            if (k == KEY_F1) {
                // The help takes the whole screen: the windows come back
                // under the question, and editing goes on.
                prompt_window_close();
                help_view();
                redraw_all_windows();
                // and the current window's position note beside the title
                char note[40];
                position_note_build(current_slot().text, -1, note);
                status_show_note(note);
                prompt_window_open(question, row, col, height, width);
            }
        }
    } catch (...) {
        // An error that passes the prompt on its way to an outer frame (one
        // raised again while the edit loop's message waits for its key, or
        // in the help viewer) closes the prompt window all the same: the
        // drawing context it pushed and the caller's window come back.
        prompt_window_close();
        text_move_top(text);
        throw;
    }
    prompt_window_close();
    text_move_top(text);
    status_show_menu_hint();
    return result;
}

int prompt_line(const char* ru, const char* en, char* buffer) {
    static TextBuffer scratch;
    text_init(&scratch);
    line_insert_stored(&scratch, 0, buffer);
    int accepted = 0;
    try {
        accepted = edit_in_prompt_window(pick_message(ru, en), &scratch, 0, 1, 0, 1, 80);
    } catch (...) {
        text_clear(&scratch);   // the buffer keeps its old answer
        throw;
    }
    if (accepted) {
        text_move_top(&scratch);
        if (text_has_line(&scratch)) {
            static LineBuffer answer;
            line_get(&scratch, answer.chars, answer.attrs);
            int n = 0;
            if (buffer == settings.tab_ruler) {
                // The ruler keeps its positions: the indent comes back as blanks.
                int indent = line_indent(&scratch);
                for (; n < indent && n < LINE_MAX_CHARS; ++n) buffer[n] = ' ';
            }
            for (int i = 0; answer.chars[i] && n < LINE_MAX_CHARS; ++i) buffer[n++] = answer.chars[i];
            buffer[n] = 0;
        } else {
            buffer[0] = 0;
        }
    }
    text_clear(&scratch);
    return accepted;
}
