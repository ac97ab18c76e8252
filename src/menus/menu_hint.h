// Rows 0 and 1 while no menu is open: the F10 hint and the main menu bar.
#pragma once

// Rebuilds the main menu bar, writes the F10 hint on row 0 and the bar on
// row 1.
void show_menu_hint();

// The twelve items of the main menu (labels and help lines).
struct MenuItem;
const MenuItem* main_menu_table();
enum { MAIN_MENU_COUNT = 12 };
