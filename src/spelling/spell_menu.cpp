// The spelling menu behind the Word item of the main menu, the working-
// dictionary submenu, and the dialog that checks a text word by word.
#include "spelling/spell_menu.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "editor/prompt.h"
#include "keyboard/keyboard.h"
#include "screen/menu_engine.h"
#include "platform/cp866.h"
#include "platform/pc.h"
#include "base/data_files.h"
#include "screen/status.h"
#include "base/settings.h"
#include "base/messages.h"
#include "editor/window_frames.h"
#include "spelling/word_check.h"
#include "spelling/work_dict.h"
#include "text/blocks.h"
#include "text/chars.h"
#include "text/scanner.h"
#include "text/text_store.h"

namespace {

int16_t spelling_remembered = 0;
int16_t work_remembered = 0;
// The answer of the working-dictionary prompts (emptied as the menu opens).
char spell_prompt_buffer[4096];

// Keeps settings.latin_layout as it was, also when an error unwinds.
using LayoutKeeper = LatinLayoutKeeper;

void show_checking_notice() {
    show_top_message(CP866("Идет проверка правильности слов. Для остановки нажмите ESC"),
                     "Spelling checking in process. To stop press ESC");
}

const char* continue_ru() { return CP866("Нажмите ENTER, чтобы продолжить просмотр, ESC-чтобы остановить"); }
const char* const continue_en = "Press ENTER to continue, ESC - to stop";

// While the text is scanned its column counts the bytes of the stored line
// (with the indent), escapes and all; the editor's column counts characters.
// The bytes of the stored character at s; a font or underline switch shows
// no character.
int stored_char_bytes(const uint8_t* s, bool* shows) {
    *shows = true;
    if (s[0] != STORED_ESCAPE) return 1;
    uint8_t d = s[1];
    if (d == '.' || d == '_' || (d >= '0' && d <= '9')) {
        *shows = false;
        return 2;
    }
    return d == STORED_ESCAPE ? 2 : 1;
}

// The editor's column of the stored position `column` on the current line.
int16_t screen_column_of(const TextBuffer* text, int column) {
    const LineNode* line = text->cur_line;
    if (!line || column <= line->indent) return int16_t(column < 0 ? 0 : column);
    const uint8_t* s = reinterpret_cast<const uint8_t*>(line->text);
    int stored = column - line->indent, i = 0, shown = line->indent;
    bool shows = true;
    while (i < stored && s[i]) {
        i += stored_char_bytes(s + i, &shows);
        if (shows) ++shown;
    }
    return int16_t(shown);
}

// The stored position of the editor's column `column` on the current line.
int16_t stored_position_of(const TextBuffer* text, int column) {
    const LineNode* line = text->cur_line;
    if (!line || column <= line->indent) return int16_t(column < 0 ? 0 : column);
    const uint8_t* s = reinterpret_cast<const uint8_t*>(line->text);
    int i = 0, shown = line->indent;
    bool shows = true;
    while (shown < column && s[i]) {
        i += stored_char_bytes(s + i, &shows);
        if (shows) ++shown;
    }
    return int16_t(line->indent + i);
}

bool token_is_checked(const char* w) {
    if (std::strlen(w) < 2) return false;
    for (const char* p = w; *p; ++p)
        if (!char_is_cyrillic(uint8_t(*p)) && *p != '-') return false;
    return true;
}

void work_dictionary_menu() {
    static const MenuItem items[5] = {
        {CP866("Сохранить "), "Save ", CP866("Сохранение рабочего словаря"), "Save work dictionary"},
        {CP866("Загрузить "), "Load ", CP866("Подключение рабочего словаря"), "Load work dictionary"},
        {CP866("ВставитьСлово "), "InsertWord ", CP866("Вставить новое слово в рабочий словарь"),
         "Insert new word into work dictionary"},
        {CP866("УбратьСлово "), "DeleteWord ", CP866("Убрать слово из рабочего словаря"),
         "Delete word from working dictionary"},
        {CP866("Очистить "), "Clear ", CP866("Очистить весь рабочий словарь"),
         "Clear the total working dictionary"},
    };
    int16_t i = run_menu(items, 5, work_remembered);
    if (i < 0) {
        work_remembered = 0;
        return;
    }
    work_remembered = i;
    switch (i) {
    case 0: {
        LayoutKeeper keep;
        settings.latin_layout = 1;
        if (prompt_line(CP866("Введите имя рабочего словаря для записи"), "Enter work dictionary name to save",
                        spell_prompt_buffer)) {
            // Back where it was read from; a new one goes to the user's own
            // directory.
            std::string path = data_user_save_path(spell_prompt_buffer, data_user_file_find(spell_prompt_buffer));
            work_dictionary_save(path.c_str());
        }
        break;
    }
    case 1: {
        LayoutKeeper keep;
        settings.latin_layout = 1;
        if (prompt_line(CP866("Введите имя рабочего словаря для считывания"), "Enter work dictionary name to load",
                        spell_prompt_buffer)) {
            // The current directory first, then the user's own directory.
            std::string path = data_user_file_find(spell_prompt_buffer);
            work_dictionary_load(path.empty() ? spell_prompt_buffer : path.c_str());
        }
        break;
    }
    case 2:
        if (prompt_line(CP866("Введите слово для вставки в рабочий словарь"),
                        "Enter new word for inserting into working dictionary", spell_prompt_buffer))
            work_dictionary_insert(spell_prompt_buffer);
        break;
    case 3:
        if (prompt_line(CP866("Введите слово для удаления из рабочего словаря"),
                        "Enter new word for deletion from working dictionary", spell_prompt_buffer))
            work_dictionary_delete(spell_prompt_buffer);
        break;
    case 4: work_dictionary_clear(); break;
    }
}

}  // namespace

int spell_word_ok(const char* word) { return spell_check_word(word) || work_dictionary_contains(word); }

int check_prompt(const char* ru, const char* en, const char* ru2, const char* en2) {
    flush_input();
    KeyCode k;
    do {
        dos_console_write("\a");
        show_top_message(ru, en);
        show_second_message(ru2, en2);
        k = get_key();
        show_message_line(nullptr);
        show_menu_line(nullptr);
    } while (k != KEY_ENTER && k != KEY_ESC);
    show_checking_notice();
    return k == KEY_ESC;
}

int spell_check_text(TextBuffer* text) {
    scan_options(text->block_mode != 0 ? 1 : 0, 1);
    // The scan counts the stored line's bytes.  A marked block is checked
    // from its first line on, a block of whole lines from that line's start
    // wherever the cursor stood on its last one; without a block the check
    // starts at the cursor.
    block_normalize(text);
    text->column = text->block_mode == 1 ? 0 : stored_position_of(text, text->column);
    show_checking_notice();
    show_menu_line(nullptr);
    int result = 0;
    char word[256];
    // The number in the first eight characters, the word after them.
    char line[8 + 256];
    // The word being checked is painted on the menu line only when the
    // check stops at it or ends: painting every word would cost more than
    // checking it.
    bool any = false;
    for (;;) {
        scan_token(text, word);
        if (!word[0]) break;
        if (!key_buffer_empty()) {
            if (any) show_menu_line(line);
            if (check_prompt(continue_ru(), continue_en, CP866("Вы хотите остановить проверку"),
                             "Do you want to stop checking")) {
                text->column = screen_column_of(text, text->column);
                result = 1;
                break;
            }
        }
        if (!token_is_checked(word)) continue;
        std::snprintf(line, sizeof line, "%4d    ", int(text_line_no(text)));
        std::snprintf(line + 8, sizeof line - 8, "%s", word);
        any = true;
        if (spell_word_ok(word)) continue;
        std::memcpy(line, pick_message(CP866("ОШИБКА: "), "ERROR:  "), 8);
        if (check_prompt(continue_ru(), continue_en, line, line)) {
            // Back on the word's first character (the word holds no
            // escapes: they end a token); on a word joined over a line end,
            // on the first character of its part on this line.
            int back = text->column - int(std::strlen(word));
            if (text->cur_line && back < text->cur_line->indent) back = text->cur_line->indent;
            text->column = screen_column_of(text, back < 0 ? 0 : back);
            result = 1;
            break;
        }
        std::memcpy(line, "------> ", 8);
        if (!check_prompt(CP866("Чтобы вставить слово в словарь нажмите ENTER, иначе-ESC"),
                          "To enter word into word dictionary press ENTER, otherwize-ESC", line, line))
            work_dictionary_insert(word);
        any = false;                                 // the dialog's line stays
    }
    // The last word checked, as the line would show it had every word been
    // painted.
    if (any && !result) show_menu_line(line);
    text->block_mode = 0;
    return result;
}

void spelling_menu() {
    if (!settings.spelling_available) {
        message_wait_key(CP866("Словарь не был подключен при загрузке"), "Vocabulary is absent");
        return;
    }
    char ru_state[64], en_state[32];
    std::snprintf(ru_state, sizeof ru_state, "%s%s", CP866("Проверка:"),
                  settings.spelling_on_typing ? CP866("ВКЛЮЧЕНА ") : CP866("ВЫКЛЮЧЕНА "));
    std::snprintf(en_state, sizeof en_state, "Checking:%s", settings.spelling_on_typing ? "ON " : "OFF ");
    const MenuItem items[3] = {
        {CP866("Проверить "), "CheckSpelling ", CP866("Проверить правильность слов в выделенном фрагменте"),
         "Check words spelling in highlighted text"},
        {ru_state, en_state, CP866("Переключение режима активности проверки слов"),
         "Switch spelling checking on and off"},
        {CP866("РабочийСловарь "), "WorkingDictionary ", CP866("Операции над рабочим словарем"),
         "Operations on working dictionary"},
    };
    spell_prompt_buffer[0] = 0;
    int16_t i = run_menu(items, 3, spelling_remembered);
    if (i < 0) {
        spelling_remembered = 0;
        return;
    }
    spelling_remembered = i;
    switch (i) {
    case 0: spell_check_text(window_table.slots[window_table.current].text); break;
    case 1: settings.spelling_on_typing = int16_t(!settings.spelling_on_typing); break;
    case 2: work_dictionary_menu(); break;
    }
}
