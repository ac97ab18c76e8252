// The Text menu (save, load, erase, write to, configuration, macro, reload
// in another encoding, print),
// the command interpreter and the end of the program.
#include <cstdio>
#include <cstring>
#include <string>

#include "editor/edit_loop.h"
#include "editor/prompt.h"
#include "editor/status_texts.h"
#include "filer/chooser.h"
#include "filer/expand_file.h"
#include "screen/menu_engine.h"
#include "menus/menus.h"
#include "platform/cp866.h"
#include "printing/print_menu.h"
#include "platform/pc.h"
#include "screen/adapter.h"
#include "screen/status.h"
#include "screen/window.h"
#include "base/settings.h"
#include "keyboard/keyboard.h"
#include "base/messages.h"
#include "editor/window_frames.h"
#include "text/encoding.h"
#include "text/history.h"
#include "text/text_file.h"
#include "text/text_store.h"

// The name or pattern the Load command offers ("*.*" at first).
static char file_pattern[4096] = "*.*";

namespace {

int16_t text_remembered = 0;

enum { TEXT_SAVE, TEXT_LOAD, TEXT_ERASE, TEXT_WRITE_TO, TEXT_CONFIGURATION, TEXT_MACRO, TEXT_RELOAD,
       TEXT_PRINT, TEXT_MENU_COUNT };

const MenuItem* text_table() {
    static const MenuItem table[TEXT_MENU_COUNT] = {
        {CP866("Сохранить "), "Save ", CP866("Сохранение текста из текущего окна в файле на диске"),
         "Save window text into the file on the disk"},
        {CP866("Загрузить "), "Load ", CP866("Загрузка текста из файла на диске в текущее окно"),
         "Load text from disk file into current window"},
        {CP866("Очистить "), "Erase ", CP866("Уничтожение текста в текущем окне"),
         "Erasure of text in current window"},
        {CP866("Переписать "), "WriteTo ", CP866("Запись текста в новый файл"), "Write text into the new file"},
        {CP866("Конфигурация "), "Configuration ",
         CP866("Установка и сохранение конфигурации: окна, табуляции, режимы"),
         "Setting editor configuration: windows, tab stops, modes"},
        {CP866("Макро "), "Macro ", CP866("Определение макрокоманды"), "Definition of macrokey"},
        {CP866("Читать как "), "Reload as ",
         CP866("Повторное считывание файла текущего окна в другой кодировке"),
         "Read file of current window again in another encoding"},
        {CP866("Печать "), "Print ", CP866("Печать текста текущего окна"), "Print current window edited "},
    };
    return table;
}

const char* write_prompt_ru() { return CP866("Введите имя файла, в который будет записываться текст из окна"); }
const char* const write_prompt_en = "Enter file name for text writing";

// Keeps settings.latin_layout as it was, also when an error unwinds.
using LayoutKeeper = LatinLayoutKeeper;

void set_file_name(WindowSlot& w, const std::string& name) {
    std::snprintf(w.file_name, FILE_NAME_SIZE, "%s", name.c_str());
}

// Saves the window's text under its name; 1 when written.  The busy note
// of the save gives way to the window's modes again when it is over.
int save_window(WindowSlot& w) {
    int saved = text_save(w.text, w.file_name);
    char field[20];
    mode_field_build(w.text, field);
    status_show_mode_field(field);
    if (!saved) return 0;
    w.modified = 0;
    history_mark_saved(w.text);
    return 1;
}

bool file_is_read_write(const char* name) {
    if (!dos_file_exists(name)) return false;
    int h = dos_open(name, DOS_READWRITE);
    if (h < 0) return false;
    dos_close(h);
    return true;
}

void write_to(WindowSlot& w) {
    std::string old_name = w.file_name;
    if (!prompt_file_name(write_prompt_ru(), write_prompt_en, w.file_name)) return;
    if (!w.file_name[0]) return;   // no name, nothing to write
    if (file_is_read_write(w.file_name)) {
        for (;;) {
            KeyCode k = message_wait_key(
                CP866("Такой файл уже есть. ВВОД-записать поверх его, ESC-не делать запись"),
                "Such file already exist. ENTER-write into it, ESC-do not write");
            if (k == KEY_ESC) return;   // the new name stays the window's name
            if (k == KEY_ENTER) break;
        }
    }
    set_file_name(w, std::string(expand_file_name(w.file_name)));
    // A save to the new name that failed leaves the window its old name.
    if (!save_window(w)) set_file_name(w, old_name);
}

void erase_window(WindowSlot& w) {
    text_clear(w.text);
    // a block marked in the old lines has nothing left to stand on
    w.text->block_mode = 0;
    w.text->block_offset = 0;
    w.modified = 0;
    w.file_name[0] = 0;
    window_frame_draw();
    text_window_draw(w.text);
}

bool has_wildcards(const char* s) { return std::strpbrk(s, "*?") != nullptr; }

// The name to load for an answer of the Load prompt: an existing file comes
// back as a full path, a pattern (or no name at all) opens the file chooser.
std::string choose_file_for_load(const char* answer) {
    const char* chosen = choose_file(answer, CHOOSER_LOAD_ROW, CHOOSER_LOAD_COL, CHOOSER_LOAD_ROWS,
                                     CHOOSER_LOAD_COLS, CHOOSER_LOAD_COLOUR);
    std::string name = chosen ? chosen : "";
    if (name.empty() && answer[0] && !has_wildcards(answer))
        message_wait_key(CP866("Нет такого файла"), "No such file");
    return name;
}

void load_into(WindowSlot& w) {
    if (w.modified) {
        message_wait_key(CP866("Текст не был сохранен. Считывание возможно после очистки или сохранения окна"),
                         "Text was not saved. Reading will possible after clearing or saving window");
        return;
    }
    LayoutKeeper keep;
    settings.latin_layout = 1;   // Latin letters for typing a file name
    // Undo brings the old text back, and its name with it.
    history_note_name(w.text, w.file_name);
    history_note_form(w.text);
    erase_window(w);
    std::string answer = file_pattern;
    if (!prompt_host_name(CP866("Задайте имя или шаблон имен файлов"), "Enter file name", answer)) return;
    // blanks around the answer are no part of the name
    while (!answer.empty() && answer.back() == ' ') answer.pop_back();
    // an empty answer opens the file chooser on every file
    std::snprintf(file_pattern, sizeof file_pattern, "%s", answer.c_str());
    // The chooser's box may cover other windows: they are drawn again after it.
    bool chooser = !file_pattern[0] || has_wildcards(file_pattern) || dos_is_directory(file_pattern);
    std::string name = choose_file_for_load(file_pattern);
    if (!name.empty()) {
        set_file_name(w, name);
        // A file that is there but could not be read whole (no memory, a
        // read error) must not be saved over by the empty window: it keeps
        // no name.
        int loaded = text_load(w.text, w.file_name);
        if (!loaded && dos_file_exists(w.file_name)) w.file_name[0] = 0;
        // The text of a cut-off save differs from the file: it is unsaved.
        w.modified = loaded == 2;
        if (loaded != 2) history_mark_saved(w.text);
    }
    if (chooser) redraw_all_windows();
}

// The encodings Reload offers, in the order of TextEncoding, then the guess.
const MenuItem* encoding_table() {
    static const MenuItem table[] = {
        {"866 ", "866 ", CP866("Кодировка CP866, как у файлов ДОС"), "Code page CP866, as DOS files"},
        {"UTF-8 ", "UTF-8 ", CP866("Юникод UTF-8, как у файлов Linux"), "Unicode UTF-8, as Linux files"},
        {"1251 ", "1251 ", CP866("Кодировка CP1251"), "Code page CP1251"},
        {"KOI8-R ", "KOI8-R ", CP866("Кодировка KOI8-R"), "Code page KOI8-R"},
        {CP866("Авто "), "Auto ", CP866("Кодировка определяется по тексту файла"),
         "Encoding is guessed from the file's text"},
    };
    return table;
}
enum { ENCODING_AUTO = 4, ENCODING_ITEMS = 5 };

// Reads the window's file again in an encoding the user picks (or guessed
// anew).  Undo brings the text before it back, with its encoding.
void reload_as(WindowSlot& w) {
    if (!w.file_name[0]) {
        message_wait_key(CP866("У текста в окне нет файла"), "Text in window has no file");
        return;
    }
    int16_t i = run_menu(encoding_table(), ENCODING_ITEMS, int16_t(text_form(w.text).encoding));
    if (i < 0) return;
    if (w.modified) {
        for (;;) {
            KeyCode k = message_wait_key(CP866("Текст не был сохранен. ВВОД-считать файл заново, ESC-не считывать"),
                                         "Text was not saved. ENTER-read file again, ESC-do not read");
            if (k == KEY_ESC) return;
            if (k == KEY_ENTER) break;
        }
    }
    history_note_name(w.text, w.file_name);
    history_note_form(w.text);
    struct ForcedKeeper {
        int saved = encoding_state.forced;
        ~ForcedKeeper() { encoding_state.forced = saved; }
    } keep;
    encoding_state.forced = i == ENCODING_AUTO ? -1 : i;
    int loaded = text_load(w.text, w.file_name);
    if (!loaded && !dos_file_exists(w.file_name)) return;   // gone: the text stays as it was
    if (!loaded) w.file_name[0] = 0;   // read only in part: not to be saved over the file
    w.modified = loaded == 2;
    if (loaded != 2) history_mark_saved(w.text);
    window_frame_draw();
    text_window_draw(w.text);
}

}  // namespace

void text_menu() {
    for (;;) {
        WindowSlot& w = window_table.slots[window_table.current];
        if (text_remembered == TEXT_SAVE || text_remembered == TEXT_LOAD)
            text_remembered = w.modified ? TEXT_SAVE : TEXT_LOAD;
        int16_t i = run_menu(text_table(), TEXT_MENU_COUNT, text_remembered);
        if (i < 0) {
            text_remembered = 0;
            return;
        }
        text_remembered = i;
        switch (i) {
        case TEXT_SAVE:
            if (!w.modified) {
                message_wait_key(CP866("Текст не изменялся. Сохранение не требуется"),
                                 "Text was not changed. Saving is not required");
            } else if (w.file_name[0]) {
                save_window(w);
            } else {
                write_to(w);
                window_frame_draw();
            }
            break;
        case TEXT_WRITE_TO:
            write_to(w);
            window_frame_draw();   // the title shows the new name at once
            break;
        case TEXT_ERASE:
            erase_window(w);
            history_forget(w.text);   // an erased window starts a new history
            text_remembered = TEXT_LOAD;
            break;
        case TEXT_LOAD:
            load_into(w);
            return;
        case TEXT_CONFIGURATION:
            configuration_menu();
            return;
        case TEXT_MACRO:
            macro_definition();
            return;
        case TEXT_RELOAD:
            reload_as(w);
            return;
        case TEXT_PRINT:
            print_current_text();
            return;
        default:
            return;
        }
    }
}

void command_shell() {
    int16_t was_graphics = run_state.graphics_mode;
    if (run_state.graphics_mode) screen_toggle_graphics();
    define_window(nullptr, 0, 0, 0, 25, 80, 0x07, 0, 0, 24, 79, 0, 0, 24, 79);
    draw_window();
    window_write_text(0, 0, pick_message(CP866("Для возврата в СКРИБАН используйте команду EXIT"),
                                         "Type EXIT to return to SKRIBAN"));
    if (FrontEnd* fe = pc_front_end()) fe->present();
    // The interpreter is started directly (no command line is built), so no
    // part of its name is ever read as a command.
    const char* program = dos_getenv("COMSPEC");
    if (!program || !*program) program = dos_getenv("SHELL");
    if (!program || !*program) program = "/bin/sh";
    const char* argv[] = {program, nullptr};
    dos_exec(program, argv);   // its result is not examined
    if (was_graphics && !run_state.graphics_mode) screen_toggle_graphics();
    redraw_all_windows();
}

void exit_command() {
    for (int n = 0; n < WINDOW_COUNT; ++n) {
        WindowSlot& w = window_table.slots[n];
        if (!w.modified) continue;
        window_table.current = (uint8_t)n;
        window_table.next = (uint8_t)n;
        window_frame_draw();
        text_window_draw(w.text);
        KeyCode k = message_wait_key(
            CP866("В окне несохраненный текст. ENTER-сохранить, ESC-не сохранять, ПРОБЕЛ-не выходить"),
            "Unsaved text in this window. ENTER-save it, ESC-do not save, SPACE-do not exit");
        if (k == KEY_ENTER) {
            if (!w.file_name[0]) {
                if (!prompt_file_name(write_prompt_ru(), write_prompt_en, w.file_name)) return;
                if (!w.file_name[0]) return;   // no name: the text stays to be saved
                set_file_name(w, std::string(expand_file_name(w.file_name)));
                window_frame_draw();   // the frame shows the new name
                text_window_draw(w.text);
            }
            if (!save_window(w)) return;
        } else if (k == KEY_ESC) {
            continue;   // the text is given up
        } else {
            return;     // editing goes on in this window
        }
    }
    if (run_state.graphics_mode) screen_toggle_graphics();
    if (run_state.graphics_mode) screen_toggle_graphics();
    dos_exit(0);
}
