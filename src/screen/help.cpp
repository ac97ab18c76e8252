#include "screen/help.h"

#include "keyboard/keyboard.h"
#include "screen/window.h"
#include "base/data_files.h"
#include "base/messages.h"

namespace {

enum { HELP_FIRST_ROW = 1, HELP_LAST_ROW = 24, HELP_LINE_MAX = 81, HELP_FORM_FEED = 0x0C };

// Closes the help file however the viewer is left.
struct HelpFile {
    DataStream* s;
    ~HelpFile() {
        if (s) data_close(s);
    }
};

// One line of at most 81 characters without its line end; a longer line
// comes in pieces of 81.  False at the end of the file.
bool help_read_line(DataStream* s, char* line) {
    int n = 0, c = data_getc(s);
    if (c < 0) return false;
    while (c >= 0 && c != '\n' && n < HELP_LINE_MAX) {
        line[n++] = char(c);
        c = data_getc(s);
    }
    // A full piece: the character after it starts the next piece; its line
    // end, when that follows at once, belongs to it.
    if (c >= 0 && c != '\n') data_ungetc(s, c);
    line[n] = 0;
    return true;
}

// Clears a row with blanks of font 0 without underline; the font and
// underline in force go on after it.
void help_clear_row(int16_t row) {
    uint8_t font = pen.font, underline = pen.underline;
    select_screen_font(0);
    window_clear_cells(row, 0, SCREEN_COLS);
    select_font_number(font);
    pen.underline = underline;
}

// One page from row 1 down; true when it filled all 24 rows (or ended with
// a form feed on row 24) and the file goes on, so that F1 shows the next
// page.
bool help_show_page(DataStream* s) {
    char line[HELP_LINE_MAX + 1];
    int16_t row = HELP_FIRST_ROW;
    bool page_ended_early = false;
    for (; row <= HELP_LAST_ROW; ++row) {
        if (!help_read_line(s, line)) {
            page_ended_early = true;
            break;
        }
        if (line[0] == HELP_FORM_FEED || (line[0] && line[1] == HELP_FORM_FEED)) {
            // On the last row a form feed only ends this page; earlier it
            // ends the help.
            page_ended_early = row < HELP_LAST_ROW;
            break;
        }
        // The lines are drawn with the escapes of a window's text: a font
        // or underline set on one row holds on the rows after it.  The
        // row is cleared plain first.
        help_clear_row(row);
        window_write_text(row, 0, line);
    }
    for (int16_t r = row; r <= HELP_LAST_ROW; ++r) help_clear_row(r);
    if (page_ended_early) return false;
    // A full page, or one ended by a form feed on row 24: is there more?
    int c = data_getc(s);
    if (c < 0) return false;
    data_ungetc(s, c);
    return true;
}

}  // namespace

void help_view() {
    HelpFile file{fopen_data_file(pick_message("SKRRHELP.DOC", "SKRLHELP.DOC"))};
    select_screen_font(0);
    if (!file.s) return;
    WindowState caller;
    save_window_state(&caller);
    define_window(nullptr, 0, 0, 0, SCREEN_ROWS, SCREEN_COLS, 0x07, 0, 0, SCREEN_ROWS - 1, SCREEN_COLS - 1,
                  0, 0, SCREEN_ROWS - 1, SCREEN_COLS - 1);
    draw_window();
    hide_cursor();
    bool more = help_show_page(file.s);
    for (;;) {
        // The keyboard itself: a macro playing does not turn the pages.
        KeyCode k = read_keystroke();
        if (k == KEY_ESC) break;
        if (k != KEY_F1) continue;
        if (!more) break;
        more = help_show_page(file.s);
    }
    restore_window_state(&caller);
}
