// The configuration menu (window set-up, message language, tab stops,
// saving and loading SETUP.SKR) and the definition of a key macro.
#include <cstdio>
#include <cstring>

#include "editor/prompt.h"
#include "keyboard/macros.h"
#include "screen/menu_engine.h"
#include "menus/menus.h"
#include "platform/cp866.h"
#include "shell/config.h"
#include "base/settings.h"
#include "base/messages.h"
#include "editor/window_frames.h"
#include "text/chars.h"
#include "text/heap.h"
#include "text/text_store.h"

namespace {

const MenuItem* configuration_table() {
    static const MenuItem table[5] = {
        {CP866("Окно "), "Window ", CP866("Установка размеров, положения и цветов текущего окна"),
         "Change window size, position and color"},
        {CP866("Английский "), "Russian ", CP866("Переход на английский язык в сообщениях и подсказках"),
         "Switch to Russian for messages and help"},
        {CP866("Табуляция "), "Tabulation ", CP866("Установка позиций табуляции"), "Tab stops setting"},
        {CP866("Сохранить "), "Save ", CP866("Сохранение конфигурации редактора в файле SETUP.SKR"),
         "Save configuration in file SETUP.SKR"},
        {CP866("Загрузить "), "Load ", CP866("Загрузка конфигурации редактора из файла"), "Load configuration from file"},
    };
    return table;
}

// Positions 0-254 of the ruler are the ones the Tabulation command edits.
enum { RULER_EDITED = 255 };

void tabulation_command() {
    for (int i = 0; i < RULER_EDITED; ++i)
        if (settings.tab_ruler[i] != '!') settings.tab_ruler[i] = ' ';
    settings.tab_ruler[RULER_EDITED] = 0;
    prompt_line(CP866("Укажите восклицательными знаками позиции табулятора"),
                "Mark tab stops with exclamation marks '!'", settings.tab_ruler);
    // The ruler ends after its last stop: blanks behind it mark nothing (after
    // ESC the offered line of blanks comes back whole).
    size_t end = std::strlen(settings.tab_ruler);
    while (end > 0 && settings.tab_ruler[end - 1] == ' ') --end;
    for (size_t i = end; i < RULER_EDITED; ++i) settings.tab_ruler[i] = 0;
}

void config_load_command() {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%s", "SETUP.SKR");
    prompt_line(CP866("Введите имя файла, из которого должна быть считана конфигурация"),
                "Enter configuration file name", buffer);
    // after ESC the name offered is loaded
    const char* p = buffer;
    while (*p == ' ') ++p;
    // Loading a configuration forgets the windows' file names, but a text
    // that was changed stays unsaved: Save and Exit must still see it.
    uint8_t modified[WINDOW_COUNT];
    for (int i = 0; i < WINDOW_COUNT; ++i) modified[i] = window_table.slots[i].modified;
    config_load(p);
    for (int i = 0; i < WINDOW_COUNT; ++i) window_table.slots[i].modified |= modified[i];
    // The windows may have new places, sizes and colours, and no longer name
    // their files: the screen shows them as they now are.
    redraw_all_windows();
}

}  // namespace

void configuration_menu() {
    int16_t i = run_menu(configuration_table(), 5, 0);
    switch (i) {
    case 0:
        window_setup_dialog();
        redraw_all_windows();
        break;
    case 1:
        settings.message_language = !settings.message_language;
        break;
    case 2:
        tabulation_command();
        break;
    case 3:
        config_save();
        break;
    case 4:
        config_load_command();
        break;
    default:
        break;
    }
}

void macro_definition() {
    TextBuffer* text = static_cast<TextBuffer*>(mem_alloc_raw(sizeof(TextBuffer)));
    if (!text) return;
    text_init(text);
    if (edit_in_prompt_window(pick_message(CP866("Нажмите буквенную клавишу"), "Enter letter key"), text, 0, 1, 0, 1,
                              80)) {
        text_move_top(text);
        char chars[256];
        uint8_t attrs[256];
        chars[0] = 0;
        // An empty answer names no key: nothing is bound.
        if (line_get(text, chars, attrs) && chars[0]) {
            uint8_t c = (uint8_t)char_upper((unsigned char)chars[0]);
            text_free(text);
            text = macro_text_of(c);
            if (edit_in_prompt_window(pick_message(CP866("Введите макропоследовательность"), "Enter macrocommand"), text,
                                      0, 1, 0, 1, 80))
                macro_define(c, text);
        }
    }
    text_free(text);
}
