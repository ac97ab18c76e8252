// The three top rows: the save stack, the message and menu lines, the status
// line fields, the prompt window and the blinking wait for a key.
#include "screen/status.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

#include "keyboard/keyboard.h"
#include "keyboard/layouts.h"
#include "platform/cp866.h"
#include "platform/pc.h"
#include "screen/adapter.h"
#include "base/errors.h"
#include "base/settings.h"
#include "base/messages.h"

StatusRows status_rows;

// What the mode field shows: its text is at most 19 characters, the escapes
// it may hold included in the room kept here.
static char mode_field_text[64] = "";

namespace {

// Kept wider than a byte so that a window whose origin lies left of or
// above the screen comes back exactly.
struct SaveLevel {
    int16_t origin_row, origin_col;
    ClipRect clip;
    uint8_t attribute, font;
};
SaveLevel save_stack[SAVE_STACK_LEVELS];

bool two_colour_graphics() {
    return run_state.graphics_mode && (screen_adapter.type == ADAPTER_TYPE_CGA || screen_adapter.type == ADAPTER_TYPE_HERCULES);
}

ScreenAttr field_attribute() { return ScreenAttr(status_rows.status_attribute ^ SCREEN_ATTR_INVERT); }

// One cell in the plain status attribute between two fields.
void status_separator(int16_t col) {
    ScreenAttr a = pen.attribute;
    pen.attribute = status_rows.status_attribute;
    screen_goto(STATUS_ROW, col);
    screen_clear_cells(1);
    pen.attribute = a;
}

// On the two-colour screens attributes do not change the picture: the
// field's cells are inverted instead.
void status_invert_field(int16_t col, int16_t n) {
    if (!two_colour_graphics()) return;
    screen_goto(STATUS_ROW, col);
    screen_invert_cells(n);
}

// The blinking wait: on for 540 ms, off for 70 ms (7.7 : 1), in slices so
// that a key is noticed at once.
enum { BLINK_SLICE_MS = 10, BLINK_ON_SLICES = 54, BLINK_OFF_SLICES = 7 };
enum { BLINK_CYCLES_WITHOUT_FRONT_END = 1000 };

bool idle_until_key(int slices) {
    for (int i = 0; i < slices; ++i) {
        pc_idle(BLINK_SLICE_MS);
        if (!key_buffer_empty()) return true;
    }
    return false;
}

// The caller's window while a prompt window is open (prompts may nest once
// or twice: a help page over a prompt opens its own windows).
enum { PROMPT_NESTING = 4 };
struct PromptSave {
    WindowState window;
    bool outer_active;
    ClipRect saved_clip;
};
PromptSave prompt_saves[PROMPT_NESTING];
int prompt_depth = 0;

}  // namespace

// ---------------------------------------------------------------- save stack

void push_draw_context(ScreenAttr attribute) {
    if (status_rows.save_stack_depth >= SAVE_STACK_LEVELS) {
        dos_console_write("Too deep save level in m-DISP");
        check_or_report(false, "MS_DISP", 176);
        return;
    }
    SaveLevel& s = save_stack[status_rows.save_stack_depth++];
    s.origin_row = screen_window.origin_row;
    s.origin_col = screen_window.origin_col;
    s.clip = pen.clip;
    s.attribute = pen.attribute;
    s.font = pen.font;
    screen_window.origin_row = 0;
    screen_window.origin_col = 0;
    pen.clip = CLIP_WHOLE_SCREEN;
    pen.attribute = attribute;
    pen.underline = 0;
    select_font_number(0);
}

void pop_draw_context() {
    if (status_rows.save_stack_depth == 0) {
        dos_console_write("Underflow of save stack in m-DISP");
        check_or_report(false, "MS_DISP", 200);
        return;
    }
    const SaveLevel& s = save_stack[--status_rows.save_stack_depth];
    screen_window.origin_row = s.origin_row;
    screen_window.origin_col = s.origin_col;
    pen.clip = s.clip;
    pen.attribute = s.attribute;
    pen.underline = 0;
    select_font_number(s.font);
}

// ------------------------------------------------------- message and menu

static void show_top_line(int16_t row, ScreenAttr attribute, const char* text) {
    push_draw_context(attribute);
    screen_goto(row, 0);
    if (text) screen_put_text(text);
    screen_clear_cells(SCREEN_COLS);
    pop_draw_context();
}

void show_message_line(const char* text) { show_top_line(0, status_rows.message_attribute, text); }
void show_menu_line(const char* text) { show_top_line(1, status_rows.menu_attribute, text); }

void show_top_message(const char* russian, const char* english) {
    show_message_line(pick_message(russian, english));
}

void show_second_message(const char* russian, const char* english) {
    show_menu_line(pick_message(russian, english));
}

KeyCode blink_message_until_key(const char* text) {
    flush_input();
    // Without a front-end (a test harness) no key may ever come: the wait
    // then ends after a while and get_key says what it has.
    int cycles_left = pc_front_end() ? -1 : BLINK_CYCLES_WITHOUT_FRONT_END;
    while (key_buffer_empty() && cycles_left-- != 0) {
        show_message_line(text);
        bool key = idle_until_key(BLINK_ON_SLICES);
        show_message_line(nullptr);
        if (key) break;
        idle_until_key(BLINK_OFF_SLICES);
    }
    return get_key();
}

KeyCode message_wait_key(const char* russian, const char* english) {
    show_menu_line(pick_message(CP866("Нажмите любую клавишу для продолжения"), "Press any key"));
    KeyCode key = blink_message_until_key(pick_message(russian, english));
    // rows 0 and 1 cleared, then the menu hint puts back what belongs there
    show_message_line(nullptr);
    show_menu_line(nullptr);
    status_show_menu_hint();
    return key;
}

static void (*menu_hint_painter)() = nullptr;

void status_set_menu_hint_painter(void (*paint)()) { menu_hint_painter = paint; }

void status_show_menu_hint() {
    if (menu_hint_painter) menu_hint_painter();
}

// ------------------------------------------------------------- status line

void status_show_mode_field(const char* text) {
    if (text != mode_field_text) {
        std::strncpy(mode_field_text, text ? text : "", sizeof mode_field_text - 1);
        mode_field_text[sizeof mode_field_text - 1] = 0;
    }
    push_draw_context(field_attribute());
    screen_goto(STATUS_ROW, STATUS_MODE_COL);
    screen_clear_cells(STATUS_MODE_WIDTH);
    status_separator(STATUS_MODE_COL + STATUS_MODE_WIDTH);
    pen.clip.right = STATUS_MODE_WIDTH - 1;   // a long note stays in its field
    screen_goto(STATUS_ROW, 1);
    screen_put_text(text);
    status_invert_field(STATUS_MODE_COL, STATUS_MODE_WIDTH);
    pop_draw_context();
}

void status_show_busy(const char* russian, const char* english) {
    status_show_mode_field(pick_message(russian, english));
}

const char* status_mode_field_text() { return mode_field_text; }

void status_show_title(const char* text) {
    push_draw_context(field_attribute());
    pen.clip.right = 59;
    screen_goto(STATUS_ROW, STATUS_TITLE_COL);
    screen_clear_cells(STATUS_TITLE_LAST - STATUS_TITLE_COL + 1);
    status_separator(59);
    screen_goto(STATUS_ROW, 22);
    screen_put_text(text);
    status_invert_field(STATUS_TITLE_COL, STATUS_TITLE_LAST - STATUS_TITLE_COL + 1);
    size_t len = text ? std::strlen(text) : 0;
    // a byte: a very long title leaves no room for the note, never wraps
    status_rows.note_column = uint8_t(len + 22 > 255 ? 255 : len + 22);
    pop_draw_context();
}

namespace {

bool same_cell(const CellRecord& a, const CellRecord& b) {
    return a.ch == b.ch && a.attr == b.attr && a.font == b.font && a.underline == b.underline &&
           a.flags == b.flags;
}

// What the position note showed when it was last drawn: the note changes
// with every key, so only the cells that differ are drawn again (in graphics
// mode each cell is a glyph of pixels).  A cell that anything else has drawn
// over since no longer matches its record and is drawn again too.
struct NoteShadow {
    bool valid = false;
    uint8_t column = 0;
    char chars[SCREEN_COLS];
    CellRecord cells[SCREEN_COLS];
};
NoteShadow note_shadow;

}  // namespace

int16_t status_note_room() {
    return int16_t(59 - status_rows.note_column - 2);
}

void status_show_note(const char* text) {
    // A note longer than its field starts further left, over the end of the
    // title: the note is shown whole, with its ")".
    size_t text_len = text ? std::strlen(text) : 0;
    int16_t column = status_rows.note_column;
    if (column < 59 && int(text_len) + 2 > 59 - column)
        column = int16_t(std::max<int>(STATUS_TITLE_COL + 1, 59 - int(text_len) - 2));
    int16_t n = int16_t(59 - column);
    char want[SCREEN_COLS];
    int16_t used = 0;
    if (n > 0 && n <= SCREEN_COLS) {
        std::memset(want, ' ', sizeof want);
        size_t len = text_len;
        want[0] = '(';
        used = 1;
        for (size_t i = 0; i < len && used < n; ++i) want[used++] = text[i];
        if (used < n) want[used++] = ')';
    }
    push_draw_context(field_attribute());
    pen.clip.right = STATUS_TITLE_LAST;
    if (used > 0 && note_shadow.valid && note_shadow.column == column) {
        for (int16_t i = 0; i < n; ++i) {
            int16_t col = int16_t(column + i);
            if (want[i] == note_shadow.chars[i] &&
                same_cell(video_cell_get(STATUS_ROW, col), note_shadow.cells[i]))
                continue;
            screen_goto(STATUS_ROW, col);
            screen_clear_cells(1);
            if (i < used) {
                screen_goto(STATUS_ROW, col);
                screen_put_char((uint8_t)want[i]);
            }
            status_invert_field(col, 1);
            note_shadow.chars[i] = want[i];
            note_shadow.cells[i] = video_cell_get(STATUS_ROW, col);
        }
        pop_draw_context();
        return;
    }
    screen_goto(STATUS_ROW, column);
    screen_clear_cells(n);
    screen_goto(STATUS_ROW, column);
    screen_put_char('(');
    screen_put_text(text);
    screen_put_char(')');
    status_invert_field(column, n);
    note_shadow.valid = used > 0;
    if (note_shadow.valid) {
        note_shadow.column = column;
        for (int16_t i = 0; i < n; ++i) {
            note_shadow.chars[i] = want[i];
            note_shadow.cells[i] = video_cell_get(STATUS_ROW, int16_t(column + i));
        }
    }
    pop_draw_context();
}

const char* status_layout_indicator() {
    if (!settings.own_keyboard_driver) return " *** ";
    if (!layout_alternative_active())
        return settings.latin_layout ? pick_message(CP866(" ЛАТ "), " LAT ") : pick_message(CP866(" РУС "), " RUS ");
    return settings.latin_layout ? " lat " : " nat ";
}

const char* status_month_name(int month) {
    static const char* const english[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                            "jul", "aug", "sep", "oct", "nov", "dec"};
    static const char* const russian_utf8[12] = {"янв", "фев", "мар", "апр", "май", "июн",
                                                 "июл", "фвг", "сен", "окт", "ноя", "дек"};
    if (month < 1 || month > 12) month = 1;
    return pick_message(CP866(russian_utf8[month - 1]), english[month - 1]);
}

void status_format_clock(char* out, int day, int month, int hour, int minute) {
    std::snprintf(out, 15, " %2d %s %2d:%02d ", day % 100, status_month_name(month), hour % 100, minute % 100);
}

void status_show_indicators() {
    push_draw_context(field_attribute());
    screen_goto(STATUS_ROW, STATUS_LAYOUT_COL);
    screen_put_text(status_layout_indicator());
    status_separator(STATUS_LAYOUT_COL + STATUS_LAYOUT_WIDTH);
    status_invert_field(STATUS_LAYOUT_COL, STATUS_LAYOUT_WIDTH);
    DosDateTime now = dos_get_datetime();
    char clock[16];
    status_format_clock(clock, now.day, now.month, now.hour, now.minute);
    screen_goto(STATUS_ROW, STATUS_CLOCK_COL);
    screen_put_text(clock);
    status_invert_field(STATUS_CLOCK_COL, STATUS_CLOCK_WIDTH);
    pop_draw_context();
}

// ----------------------------------------------------------- prompt window

void prompt_window_open(const char* question, int16_t row, int16_t col, int16_t height, int16_t width) {
    int level = prompt_depth < PROMPT_NESTING ? prompt_depth : PROMPT_NESTING - 1;
    PromptSave& s = prompt_saves[level];
    save_window_state(&s.window);
    s.outer_active = pen.outer_clip_active;
    s.saved_clip = pen.saved_clip;
    ++prompt_depth;
    show_message_line(question);
    status_show_indicators();
    push_draw_context(status_rows.menu_attribute);
    int16_t bottom = int16_t(row + height - 1), right = int16_t(col + width - 1);
    define_window(nullptr, 0, row, col, height, width, status_rows.menu_attribute, row, col, bottom, right, row, col,
                  bottom, right);
}

void prompt_window_close() {
    pop_draw_context();
    if (prompt_depth > 0) --prompt_depth;
    int level = prompt_depth < PROMPT_NESTING ? prompt_depth : PROMPT_NESTING - 1;
    const PromptSave& s = prompt_saves[level];
    // origin, clip and attribute came back from the save stack
    WindowGeometry& w = screen_window;
    w.title = s.window.title;
    w.flags = WindowFlags(s.window.flags);
    w.height = s.window.height;
    w.width = s.window.width;
    w.attribute = ScreenAttr(s.window.attribute);
    w.inner_top = s.window.inner_top;
    w.inner_left = s.window.inner_left;
    w.inner_bottom = s.window.inner_bottom;
    w.inner_right = s.window.inner_right;
    w.outer_top = s.window.outer_top;
    w.outer_left = s.window.outer_left;
    w.outer_bottom = s.window.outer_bottom;
    w.outer_right = s.window.outer_right;
    w.first_visible_row = s.window.first_visible_row;
    w.first_visible_col = s.window.first_visible_col;
    w.visible_width = s.window.visible_width;
    w.visible_height = s.window.visible_height;
    pen.outer_clip_active = s.outer_active;
    pen.saved_clip = s.saved_clip;
}

void status_reset() {
    status_rows.save_stack_depth = 0;
    status_rows.note_column = 0;
    mode_field_text[0] = 0;
    prompt_depth = 0;
}
