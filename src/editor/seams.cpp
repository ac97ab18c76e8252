// The editor's calls into the other parts of the program, one small
// function each (the help viewer and the menu hint go through the shell's
// own calls of the same kind).
#include "editor/seams.h"

#include "shell/seams.h"
#include "shell/globals.h"
#include "shell/windows.h"
#include "screen/status.h"
#include "editor/status_texts.h"
#include "text/blocks.h"
#include "text/search.h"
#include "text/text_store.h"

void seam_block_normalize(TextBuffer* t) { block_normalize(t); }

void seam_block_cut(TextBuffer* t) { pocket_cut(t); }

int seam_pocket_paste(TextBuffer* t, int as_lines) { return pocket_paste(t, as_lines); }

int seam_pocket_has_lines() { return pocket.line_count > 0; }

void seam_block_map_attr(TextBuffer* t, FontTransform transform, int a) {
    AttrTransform f = attr_toggle_underline;
    switch (transform) {
    case FONT_SET: f = attr_set_font; break;
    case FONT_UNDERLINE: f = attr_toggle_underline; break;
    case FONT_ITALIC: f = attr_toggle_italic; break;
    case FONT_BOLD: f = attr_toggle_bold; break;
    }
    block_map_attr(t, f, a, 0);
}

int seam_text_find(TextBuffer* t) { return text_find(t, search_pattern); }

int seam_text_replace_here(TextBuffer* t) { return text_replace_here(t, search_pattern, replacement); }

int seam_search_pattern_set() { return search_pattern[0] != 0; }

void seam_help_view() { shell_help_view(); }

void seam_redraw_windows() {
    redraw_all_windows();
    // and the current window's position note beside the title
    char note[40];
    position_note_build(window_slots[current_window].text, -1, note);
    status_show_note(note);
}

void seam_show_menu_hint() { shell_show_menu_hint(); }
