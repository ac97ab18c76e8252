// The print menu: font set, quality, left field, paper and destination.
#include "printing/print_menu.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/prompt.h"
#include "screen/menu_engine.h"
#include "platform/cp866.h"
#include "base/printer_driver.h"
#include "base/print_units.h"
#include "base/settings.h"
#include "editor/window_frames.h"
#include "printing/print_output.h"
#include "text/para.h"

namespace {

// Shows the print menu in a loop and applies what the user picks straight to the shared settings,
// until Start, Preview or Esc ends it. Each pass rebuilds the captions and the item table from the
// settings, selects the font set and quality, and refits the windows' margins before a choice is
// read. These constants are both the rows of that table and the cases of the switch, so a new item
// needs the same place in both.
enum { PRINT_START, PRINT_FONTS, PRINT_QUALITY, PRINT_LEFT_FIELD, PRINT_PAPER, PRINT_DESTINATION,
       PRINT_PREVIEW, PRINT_MENU_COUNT };

// The item table holds pointers into these buffers, so they must be filled before run_menu gets
// it; each pass overwrites them.
char fonts_ru[160], fonts_en[160];
char quality_ru[40], quality_en[40];
char left_ru[40], left_en[40];
char printer_ru[120], printer_en[120];

// The printer item names the printer SKRIBAN_PRINTER gives.
void printer_item_texts() {
    // The cut counts bytes, so it comes after the conversion to CP866, where a character is one
    // byte. /home/user/out/print.pdf has 24 characters and becomes ...r/out/print.pdf, which has
    // 18.
    std::string name = cp866_from_utf8(printer_destination_name());
    if (name.size() > 18) name = "..." + name.substr(name.size() - 15);
    const char* sep = name.empty() ? "" : ":";
    std::snprintf(printer_ru, sizeof printer_ru, "%s%s%s ", CP866("ПРИНТЕР"), sep, name.c_str());
    std::snprintf(printer_en, sizeof printer_en, "PRINTER%s%s ", sep, name.c_str());
}

}  // namespace

int print_menu() {
    PrinterDriver& d = printer_driver;
    // A number the current driver has no set for falls back to the first set. With no sets at all
    // it also becomes 0, and the name below is then empty.
    if (settings.print_font_set >= d.font_set_count || settings.print_font_set < 0) settings.print_font_set = 0;
    int16_t item = 0;
    for (;;) {
        if (settings.print_left_field < 0) settings.print_left_field = 0;
        if (settings.print_left_field > 100) settings.print_left_field = 100;
        const char* set_name =
            d.font_sets && settings.print_font_set < d.font_set_count && d.font_sets[settings.print_font_set].name
                ? d.font_sets[settings.print_font_set].name
                : "";
        std::snprintf(fonts_ru, sizeof fonts_ru, "%s%s ", CP866("Гарнитура:"), set_name);
        std::snprintf(fonts_en, sizeof fonts_en, "Fonts:%s ", set_name);
        std::snprintf(quality_ru, sizeof quality_ru, "%s%d ", CP866("Качество:"), int(settings.print_quality));
        std::snprintf(quality_en, sizeof quality_en, "Quality:%d ", int(settings.print_quality));
        std::snprintf(left_ru, sizeof left_ru, "%s%d ", CP866("ЛевоеПоле:"), int(settings.print_left_field));
        std::snprintf(left_en, sizeof left_en, "LeftField:%d ", int(settings.print_left_field));
        printer_item_texts();
        // Built anew on each pass because the paper and destination captions are chosen while the
        // table is filled.
        const MenuItem table[PRINT_MENU_COUNT] = {
            {CP866("Начать "), "Start ", CP866("Начать распечатку"), "Start printing"},
            {fonts_ru, fonts_en, CP866("Выбор коплекта шрифтов - клавишей ENTER"), "Select font complex - hit ENTER"},
            {quality_ru, quality_en, CP866("Выбор уровня качества для графических шрифтов"),
             "Select quality level for graphics fonts"},
            {left_ru, left_en, CP866("Задание сдвига текста от левого края бумаги в мм."),
             "Left margin (distance from the left border of paper) in mm."},
            {settings.print_paper_kind ? CP866("ЛИСТЫ ") : CP866("ЛЕНТА "), settings.print_paper_kind ? "SHEETS " : "SCROLL ",
             CP866("Выбор типа бумаги клавишей ENTER (отдельные ЛИСТЫ, сплошная ЛЕНТА)"),
             "Kind of paper (SHEETS, SCROLL) hit ENTER"},
            {settings.print_destination ? printer_ru : CP866("ФАЙЛ "), settings.print_destination ? printer_en : "FILE ",
             CP866("Выбор получателя выдачи: ПРИНТЕР или ФАЙЛ"), "Select output destination: PRINTER or FILE"},
            {CP866("Просмотр "), "Preview ", CP866("Страницы распечатки - в файлы PNG для просмотра"),
             "Print the pages into PNG pictures to look at"},
        };
        // This must come before the margins are recomputed, as they are derived from the widths of
        // the set selected here.
        print_select(settings.print_quality, settings.print_font_set);
        // Character widths follow the font set: the margins follow them.
        for (int i = 0; i < WINDOW_COUNT; i++)
            if (window_table.slots[i].text) margin_from_print_width(window_table.slots[i].text);
        int16_t choice = run_menu(table, PRINT_MENU_COUNT, item);
        if (choice < 0) return 0;
        item = choice;
        switch (choice) {
        case PRINT_START:
            return 1;
        case PRINT_PREVIEW:
            return 2;
        case PRINT_FONTS:
            // Steps round the sets: with three, 0, 1, 2 and back to 0. The test keeps a driver
            // without sets from causing a division by zero.
            if (d.font_set_count > 0) settings.print_font_set = int16_t((settings.print_font_set + 1) % d.font_set_count);
            break;
        case PRINT_QUALITY:
            // Quality counts from 1, so the remainder is taken before adding: with three levels 1
            // goes to 2, 2 to 3 and 3 to 1.
            if (d.quality_levels > 0) settings.print_quality = int16_t(settings.print_quality % d.quality_levels + 1);
            break;
        case PRINT_LEFT_FIELD: {
            char buffer[256];
            std::snprintf(buffer, sizeof buffer, "%d", int(settings.print_left_field));
            if (prompt_line(CP866("Введите размер отступа от левого края бумаги (в мм.)"), "Enter left margin (in mm.)",
                            buffer)) {
                // Text that is not a number reads as 0. The limits apply to the long value,
                // because 40000 narrowed to int16_t first would turn negative and end as 0 instead
                // of 100.
                long v = std::strtol(buffer, nullptr, 10);
                if (v > 100) v = 100;
                if (v < 0) v = 0;
                settings.print_left_field = int16_t(v);
            }
            break;
        }
        case PRINT_PAPER:
            settings.print_paper_kind = settings.print_paper_kind ? 0 : 1;
            break;
        case PRINT_DESTINATION:
            settings.print_destination = settings.print_destination ? 0 : 1;
            break;
        default:
            break;
        }
    }
}
