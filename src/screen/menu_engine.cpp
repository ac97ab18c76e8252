// The bar-menu engine: the bar text, the item start table and the choice.
#include "screen/menu_engine.h"

#include <cstring>

#include "keyboard/keyboard.h"
#include "screen/status.h"
#include "screen/window.h"
#include "base/messages.h"
#include "text/chars.h"

MenuBar menu_bar;

void build_menu_bar(const MenuItem* table, int16_t count) {
    if (count > MENU_ITEMS_MAX) count = MENU_ITEMS_MAX;
    size_t len = 0;
    menu_bar.item_start[0] = 0;
    menu_bar.text[0] = 0;
    for (int16_t i = 0; i < count; ++i) {
        const char* label = pick_message(table[i].ru_label, table[i].en_label);
        if (!label) label = "";
        size_t n = std::strlen(label);
        if (len + n >= MENU_BAR_SIZE) n = MENU_BAR_SIZE - 1 - len;   // never past the buffer
        std::memcpy(menu_bar.text + len, label, n);
        len += n;
        menu_bar.text[len] = 0;
        menu_bar.item_start[i + 1] = (int16_t)len;
    }
}

namespace {

void highlight(int16_t current) {
    window_invert_cells(1, menu_bar.item_start[current],
                        (int16_t)(menu_bar.item_start[current + 1] - menu_bar.item_start[current] - 1));
}

int16_t hot_item_of(unsigned char c, int16_t count) {
    for (int16_t i = 0; i < count; ++i) {
        if (menu_bar.item_start[i] == menu_bar.item_start[i + 1]) continue;   // an empty label
        if ((unsigned char)menu_bar.text[menu_bar.item_start[i]] == c) return i;
    }
    return -1;
}

// A hot key: the first item whose label starts with the key's capital, else
// with the capital of the same key's letter in the other layout (Т answers
// to n, N to т).
int16_t hot_item(KeyCode key, int16_t count) {
    unsigned char c = (unsigned char)char_upper((unsigned char)key);
    int16_t i = hot_item_of(c, count);
    if (i >= 0) return i;
    unsigned char other = key_other_layout_letter(c);
    return other ? hot_item_of((unsigned char)char_upper(other), count) : -1;
}

}  // namespace

int16_t run_menu(const MenuItem* table, int16_t count, int16_t initial) {
    if (count > MENU_ITEMS_MAX) count = MENU_ITEMS_MAX;
    if (count <= 0) {
        menu_bar.exit_key = 0;
        return -1;
    }
    define_window(nullptr, 0, 0, 0, 2, 80, 0x07, 0, 0, 1, 79, 0, 0, 1, 79);
    show_message_line(nullptr);
    show_menu_line(nullptr);
    build_menu_bar(table, count);
    window_write_text(1, 0, menu_bar.text);
    int16_t current = (initial >= 0 && initial < count) ? initial : 0;
    for (;;) {
        window_clear_cells(0, 0, 80);
        const char* help = pick_message(table[current].ru_help, table[current].en_help);
        window_write_text(0, 0, help ? help : "");
        highlight(current);
        window_set_cursor(1, menu_bar.item_start[current]);
        window_set_cursor(1, menu_bar.item_start[current]);
        KeyCode key = get_key();
        menu_bar.exit_key = key;
        highlight(current);
        switch (key) {
        case ' ':
        case KEY_RIGHT:
            current = (int16_t)((current + 1) % count);
            break;
        case KEY_LEFT:
            current = (int16_t)((count + current - 1) % count);
            break;
        case KEY_HOME:
            current = 0;
            break;
        case KEY_END:
            current = (int16_t)(count - 1);
            break;
        case KEY_ENTER:
            menu_bar.exit_key = 0;
            return current;
        case KEY_ESC:
        case KEY_F10:
            return -1;
        default:
            if (key_alt_digit_index(key) >= 0) return -1;
            menu_bar.exit_key = 0;
            if (key > 0) {
                int16_t i = hot_item(key, count);
                if (i >= 0) return i;
            }
            break;
        }
    }
}
