// What the pixel window learns from the program: the text-mode font, the
// title, and whether the editor rests at its next key.
#include "shell/window_hooks.h"

#include <string>

#include "base/windows.h"
#include "editor/edit_state.h"
#include "platform/window.h"
#include "screen/adapter.h"
#include "screen/screen_fonts.h"
#include "text/host_names.h"

namespace {

const uint8_t* text_font(int height) {
    if (height == 14) return screen_font_8x14();
    // 8-line cells: the loaded CGA0.SFN when the adapter is a CGA.
    return screen_adapter.params.char_height == 8 ? screen_font0 : builtin_font_8x8;
}

std::string title() {
    if (window_table.current >= WINDOW_COUNT) return std::string();
    return host_name_utf8(current_slot().file_name);
}

bool at_rest() { return edit_state.active && edit_state.waiting && !edit_state.single_line; }

}  // namespace

void window_hooks_register() {
    WindowProgram p;
    p.text_font = text_font;
    p.title = title;
    p.at_rest = at_rest;
    window_set_program(p);
}
