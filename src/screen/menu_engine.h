// The bar-menu engine.  Every menu of the program is a bar on the two top
// screen rows: row 1 shows the labels side by side with the highlighted one
// inverted, row 0 the help line of the highlighted item.  A submenu is just
// another bar on the same rows.  The engine lets the user pick an item and
// returns its index; what the index does is the calling menu's business.
#pragma once
#include <cstdint>
#include "keyboard/keycodes.h"

// One entry of a bar: label and help line in Russian (CP866) and English.
// Every label ends with its own separating blank(s); the hot key of an item
// is the first character of its label as shown.
struct MenuItem {
    const char* ru_label;
    const char* en_label;
    const char* ru_help;
    const char* en_help;
};

// Room of the bar text: the longest concatenation of labels of any menu.
enum { MENU_BAR_SIZE = 512, MENU_ITEMS_MAX = 32 };

// The labels of the menu being shown, concatenated in the current language
// (only the first 80 columns are visible).
// menu_item_start[0] is 0 and menu_item_start[i + 1] the bar length after
// label i; item i takes columns start[i] .. start[i + 1] - 2.

// 0 after an item was chosen; otherwise the key that closed the menu (ESC,
// F10, ALT-1..ALT-0), or the editor key a menu command leaves for the
// editor.  The main menu hands it back to the main loop.
struct MenuBar {
    char text[MENU_BAR_SIZE] = {};
    int16_t item_start[MENU_ITEMS_MAX + 1] = {};
    KeyCode exit_key = 0;
};
extern MenuBar menu_bar;

// Fills menu_bar_text and menu_item_start from the labels of the table.
void build_menu_bar(const MenuItem* table, int16_t count);

// Shows the bar and lets the user choose, starting on `initial`.  Returns
// the chosen index (ENTER or a hot key) or -1 (ESC, F10, ALT-digit; the key
// stays in menu_exit_key).  The two-row menu window stays current.
int16_t run_menu(const MenuItem* table, int16_t count, int16_t initial);
