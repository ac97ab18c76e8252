// Drawing the windows of the window table: a window's frame and title,
// every window again, the zoom toggle, and the file-name prompt.
#include "editor/window_frames.h"

#include <cstring>
#include <string>

#include "base/settings.h"
#include "keyboard/keyboard.h"
#include "editor/edit_loop.h"
#include "editor/prompt.h"
#include "screen/adapter.h"
#include "screen/status.h"
#include "screen/window.h"
#include "text/encoding.h"
#include "text/history.h"
#include "text/host_names.h"
#include "text/text_store.h"

static TextBuffer window_texts[WINDOW_COUNT];

// The zoomed geometry covers the whole text area, rows 3..24.
enum { ZOOM_TOP = 3, ZOOM_LEFT = 0, ZOOM_HEIGHT = 22, ZOOM_WIDTH = 80 };

void window_slots_init() {
    for (int i = 0; i < WINDOW_COUNT; i++) window_table.slots[i].text = &window_texts[i];
    window_slots_defaults();
    for (int i = WINDOW_COUNT - 1; i >= 0; i--) text_init(&window_texts[i]);
    for (int i = 0; i < WINDOW_COUNT; i++) history_attach(&window_texts[i], i);
}

std::string window_frame_title(int n, const char* file_name, const std::string& form, int width) {
    const std::string rule = "\xCD\xCD";   // two double horizontal lines
    const std::string head = std::string(1, window_label(n)) + rule;
    std::string name = file_name;
    size_t inside = width > 2 ? size_t(width - 2) : 0;
    // The encoding and line ends stay in sight: a name too long for the
    // frame gives up its start.  A frame too narrow for them shows the
    // encoding alone, then neither (the title as it always was).
    const std::string encoding = form.substr(0, form.find(' '));
    for (const std::string& f : {form, encoding}) {
        size_t fixed = head.size() + rule.size() + f.size();
        if (fixed > inside) continue;
        if (name.size() > inside - fixed) name = name.substr(name.size() - (inside - fixed));
        return head + name + rule + f;
    }
    return head + name;
}

// The frame title must outlive the call: define_window keeps the pointer.
static std::string frame_title;
static std::string status_title;

void window_frame_draw() {
    int n = window_table.current < WINDOW_COUNT ? window_table.current : 0;
    WindowSlot& s = window_table.slots[n];
    // The name as the host has it, shown in the program's letters.
    const std::string shown = host_name_shown(s.file_name);
    status_title = " " + (shown.size() > 17 ? shown.substr(shown.size() - 17) : shown) + "  ";
    status_show_title(status_title.c_str());
    status_show_indicators();
    frame_title = window_frame_title(n, shown.c_str(), text_form_label(s.text), s.width);
    define_window(frame_title.c_str(), frame_double | show_title, s.top, s.left, s.height, s.width,
                  window_attribute(n), s.top, s.left, (int16_t)(s.top + s.height - 1),
                  (int16_t)(s.left + s.width - 1), 3, 0, 24, 79);
    status_show_menu_hint();
}

void redraw_all_windows() {
    screen_init(run_state.graphics_mode);
    uint8_t keep = window_table.current;
    for (int i = 0; i < WINDOW_COUNT; i++) {
        if (i == keep) continue;
        TextBuffer* t = window_table.slots[i].text;
        if (!t || !(text_has_prev(t) || text_has_line(t))) continue;
        window_table.current = (uint8_t)i;
        window_frame_draw();
        text_window_draw(t);
    }
    window_table.current = keep;
    window_frame_draw();
    text_window_draw(window_table.slots[keep].text);
}

void window_zoom_toggle() {
    WindowSlot& s = window_table.slots[window_table.current];
    if (s.top == ZOOM_TOP && s.left == ZOOM_LEFT && s.height == ZOOM_HEIGHT && s.width == ZOOM_WIDTH) {
        s.top = s.zoom_top;
        s.left = s.zoom_left;
        s.width = s.zoom_width;
        s.height = s.zoom_height;
        redraw_all_windows();
    } else {
        s.zoom_top = s.top;
        s.zoom_left = s.left;
        s.zoom_width = s.width;
        s.zoom_height = s.height;
        s.top = ZOOM_TOP;
        s.left = ZOOM_LEFT;
        s.height = ZOOM_HEIGHT;
        s.width = ZOOM_WIDTH;
    }
}

namespace {
// Puts settings.latin_layout back as it was, also when an error unwinds through the
// prompt.
using LayoutRestore = LatinLayoutKeeper;
}  // namespace

int prompt_file_name(const char* ru, const char* en, const char* default_name) {
    std::string name = default_name ? default_name : "";
    int accepted;
    {
        LayoutRestore restore;
        settings.latin_layout = 1;   // file names are typed in Latin letters
        accepted = prompt_host_name(ru, en, name);
    }
    if (!accepted) return 0;
    WindowSlot& s = window_table.slots[window_table.current];
    std::strncpy(s.file_name, name.c_str(), FILE_NAME_SIZE - 1);
    s.file_name[FILE_NAME_SIZE - 1] = 0;
    return 1;
}
