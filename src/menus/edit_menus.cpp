// The Paragraph, Block, Pages, Find, Replace, Label, Jump and Font commands.
// Most of them either set a value of the current window's text through a
// prompt or a toggle, or "press" an editor key by leaving it in
// menu_exit_key.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>

#include "screen/menu_engine.h"
#include "menus/menus.h"
#include "platform/cp866.h"
#include "base/print_units.h"
#include "screen/status.h"
#include "base/settings.h"
#include "base/messages.h"
#include "editor/window_frames.h"
#include "editor/prompt.h"
#include "text/blocks.h"
#include "text/chars.h"
#include "text/pages.h"
#include "text/para.h"
#include "text/search.h"
#include "text/text_store.h"

// One line number per label letter А..Я (32), shared by all windows.
enum { LABEL_COUNT = 32 };
// Entries are zero-based line numbers as text_line_no gives them, at index letter code - 0x80.
// Being static the table starts as zeros, so a jump to a letter that was never set goes to the
// first line. The entries are plain numbers: nothing in these commands adjusts them when lines are
// inserted or deleted, and a label set in one window leads to the same line number in another.
static int32_t label_table[LABEL_COUNT];

namespace {

// The item each menu opens on next time. Cancelling a menu puts its value back to 0. A value must
// stay below the item count passed to run_menu, which matters for the block menu, whose count
// varies.
int16_t paragraph_remembered = 0;
int16_t margins_remembered = 0;
int16_t block_remembered = 0;
int16_t pages_remembered = 0;
int16_t font_remembered = 0;

// An index outside the window table falls back to slot 0, so the reference is always to a real
// entry. The slot is looked up again on each call and follows window_table.current.
WindowSlot& slot() { return window_table.slots[window_table.current < WINDOW_COUNT ? window_table.current : 0]; }
TextBuffer* text() { return slot().text; }

// A label with a value behind its colon: both languages in buffers of their
// own; the value goes into the current language's text at its offset.
struct ValueLabel {
    // Menu tables keep pointers to these two buffers, so a ValueLabel has to outlive its table;
    // the ones here are namespace-scope objects. Text longer than 47 bytes is cut by snprintf.
    char ru[48];
    char en[48];
    int ru_offset, en_offset;
    // The offsets are byte positions just behind the colon, counted separately for each language:
    // "Left:" has 5 characters, so its value starts at 5. They must lie inside the 48-byte
    // buffers, because set subtracts them from the buffer size, and they must be corrected
    // whenever the label wording changes.
    void init(const char* ru_text, const char* en_text, int ro, int eo) {
        std::snprintf(ru, sizeof ru, "%s", ru_text);
        std::snprintf(en, sizeof en, "%s", en_text);
        ru_offset = ro;
        en_offset = eo;
    }
    // Overwrites everything from the offset on, including the terminator: "Left:999 " with the
    // value "5 " becomes "Left:5 ". Only the buffer of the current language changes; the other one
    // keeps its old or placeholder value, which is why the menus set their labels again before
    // each run_menu.
    void set(const char* ru_value, const char* en_value) {
        if (settings.message_language)
            std::snprintf(ru + ru_offset, sizeof ru - (size_t)ru_offset, "%s", ru_value);
        else
            std::snprintf(en + en_offset, sizeof en - (size_t)en_offset, "%s", en_value);
    }
    void set(const char* value) { set(value, value); }
};

// A fingerprint of every line of a text (indent and stored form), to tell
// whether a whole-text operation changed it.  The cursor comes back.
uint64_t text_fingerprint(TextBuffer* t) {
    // The position is saved before the walk to the top, since line number, row and column all
    // change with it.
    int32_t line = text_line_no(t);
    int16_t row = t->row, column = t->column;
    uint64_t h = 1469598103934665603ull;
    // Each step depends on the result of the one before, so the order of lines counts: two swapped
    // lines give a different fingerprint although the set of lines is the same.
    auto mix = [&h](uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    text_move_top(t);
    while (text_has_line(t)) {
        // The stored form hashed a line at a time (a byte at a time would
        // cost a tenth of a whole-text reformat).
        const char* stored = t->cur_line->text;
        // The string_view hashes the stored bytes in place without copying the line. std::hash
        // promises equal results only within one run of the program, so a fingerprint may be
        // compared with another of the same run but not saved to a file.
        mix(std::hash<std::string_view>{}(std::string_view(stored, std::strlen(stored))));
        mix(uint64_t(line_indent(t)) + 1);
        if (!text_next(t)) break;
    }
    mix(uint64_t((uint32_t)text_line_count(t)));
    // text_goto brings back the line; row and column are written after it so that whatever the
    // move did to them is overridden.
    text_goto(t, line);
    t->row = row;
    t->column = column;
    return h;
}

// Runs a whole-text operation and marks the window modified when it
// changed the text: the editor's change tracking does not see it.
template <typename F>
void change_text(F operation) {
    TextBuffer* t = text();
    uint64_t before = text_fingerprint(t);
    try {
        operation(t);
    } catch (...) {
        // Stopped part-way (no memory): what it changed so far counts.
        if (text_fingerprint(t) != before) slot().modified = 1;
        // The exception goes on to the caller after the flag is set: this handler only records the
        // change and does not treat the error as dealt with. The flag is only ever raised here, so
        // earlier unsaved changes are not forgotten.
        throw;
    }
    if (text_fingerprint(t) != before) slot().modified = 1;
}

// A number prompt: the value offered, the answer read back with "%d".
// Returns 1 and sets `value` when accepted and a number was given.
int prompt_number(const char* ru, const char* en, int32_t& value) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%d", (int)value);
    if (!prompt_line(ru, en, buffer)) return 0;
    // strtol leaves end at the start of the buffer when it finds no digits, which tells an empty
    // or wordy answer from a real 0. Text behind the number is ignored: "12abc" gives 12.
    char* end = nullptr;
    long v = std::strtol(buffer, &end, 10);
    if (end == buffer) return 0;   // not a number: the value stays
    // Where long is 64 bits wide the answer can exceed int32_t, so it is brought to the nearest
    // limit before the cast. Range checks for the particular field are left to the caller.
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    value = (int32_t)v;
    return 1;
}

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// ---------------------------------------------------------- paragraph menu

ValueLabel hyphenation_label, justification_label;

MenuItem* paragraph_table() {
    static MenuItem table[6];
    // The table and its labels are filled on the first call only. Later value changes need no
    // refill, because rows 3 and 4 point into the label buffers. The function must run before
    // set_yes_no, since the labels have no text or offsets until init.
    static bool ready = false;
    if (!ready) {
        ready = true;
        hyphenation_label.init(CP866("Перенос:НЕТ   "), "Hyphenation:NO  ", 8, 12);
        justification_label.init(CP866("Выравнивание:НЕТ  "), "Justification:NO  ", 13, 14);
        table[0] = {CP866("Формат "), "Paragr ", CP866("{CTRL-F8} Форматировать текст от текущей строки до конца абзаца"),
                    "{CTRL-F8} Reformat paragraph starting from current line up to end paragraph"};
        table[1] = {CP866("Режим "), "Mode ", CP866("Выбор режима форматирования"), "Select format mode"};
        table[2] = {CP866("ФорматироватьТекст "), "FormatText ", CP866("Переформатировать абзацы во всем тексте ниже курсора"),
                    "Reformat all paragraphs below cursor"};
        table[3] = {hyphenation_label.ru, hyphenation_label.en, CP866("Перенос (НЕТ или ЕСТЬ)"), "Hypenation (NO or YES)"};
        table[4] = {justification_label.ru, justification_label.en, CP866("Выравнивание правого края (НЕТ или ЕСТЬ)"),
                    "Justification (NO or YES)"};
        table[5] = {CP866("Границы "), "Margins ", CP866("Установка границ абзаца"), "Set paragraph margins"};
    }
    return table;
}

const MenuItem* format_mode_table() {
    static const MenuItem table[2] = {
        {CP866("Форматировать "), "Formatting ", CP866("Форматировать абзацы при вводе или при нажатии {CTRL-F8}"),
         "Format paragraphs while entering and by pressing {CTRL-F8}"},
        {CP866("НеФорматировать "), "NoFormat ", CP866("Не форматировать абзацы при вводе текста"), "No format paragraphs"},
    };
    return table;
}

void set_yes_no(ValueLabel& label, bool on) {
    label.set(on ? CP866("ЕСТЬ ") : CP866("НЕТ "), on ? "YES " : "NO ");
}

// ------------------------------------------------------------ margins menu

ValueLabel indentation_label, left_label, right_label;

MenuItem* margins_table() {
    // Row 4, the unit switch, is not filled here: margins_menu writes it with units_item before
    // each run_menu, because its text depends on the window's current setting.
    static MenuItem table[5];
    static bool ready = false;
    if (!ready) {
        ready = true;
        indentation_label.init(CP866("Отступ:999 "), "Indentation:999 ", 7, 12);
        left_label.init(CP866("Левая:999 "), "Left:999 ", 6, 5);
        right_label.init(CP866("Правая:999 "), "Right:999 ", 7, 6);
        table[0] = {CP866("Образец "), "Pattern ",
                    CP866("{SHIFT-F7} Настройка на абзац по образцу.Курсор должен быть в первой строке абзаца"),
                    "{SHIFT-F7} Set margins by pattern.Cursor must be in the first line of the paragr"};
        table[1] = {indentation_label.ru, indentation_label.en, CP866("Установка абзацного отступа"), "Set paragraph indentation"};
        table[2] = {left_label.ru, left_label.en, CP866("Установка левой границы абзаца"), "Set left margin"};
        table[3] = {right_label.ru, right_label.en, CP866("Установка правой границы абзаца"), "Set right margin"};
    }
    return table;
}

// The label names the unit in force now, not the one that choosing the item switches to.
MenuItem units_item(bool millimetres) {
    const char* ru_help = CP866("Выбор единицы измерения для положения правой границы абзаца:знаки или миллиметры");
    const char* en_help = "Switch between two units for right paragraph margin: symbols or millimeters";
    if (millimetres) return {CP866("миллиметров "), "millimeters ", ru_help, en_help};
    return {CP866("знаков "), "symbols ", ru_help, en_help};
}

void set_number(ValueLabel& label, int32_t v) {
    // 24 bytes hold any int32_t with its sign, the blank and the terminator; the longest is
    // "-2147483648 " with 12 characters.
    char value[24];
    std::snprintf(value, sizeof value, "%d ", (int)v);
    label.set(value);
}

// -------------------------------------------------------------- block menu

const MenuItem* block_table() {
    // The order of rows matters twice: block_menu switches on the index, and without a line
    // selection it shows only the first four rows. A command that needs selected lines belongs
    // behind them.
    static const MenuItem table[7] = {
        {CP866("Выделить "), "Select ", CP866("{F3} Начать выделение строкового фрагмента (расширение делать стрелками)"),
         "{F3} Start line selection (to extend selection use arrow keys)"},
        {CP866("Забрать "), "Cut ", CP866("{CTRL-F3} Забрать выделенный фрагмент в 'карман'"),
         "{CTRL-F3} Cut selected text and save it in the 'pocket'"},
        {CP866("Вставить "), "Paste ", CP866("{SHIFT-F4} Вставить перед текущей позицией прямоугольный фрагмент из 'кармана'"),
         "{SHIFT-F4} Paste rectangular 'pocket' contents into current position"},
        {CP866("СнятьВыделение "), "Unselect ", CP866("{F4} Отменить сделанное выделение"), "{F4} Cancel selection"},
        {CP866("Формат "), "Format ", CP866("{CTRL-F8} Форматировать выделенный текст в один абзац"),
         "{CTRL-F8} Reformat selected text into single paragraph"},
        {CP866("Заменить "), "Replace ", CP866("{SHIFT-F2} Произвести замену циклически внутри выделенного фрагмента"),
         "{SHIFT-F2} Replace cyclically inside selected block"},
        {CP866("Шрифт "), "Font ", CP866("Изменить шрифт в выделенном фрагменте"), "Change font in selected block"},
    };
    return table;
}

const MenuItem* block_select_table() {
    static const MenuItem table[2] = {
        {CP866("Строчный "), "Lines ", CP866("{F3} Выделение строчного фрагмента (расширяйте его вериткальными стрелками)"),
         "{F3} Start lines selection (to extend selection use vertical arrow keys)"},
        {CP866("Прямоугольный "), "Rectangular ",
         CP866("{SHIFT-F3} Начать выделение прямоугольного фрагмента (расширяйте его стрелками)"),
         "{SHIFT-F3} Start rectangular selection (to extend selection use arrow keys)"},
    };
    return table;
}

const MenuItem* block_paste_table() {
    static const MenuItem table[2] = {
        {CP866("ВставитьСтроки "), "PasteLines ", CP866("{CTRL-F4} Вставить перед текущей строкой строчный фрагмент из 'кармана'"),
         "{CTRL-F4} Paste lines 'pocket' contents before current line"},
        {CP866("ВставитьПрямоугольник "), "PasteRectangular ",
         CP866("{SHIFT-F4} Вставить перед текущей позицией прямоугольный фрагмент из 'кармана'"),
         "{SHIFT-F4} Paste rectangular 'pocket' before current position"},
    };
    return table;
}

// -------------------------------------------------------------- pages menu

ValueLabel interval_label, height_label, first_page_label;

MenuItem* pages_table() {
    static MenuItem table[7];
    static bool ready = false;
    if (!ready) {
        ready = true;
        interval_label.init(CP866("Шаг:9.9 "), "Interval:9.9 ", 4, 9);
        height_label.init(CP866("Высота:999 "), "Height:999 ", 7, 7);
        first_page_label.init(CP866("НачНомер:999 "), "FirstPg:999 ", 9, 8);
        table[0] = {CP866("Расставить "), "SetPages ", CP866("Расстановка мягких страниц во всем тексте"),
                    "Set soft page delimiters  in the text"};
        table[1] = {interval_label.ru, interval_label.en, CP866("Установка расстояния между строками"),
                    "Set interval for lines count in page"};
        table[2] = {height_label.ru, height_label.en, CP866("Установка высоты страницы"), "Set page height"};
        table[3] = {first_page_label.ru, first_page_label.en, CP866("Установка номера первой страницы"),
                    "Set first page number"};
        table[4] = {CP866("Колонтитул "), "Header ", CP866("Задание строки, размещаемой под номером каждой страницы"),
                    "Define page header"};
        table[5] = {CP866("Убрать "), "Delete ", CP866("Убрать все мягкие разделители страниц"),
                    "Delete all soft page delimiters"};
        table[6] = {CP866("Каталог "), "Contents ",
                    CP866("Подготовить в 'кармане' список заголовков разделов. Затем используйте {CTRL-F4}"),
                    "Insert list of titles into the 'pockect'. Then use {CTRL-F4}"};
    }
    return table;
}

// ------------------------------------------------------------ replace, font

const MenuItem* replace_table() {
    static const MenuItem table[2] = {
        {CP866("НайтиПервое "), "FindFirst ", CP866("{CTRL-F1} Найти первое вхождение. Замену делать клавшей {CTRL-F2}"),
         "{CTRL-F1} Find fisrt occurance. To replace use {CTRL-F2}"},
        {CP866("ЗаменитьГлобально "), "GlobalReplacement ", CP866("{SHIFT-F2} Заменить все вхождения, находящиеся ниже курсора"),
         "{SHIFT-F2} Replace all occurances below cursor"},
    };
    return table;
}

// Both tables have the same rows in the same order and differ only in their help texts, so
// font_menu can use one switch and one remembered index for either.
const MenuItem* font_table(bool block) {
    static const MenuItem plain[4] = {
        {CP866("Номер "), "Number ", CP866("{ALT-F1} Установка текущего шрифта по номеру"), "{ALT-F1} Set current font by number"},
        {CP866("Курсив "), "Italic ", CP866("{ALT-F3} Включение/выключение наклонности символов"),
         "{ALT-F3} Switch on and off charcter inclanation"},
        {CP866("Жирный "), "Boldface ", CP866("{ALT-F4} Включение/выключение жирности символов"), "{ALF-F4} Switch on and off boldface"},
        {CP866("Подчеркивание "), "Underline ", CP866("{ALT-F2} Включение/выключение подчеркивания"),
         "{ALT-F2} Switch on and off underlining"},
    };
    static const MenuItem marked[4] = {
        {CP866("Номер "), "Number ", CP866("{ALT-F1} (при выделении) Обращение наклона букв в выделенном фрагменте"),
         "{ALT-F1} (in highlight) Reverse character inclanation in selected block"},
        {CP866("Курсив "), "Italic ", CP866("{ALT-F3} (при выделении) Обращение наклона букв в выделенном фрагменте"),
         "{ALT-F3} (in highlight) Reverse character inclanation in selected block"},
        {CP866("Жирный "), "Boldface ", CP866("{ALT-F4} (при выделении) Обращение жирности символов в выделенном фрагменте"),
         "{ALF-F4} (in highlight) Reverse boldface in selected block"},
        {CP866("Подчеркивание "), "Underline ", CP866("{ALT-F2} (при выделении) Обращение подчеркивания в выделенном фрагменте"),
         "{ALT-F2} (in highlight) Reverse underlining in selected block"},
    };
    return block ? marked : plain;
}

// A label letter: the capital of the answer's first character, Latin A-Z
// taken as the Cyrillic letter of the same alphabet position.
int label_letter(const char* answer) {
    // Upper case comes first so that small Latin letters fall into the A-Z test as well. Example:
    // 'b' becomes 'B' (66), and 66 + 63 = 129 = 0x81, the second Cyrillic capital in CP866. Other
    // characters pass through unchanged, so callers must check the result against 0x80..0x9F
    // before using it as an index.
    int c = char_upper((unsigned char)answer[0]);
    if (c >= 'A' && c <= 'Z') c += 63;
    return c;
}

const char* letter_a() {
    static const char a[2] = {'\x80', 0};   // the Cyrillic capital А
    return a;
}

}  // namespace

// ------------------------------------------------------------------ menus

void paragraph_menu() {
    MenuItem* table = paragraph_table();
    do {
        // The text and both labels are fetched anew on each round, so a toggle made in the round
        // before shows at once when the menu reopens.
        TextBuffer* t = text();
        set_yes_no(hyphenation_label, (t->flags & TEXT_HYPHENATE) != 0);
        set_yes_no(justification_label, (t->flags & TEXT_JUSTIFY) != 0);
        int16_t i = run_menu(table, 6, paragraph_remembered);
        if (i < 0) {
            paragraph_remembered = 0;
            return;
        }
        paragraph_remembered = i;
        switch (i) {
        case 0:
            menu_bar.exit_key = KEY_CTRL_F8;
            break;
        case 1: {
            // Cancelling this submenu leaves the mode as it was. In each case the function returns
            // without setting an exit key.
            int16_t m = run_menu(format_mode_table(), 2, 0);
            if (m == 0) t->flags |= TEXT_DOC_MODE;
            else if (m == 1) t->flags &= (uint8_t)~TEXT_DOC_MODE;
            return;
        }
        case 2:
            // The wait notice is shown before the formatter starts, as it may run over the whole
            // rest of the text.
            status_show_mode_field(pick_message(CP866("АБЗАЦЫ.ЖДИ"), "FORMAT.WAIT"));
            // The formatter tells whether it changed a line.
            try {
                if (para_format_below(text())) slot().modified = 1;
            } catch (...) {
                // An exception leaves no return value to tell whether a line was changed, so the
                // text is taken as changed.
                slot().modified = 1;
                throw;
            }
            // A nonzero exit key is what ends the loop; the toggles below leave it at 0 and so
            // come back to the menu.
            menu_bar.exit_key = KEY_ESC;
            break;
        case 3:
            t->flags ^= TEXT_HYPHENATE;
            break;
        case 4:
            t->flags ^= TEXT_JUSTIFY;
            break;
        case 5:
            // If the margins menu sets an exit key, the loop here ends with it; after a plain
            // cancel the paragraph menu opens again.
            margins_menu();
            break;
        }
    } while (menu_bar.exit_key == 0);
}

void margins_menu() {
    MenuItem* table = margins_table();
    do {
        TextBuffer* t = text();
        int32_t L = t->left_margin + 1;
        int32_t R = t->right_margin;
        int32_t I = L + t->first_indent;
        int32_t W = t->print_width_mm;
        set_number(indentation_label, I);
        set_number(left_label, L);
        set_number(right_label, W != 0 ? W : R);
        table[4] = units_item(W != 0);
        int16_t i = run_menu(table, 5, margins_remembered);
        if (i < 0) {
            margins_remembered = 0;
            return;
        }
        margins_remembered = i;
        switch (i) {
        case 0:
            menu_bar.exit_key = KEY_SHIFT_F7;
            break;
        case 1:
            prompt_number(CP866("Введите абзацный отступ"), "Enter indentation", I);
            break;
        case 2:
            prompt_number(CP866("Введите левую границу"), "Enter left margin", L);
            break;
        case 3:
            // A nonzero width means the right margin is set in millimetres, so the same menu item
            // asks for a width here and for a column otherwise.
            if (W != 0) {
                if (prompt_number(CP866("Введите ширину печатного поля в миллиметрах"),
                                  "Enter printing width in millimeters", W)) {
                    // The upper limit is the largest value the int16_t field holds. Example for
                    // the margin below: if the width holds 60 symbols and L is 6, R becomes 60 + 6
                    // - 2 = 64, and the zero-based columns 5 to 64 are exactly 60.
                    W = clamp(W, 0, 32767);
                    t->print_width_mm = (int16_t)W;
                    // A width of 0 goes back to symbols and keeps the margin.
                    // The field is as many columns wide as the width holds
                    // symbols, counted from the left margin (L - 1) as at
                    // start-up, so that the width typed is the width kept.
                    if (W != 0) R = clamp(mm_to_symbols(W) + clamp(L, 1, 251) - 2, 0, 250);
                }
            } else {
                prompt_number(CP866("Введите правую границу абзаца"), "Enter right margin", R);
            }
            break;
        case 4:
            // Any nonzero width selects millimetres, so switching them on stores 1. R is not
            // recomputed here; that happens when a width is entered.
            t->print_width_mm = t->print_width_mm == 0 ? 1 : 0;
            break;
        }
        // Out-of-range answers are brought to the nearest value the fields
        // hold before margins_clamp puts them in order.
        L = clamp(L, 1, 251);
        R = clamp(R, 0, 255);
        t->left_margin = (uint8_t)(L - 1);
        t->right_margin = (uint8_t)R;
        t->first_indent = (int8_t)clamp(I - L, -128, 127);
        // Runs after every choice, even one that changed nothing, and needs all three fields
        // written first.
        margins_clamp(t);
    } while (menu_bar.exit_key == 0);
}

void block_menu() {
    TextBuffer* t = text();
    int16_t count = t->block_mode == 1 ? 7 : 4;
    // The menu is shorter when no lines are selected. An index remembered from the seven-item
    // menu, such as 6 for Font, would lie outside the four-item one, so it goes back to the first
    // item.
    if (block_remembered >= count) block_remembered = 0;
    int16_t i = run_menu(block_table(), count, block_remembered);
    block_remembered = i < 0 ? 0 : i;
    switch (i) {
    case 0: {
        int16_t s = run_menu(block_select_table(), 2, 0);
        if (s == 0) menu_bar.exit_key = KEY_F3;
        else if (s == 1) menu_bar.exit_key = KEY_SHIFT_F3;
        // The remembered item moves on to the usual next step: Select leads to Cut, Cut to Paste,
        // Paste to Unselect and Unselect back to Select. This happens even when the submenu is
        // cancelled, in which case no key is pressed.
        block_remembered = 1;
        break;
    }
    case 1:
        menu_bar.exit_key = KEY_CTRL_F3;
        block_remembered = 2;
        break;
    case 2: {
        int16_t s = run_menu(block_paste_table(), 2, 0);
        if (s == 0) menu_bar.exit_key = KEY_CTRL_F4;
        else if (s == 1) menu_bar.exit_key = KEY_SHIFT_F4;
        block_remembered = 3;
        break;
    }
    case 3:
        menu_bar.exit_key = KEY_F4;
        block_remembered = 0;
        break;
    case 4:
        menu_bar.exit_key = KEY_CTRL_F8;
        break;
    case 5:
        replace_command();
        break;
    case 6:
        font_menu();
        break;
    default:
        break;
    }
}

void pages_menu() {
    MenuItem* table = pages_table();
    // No choice here sets an exit key, so the loop ends only through the returns. The number
    // settings break out of the switch and show the menu again with the new value; the commands
    // that act on the text, the header or the pocket leave.
    for (;;) {
        TextBuffer* t = text();
        char value[32];
        // line_spacing counts tenths of an interval: 15 gives 1.51, printed as "1.5".
        std::snprintf(value, sizeof value, "%3.1f ", t->line_spacing * 0.1 + 0.01);
        interval_label.set(value);
        set_number(height_label, t->page_height);
        set_number(first_page_label, t->first_page);
        int16_t i = run_menu(table, 7, pages_remembered);
        if (i < 0) {
            pages_remembered = 0;
            return;
        }
        pages_remembered = i;
        switch (i) {
        case 0:
            change_text([](TextBuffer* x) { text_paginate(x, page_settings.header); });
            return;
        case 1: {
            char buffer[256];
            std::snprintf(buffer, sizeof buffer, "%3.1f", t->line_spacing * 0.1 + 0.01 + 0.1);
            if (prompt_line(CP866("Введите расстояние между строками (в интервалах)"),
                            "Enter distance between lines (in intervals)", buffer)) {
                char* end = nullptr;
                // strtod also accepts "nan" and "inf". The v == v test drops the first, as a NaN
                // is not equal to itself, and infinities fail the range test below.
                double v = std::strtod(buffer, &end);
                // Only what an interval byte holds: at least a tenth, at most 25.5.
                if (end != buffer && v == v) {
                    // The cast to a byte cuts the fraction, so a hundredth is added first to keep
                    // a value held slightly below its decimal form from losing a tenth. An answer
                    // of 1.5 gives 15.1 and is stored as 15; 25.5 gives 255.1, still below 256. An
                    // answer out of range leaves the spacing unchanged.
                    double tenths = (v + 0.01) * 10;
                    if (tenths >= 1 && tenths < 256) t->line_spacing = (uint8_t)tenths;
                }
            }
            break;
        }
        case 2: {
            int32_t v = t->page_height;
            // The answer goes through a 32-bit copy so that it can be limited before it is
            // narrowed to the byte field: 300 becomes 200, not the 44 that a bare cast would
            // leave.
            if (prompt_number(CP866("Введите высоту страницы (в интервалах)"), "Enter paper height (in intervals)", v))
                t->page_height = (uint8_t)clamp(v, 16, 200);
            break;
        }
        case 3: {
            int32_t v = t->first_page;
            if (prompt_number(CP866("Введите номер первой страницы"), "Enter number of the first page", v))
                t->first_page = (int16_t)clamp(v, INT16_MIN, INT16_MAX);
            break;
        }
        case 4:
            // The header is edited in place and is shared by all windows' texts, as it lives in
            // page_settings. Page marks already set in the text are not touched here.
            prompt_line(CP866("Введите строку колонтитула"), "Enter page header", page_settings.header);
            return;
        case 5:
            change_text([](TextBuffer* x) { page_marks_remove(x, page_settings.header); });
            return;
        case 6:
            // Whatever was cut into the pocket earlier is lost, even if the text turns out to have
            // no titles.
            text_clear(&pocket);
            contents_build(t, &pocket);
            return;
        }
    }
}

void find_command() {
    // The prompt edits the stored pattern itself, so the last pattern is offered again next time.
    // A cancelled prompt writes 0, meaning that no key is pressed.
    menu_bar.exit_key = prompt_line(CP866("Введите подстроку для поиска"), "Enter search context", search_state.pattern)
                        ? KEY_CTRL_F1
                        : 0;
}

void replace_command() {
    if (!prompt_line(CP866("Введите подстроку для поиска"), "Enter search context", search_state.pattern)) {
        menu_bar.exit_key = KEY_ESC;
        return;
    }
    // The result is not tested: the choice between first and global replacement follows in either
    // case, with the replacement buffer as the prompt left it.
    prompt_line(CP866("Введите подстроку для замены"), "Enter replace context", search_state.replacement);
    int16_t i = run_menu(replace_table(), 2, 0);
    if (i == 0) menu_bar.exit_key = KEY_CTRL_F1;
    else if (i == 1) menu_bar.exit_key = KEY_SHIFT_F2;
}

void label_command() {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%s", letter_a());
    if (!prompt_line(CP866("Укажите букву для пометки позиции"), "Enter letter to label text position", buffer)) return;
    int c = label_letter(buffer);
    // The range test guards the table index: the 32 codes 0x80..0x9F fill it exactly. An answer
    // that is no label letter is ignored without a message.
    if (c >= 0x80 && c <= 0x9F) label_table[c - 0x80] = text_line_no(text());
}

void jump_command() {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%s", letter_a());
    if (!prompt_line(CP866("Укажите букву помеченной позиции"), "Enter letter of labeled position", buffer)) return;
    TextBuffer* t = text();
    // Starting from the current line means that an answer naming neither a number nor a label
    // moves nothing.
    int32_t target = text_line_no(t);
    int c = char_upper((unsigned char)buffer[0]);
    // Digits are tested before letters, so an answer beginning with one is always a line number.
    // "12" gives target 11. "0" gives -1, and the backward walk then stops at the first line
    // because no previous one is left; a number past the end stops the forward walk where the text
    // runs out.
    if (c >= '0' && c <= '9') {
        long v = std::strtol(buffer, nullptr, 10);
        if (v > INT32_MAX) v = INT32_MAX;
        target = (int32_t)v - 1;   // line numbers count from 1 for the user
    } else {
        c = label_letter(buffer);
        if (c >= 0x80 && c <= 0x9F) target = label_table[c - 0x80];
    }
    while (text_line_no(t) > target && text_has_prev(t)) text_prev(t);
    while (text_line_no(t) < target && text_has_line(t)) text_next(t);
}

void font_menu() {
    // Any kind of selection, lines or rectangle, brings up the help texts for a marked block; the
    // keys sent are the same.
    int16_t i = run_menu(font_table(text()->block_mode != 0), 4, font_remembered);
    font_remembered = i < 0 ? 0 : i;
    switch (i) {
    // The key numbers do not follow the order of the rows: Italic is ALT-F3, Boldface ALT-F4 and
    // Underline ALT-F2. Reordering font_table means reordering these cases too.
    case 0: menu_bar.exit_key = KEY_ALT_F1; break;
    case 1: menu_bar.exit_key = KEY_ALT_F3; break;
    case 2: menu_bar.exit_key = KEY_ALT_F4; break;
    case 3: menu_bar.exit_key = KEY_ALT_F2; break;
    default: break;
    }
}
