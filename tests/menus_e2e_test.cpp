// The menus as a user meets them: the main bar and its hint, moving and
// choosing, the remembered items, every menu's labels and prompts, and the
// commands behind them, all in headless runs of the real program.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_util.h"

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

size_t utf8_length(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

std::string pad80(const std::string& s) { return s + std::string(80 - utf8_length(s), ' '); }

E2eRun run(const std::string& keys, const Files& files = {}, const std::vector<std::string>& args = {}) {
    E2eOptions o;
    o.keys = keys;
    o.files = files;
    o.args = args;
    return e2e_run(o);
}

// The text of the inverted stretch of row 1: the highlighted label.
std::string highlighted(const E2eScreen& s) {
    uint8_t plain = s.attr(1, 79);
    int first = -1, last = -1;
    for (int c = 0; c < 80; ++c) {
        if (s.attr(1, c) != plain) {
            if (first < 0) first = c;
            last = c;
        } else if (first >= 0) {
            break;
        }
    }
    if (first < 0) return "";
    return s.cells(1, first, last - first + 1);
}

std::string lines(const std::vector<std::string>& ls) {
    std::string f;
    for (const std::string& l : ls) f += e2e_cp866(l) + "\r\n";
    return f;
}

// Switches the messages to English (Text, Configuration, the language item)
// and the keyboard to Latin letters for the English hot keys.
const std::string kEnglish = "{F10}тка{F9}";

const std::string kHintRu = "░░░░░░░░░░░░░░░░░░░░░░░░░ Для входа в меню нажмите F10 ░░░░░░░░░░░░░░░░░░░░░░░░░";
const std::string kHintEn = "░░░░░░░░░░░░░░░░░░░░░░░░░ To enter into menu press F10 ░░░░░░░░░░░░░░░░░░░░░░░░░";
const std::string kBarRu = "Текст Лексика Абзац Фрагмент Страницы Найти Заменить Метка Прыг Шрифт ДОС Выход ";
const std::string kBarEn = "Text Word Paragraph Block Pages Find Replace Label Jump Font DOS Exit ";

// ---------------------------------------------------------------- the bar

TEST(MenusBar, HintAndMainBarInBothLanguages) {
    struct Case { std::string keys, row0, row1; } cases[] = {
        {"", kHintRu, kBarRu},
        {kEnglish, kHintEn, pad80(kBarEn)},
        {kEnglish + "{F10}tcr{F9}", kHintRu, kBarRu},   // and back to Russian
    };
    for (const Case& c : cases) {
        E2eRun r = run(c.keys);
        ASSERT_TRUE(r.screen.valid) << c.keys;
        EXPECT_EQ(r.screen.row(0), c.row0) << c.keys;
        EXPECT_EQ(r.screen.row(1), c.row1) << c.keys;
    }
    EXPECT_EQ(utf8_length(kBarRu), 80u);   // the Russian bar fills the row
}

TEST(MenusBar, ArrowsHomeEndSpaceAndHotKeys) {
    struct Case { std::string keys, label, help; } cases[] = {
        {"{F10}", "Текст", "Операции над текстом в целом: считывание, запись, печать"},
        {"{F10}{LEFT}", "Выход", "Окончание сеанса редактирования (возврат в ДОС)"},
        {"{F10}{END}{RIGHT}", "Текст", ""},
        {"{F10}{RIGHT}{RIGHT}{HOME}", "Текст", ""},
        {"{F10} ", "Лексика", "Операции над словами: проверка правильности"},
        {"{F10}{END}", "Выход", ""},
        // a letter that begins no label changes nothing
        {"{F10}{RIGHT}я", "Лексика", ""},
        // a small Cyrillic letter chooses at once: the Block menu
        {"{F10}ф", "Выделить", "{F3} Начать выделение строкового фрагмента (расширение делать стрелками)"},
        // English: "p" reaches Paragraph, never Pages
        {kEnglish + "{F10}p", "Paragr", "{CTRL-F8} Reformat paragraph starting from current line up to end paragraph"},
        // a hot key answers to its key in the other layout: the Latin "a"
        // key is the Ф key, the Cyrillic "з" is on the P key
        {"{F9}{F10}a", "Выделить", ""},
        {kEnglish + "{F10}з", "Paragr", ""},
        {kEnglish + "{F10}{LEFT}", "Exit", "Termination of editing session (returning to DOS)"},
    };
    for (const Case& c : cases) {
        E2eRun r = run(c.keys);
        ASSERT_TRUE(r.screen.valid) << c.keys;
        EXPECT_EQ(highlighted(r.screen), c.label) << c.keys;
        if (!c.help.empty()) {
            EXPECT_EQ(r.screen.row(0), pad80(c.help)) << c.keys;
        }
    }
}

TEST(MenusBar, LongHelpLineIsCutAtTheScreenEdge) {
    // the Russian help of the margin Pattern item is longer than the row
    E2eRun r = run("{F10}аг");
    ASSERT_TRUE(r.screen.valid);
    EXPECT_EQ(r.screen.row(0),
              "{SHIFT-F7} Настройка на абзац по образцу.Курсор должен быть в первой строке абза");
}

TEST(MenusBar, RememberedItems) {
    struct Case { std::string keys, label; } cases[] = {
        // Esc in a submenu closes every level; F10 reopens on that command
        {"{F10}а{ESC}{F10}", "Абзац"},
        // Esc in the main menu forgets the item
        {"{F10}{RIGHT}{RIGHT}{ESC}{F10}", "Текст"},
        // the Text menu opens on Load for an unchanged text, on Save otherwise
        {"{F10}т", "Загрузить"},
        {"ж{F10}т", "Сохранить"},
        // ... unless it was left on another item
        {"{F10}т{RIGHT}{RIGHT}{RIGHT}{RIGHT}{ENTER}{ESC}ж{F10}т", "Макро"},
        // the Block menu: after Select on Cut, after Cut on Paste
        {"{F10}ф{ENTER}{ENTER}{DOWN}{F10}ф", "Забрать"},
        {"{F10}ф{ENTER}{ENTER}{DOWN}{F10}ф{ENTER}{F10}ф", "Вставить"},
    };
    for (const Case& c : cases) {
        E2eRun r = run(c.keys, {{"A.TXT", lines({"one", "two", "three"})}}, {"A.TXT"});
        ASSERT_TRUE(r.screen.valid) << c.keys;
        EXPECT_EQ(highlighted(r.screen), c.label) << c.keys;
    }
}

TEST(MenusBar, AltDigitInASubmenuSwitchesTheWindow) {
    E2eRun r = run("{F10}т{ALT-2}", {{"A.TXT", lines({"aaa"})}, {"B.TXT", lines({"bbb"})}}, {"A.TXT", "B.TXT"});
    ASSERT_TRUE(r.screen.valid);
    EXPECT_EQ(r.screen.row(0), kHintRu);
    EXPECT_NE(r.screen.row(2).find("B.TXT"), std::string::npos);
}

// ------------------------------------------------------ labels and prompts

TEST(MenusLabels, ValueLabelsAndPrompts) {
    struct Case { std::string keys; int row; std::string text; } cases[] = {
        {"{F10}а", 1, "Формат Режим ФорматироватьТекст Перенос:ЕСТЬ Выравнивание:ЕСТЬ Границы "},
        {"{F10}а{END}{LEFT}{ENTER}{LEFT}{ENTER}", 1, "Формат Режим ФорматироватьТекст Перенос:НЕТ Выравнивание:НЕТ Границы "},
        {kEnglish + "{F10}p{END}{LEFT}{ENTER}", 1, "Paragr Mode FormatText Hyphenation:YES Justification:NO Margins "},
        {"{F10}аг", 1, "Образец Отступ:6 Левая:1 Правая:62 знаков "},
        {"{F10}аг{RIGHT}{RIGHT}{ENTER}", 0, "Введите левую границу"},
        // the indentation is a column of its own: it stays where it was
        {"{F10}аг{RIGHT}{RIGHT}{ENTER}11{ENTER}", 1, "Образец Отступ:6 Левая:11 Правая:62 знаков "},
        {"{F10}аг{RIGHT}{ENTER}3{ENTER}", 1, "Образец Отступ:3 Левая:1 Правая:62 знаков "},
        // a left margin below the first column is the first column
        {"{F10}аг{RIGHT}{RIGHT}{ENTER}0{ENTER}", 1, "Образец Отступ:6 Левая:1 Правая:62 знаков "},
        {"{F10}аг{END}{LEFT}{ENTER}", 0, "Введите правую границу абзаца"},
        {"{F10}аг{END}{LEFT}{ENTER}70{ENTER}", 1, "Образец Отступ:6 Левая:1 Правая:70 знаков "},
        {"{F10}аг{END}{ENTER}{LEFT}{ENTER}", 0, "Введите ширину печатного поля в миллиметрах"},
        // the width typed is the width kept, whatever the left margin
        {"{F10}аг{END}{ENTER}{LEFT}{ENTER}100{ENTER}", 1, "Образец Отступ:6 Левая:1 Правая:100 миллиметров "},
        {"{F10}аг{RIGHT}{RIGHT}{ENTER}11{ENTER}{END}{ENTER}{LEFT}{ENTER}100{ENTER}", 1,
         "Образец Отступ:6 Левая:11 Правая:100 миллиметров "},
        {kEnglish + "{F10}p{END}{ENTER}", 1, "Pattern Indentation:6 Left:1 Right:62 symbols "},
        {"{F10}с", 1, "Расставить Шаг:1.5 Высота:60 НачНомер:1 Колонтитул Убрать Каталог "},
        {"{F10}с{RIGHT}{ENTER}", 0, "Введите расстояние между строками (в интервалах)"},
        {"{F10}с{RIGHT}{ENTER}", 1, "1.6"},
        {"{F10}с{RIGHT}{ENTER}2{ENTER}", 1, "Расставить Шаг:2.0 Высота:60 НачНомер:1 Колонтитул Убрать Каталог "},
        // an interval the field cannot hold, or no number, keeps the old one
        {"{F10}с{RIGHT}{ENTER}0{ENTER}", 1, "Расставить Шаг:1.5 Высота:60 НачНомер:1 Колонтитул Убрать Каталог "},
        {"{F10}с{RIGHT}{ENTER}99{ENTER}", 1, "Расставить Шаг:1.5 Высота:60 НачНомер:1 Колонтитул Убрать Каталог "},
        {"{F10}с{RIGHT}{RIGHT}{ENTER}ж{ENTER}", 1, "Расставить Шаг:1.5 Высота:60 НачНомер:1 Колонтитул Убрать Каталог "},
        {"{F10}с{RIGHT}{RIGHT}{ENTER}250{ENTER}", 1, "Расставить Шаг:1.5 Высота:200 НачНомер:1 Колонтитул Убрать Каталог "},
        {"{F10}с{RIGHT}{RIGHT}{ENTER}5{ENTER}", 1, "Расставить Шаг:1.5 Высота:16 НачНомер:1 Колонтитул Убрать Каталог "},
        {"{F10}с{RIGHT}{RIGHT}{ENTER}{ESC}", 1, "Расставить Шаг:1.5 Высота:60 НачНомер:1 Колонтитул Убрать Каталог "},
        {"{F10}сн-3{ENTER}", 1, "Расставить Шаг:1.5 Высота:60 НачНомер:-3 Колонтитул Убрать Каталог "},
        {"{F10}ск", 0, "Введите строку колонтитула"},
        {kEnglish + "{F10}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{ENTER}", 1, "SetPages Interval:1.5 Height:60 FirstPg:1 Header Delete Contents "},
        {"{F10}н", 0, "Введите подстроку для поиска"},
        {"{F10}з", 0, "Введите подстроку для поиска"},
        {"{F10}зab{ENTER}", 0, "Введите подстроку для замены"},
        {"{F10}зab{ENTER}cd{ENTER}", 1, "НайтиПервое ЗаменитьГлобально "},
        {"{F10}м", 0, "Укажите букву для пометки позиции"},
        {"{F10}п", 0, "Укажите букву помеченной позиции"},
        {"{F10}п", 1, "А"},
        {"{F10}ш", 1, "Номер Курсив Жирный Подчеркивание "},
        {"{F10}ш", 0, "{ALT-F1} Установка текущего шрифта по номеру"},
        {"{F3}{F10}ш", 0, "{ALT-F1} (при выделении) Обращение наклона букв в выделенном фрагменте"},
        {"{F10}т", 1, "Сохранить Загрузить Очистить Переписать Конфигурация Макро Читать как Печать "},
        {"{F10}тк", 1, "Окно Английский Табуляция Сохранить Загрузить "},
        {kEnglish + "{F10}tc", 1, "Window Russian Tabulation Save Load "},
        // the dictionaries built beside the program are there
        {"{F10}л", 0, "Проверить правильность слов в выделенном фрагменте"},
        {kEnglish + "{F10}w", 0, "Check words spelling in highlighted text"},
    };
    for (const Case& c : cases) {
        E2eRun r = run(c.keys);
        ASSERT_TRUE(r.screen.valid) << c.keys;
        EXPECT_EQ(r.screen.row(c.row), pad80(c.text)) << c.keys;
    }
}

TEST(MenusLabels, BlockMenuOffersFourOrSevenItems) {
    struct Case { std::string keys, bar; } cases[] = {
        {"{F10}ф", "Выделить Забрать Вставить СнятьВыделение "},
        {"{F3}{F10}ф", "Выделить Забрать Вставить СнятьВыделение Формат Заменить Шрифт "},
        {"{SHIFT-F3}{RIGHT}{F10}ф", "Выделить Забрать Вставить СнятьВыделение "},
        // Erase takes the marked block with the lines
        {"{F3}{DOWN}{F10}то{ESC}{F10}ф", "Выделить Забрать Вставить СнятьВыделение "},
        // "В" reaches Select, never Paste
        {"{F10}фв", "Строчный Прямоугольный "},
        {"{F10}ф{RIGHT}{RIGHT}{ENTER}", "ВставитьСтроки ВставитьПрямоугольник "},
        {"{F10}ф{ENTER}", "Строчный Прямоугольный "},
    };
    for (const Case& c : cases) {
        E2eRun r = run(c.keys, {{"A.TXT", lines({"one", "two"})}}, {"A.TXT"});
        ASSERT_TRUE(r.screen.valid) << c.keys;
        EXPECT_EQ(r.screen.row(1), pad80(c.bar)) << c.keys;
    }
}

// ------------------------------------------------------------ label, jump

// The window's file and the cursor's line: "B.TXT 8" from the status bar's
// title and its "(lines line,column" note.
std::string position_of(const E2eScreen& s) {
    const std::string& row = s.row(2);
    size_t open = row.find('(');
    size_t blank = row.find(' ', open);
    size_t comma = row.find(',', open);
    if (open == std::string::npos || blank == std::string::npos || comma == std::string::npos) return "";
    std::string file = row.find("A.TXT") != std::string::npos ? "A.TXT" : "B.TXT";
    return file + " " + row.substr(blank + 1, comma - blank - 1);
}

std::string numbered(int n) {
    std::vector<std::string> ls;
    for (int i = 1; i <= n; ++i) ls.push_back("line " + std::to_string(i));
    return lines(ls);
}

std::string repeat(const std::string& k, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += k;
    return s;
}

TEST(MenusLabels, LabelAndJump) {
    struct Case { std::string keys, position; } cases[] = {
        {"{F10}п25{ENTER}", "A.TXT 25"},
        {"{F10}п99{ENTER}", "A.TXT 41"},   // past the last line
        {repeat("{DOWN}", 10) + "{F10}мк{ENTER}{CTRL-HOME}{F10}пк{ENTER}", "A.TXT 11"},
        // the Latin k (typed with the Latin layout; F9 first keeps the
        // offered letter, which BACKSPACE removes) and the Cyrillic К are
        // the same label
        {repeat("{DOWN}", 10) + "{F10}м{F9}{BACKSPACE}k{F9}{ENTER}{CTRL-HOME}{F10}пк{ENTER}", "A.TXT 11"},
        // a label never set goes to the first line
        {repeat("{DOWN}", 10) + "{F10}пб{ENTER}", "A.TXT 1"},
        // labels are shared: set in window 1, used in window 2
        {repeat("{DOWN}", 7) + "{F10}мж{ENTER}{ALT-2}{F10}пж{ENTER}", "B.TXT 8"},
    };
    for (const Case& c : cases) {
        E2eRun r = run(c.keys, {{"A.TXT", numbered(40)}, {"B.TXT", numbered(40)}}, {"A.TXT", "B.TXT"});
        ASSERT_TRUE(r.screen.valid) << c.keys;
        EXPECT_EQ(position_of(r.screen), c.position) << c.keys;
    }
}

// ------------------------------------------------------- window set-up

TEST(MenusWindowSetup, SizePositionAndColourKeys) {
    struct Case { std::string keys; int frame_row, frame_right; uint8_t attr; } cases[] = {
        // size: SHIFT-LEFT halves the width (78 -> 39), SHIFT-UP the height
        {"{CTRL-F10}{SHIFT-LEFT}{ENTER}", 24, 40, 0x17},
        {"{CTRL-F10}{SHIFT-LEFT}{SHIFT-LEFT}{SHIFT-UP}{ENTER}", 13, 20, 0x17},
        {"{CTRL-F10}{SHIFT-LEFT}{SHIFT-LEFT}{SHIFT-LEFT}{ENTER}", 24, 10, 0x17},
        {"{CTRL-F10}{UP}{LEFT}{ENTER}", 23, 78, 0x17},
        // position: down two rows, then SHIFT-UP from top 5 back to 3
        {"{CTRL-F10}{SHIFT-UP}{DEL}{DOWN}{DOWN}{ENTER}", 15, 79, 0x17},
        {"{CTRL-F10}{SHIFT-UP}{DEL}{DOWN}{DOWN}{SHIFT-UP}{ENTER}", 13, 79, 0x17},
        // colour: UP is the next background, LEFT the next foreground
        {"{CTRL-F10}{PLUS}{UP}{ENTER}", 24, 79, 0x27},
        {"{CTRL-F10}{PLUS}{LEFT}{LEFT}{ENTER}", 24, 79, 0x11},
        {"{CTRL-F10}{PLUS}{DOWN}{DOWN}x", 24, 79, 0x77},
        // window 3 (background 7): UP goes round to background 0
        {"{ALT-3}{CTRL-F10}{PLUS}{UP}{ENTER}", 22, 79, 0x01},
        // any letter ends the dialog at once
        {"{CTRL-F10}x{SHIFT-LEFT}", 24, 79, 0x17},
    };
    for (const Case& c : cases) {
        E2eRun r = run(c.keys);
        ASSERT_TRUE(r.screen.valid) << c.keys;
        EXPECT_EQ(r.screen.cells(c.frame_row, 0, 1), "╚") << c.keys;
        EXPECT_EQ(r.screen.cells(c.frame_row, c.frame_right, 1), "╝") << c.keys;
        EXPECT_EQ(r.screen.attr(5, 5), c.attr) << c.keys;
    }
}

TEST(MenusWindowSetup, DialogShowsItsModeMessages) {
    struct Case { std::string keys, row0; } cases[] = {
        {"{CTRL-F10}", "Установка размеров окна. Стрелки передвигают правый нижний угол окна."},
        {"{CTRL-F10}{DEL}", "Установка положения окна. Стрелки передвигают все окно целиком."},
        {"{CTRL-F10}{PLUS}", "Установка цвета окна. Вертик.стрелки - цвет фона, Гориз. стрелки - цвет букв"},
        {"{F10}тко", "Установка размеров окна. Стрелки передвигают правый нижний угол окна."},
    };
    for (const Case& c : cases) {
        E2eRun r = run(c.keys);
        ASSERT_TRUE(r.screen.valid) << c.keys;
        EXPECT_EQ(r.screen.row(0), pad80(c.row0)) << c.keys;
        EXPECT_EQ(r.screen.row(1),
                  pad80("INS - размеры окна, DEL - положение окна, PLUS - цвет окна, ENTER - возврат"))
            << c.keys;
    }
}

// ------------------------------------------------------- configuration

TEST(MenusConfiguration, TabulationSetsTheStops) {
    // stops at columns 0 and 5: TAB from the line start goes to column 5
    E2eRun r = run("{F10}ткт!    !{ENTER}{TAB}ж");
    ASSERT_TRUE(r.screen.valid);
    EXPECT_EQ(r.screen.cells(3, 1, 7), "     ж ");
}

TEST(MenusConfiguration, TabulationAnswerReplacesTheWholeRuler) {
    E2eDir dir;
    E2eOptions o;
    o.dir = &dir;
    // SETUP.SKR is written to the user's own directory when none was read.
    o.env = {{"XDG_CONFIG_HOME", dir.at(".cfg")}};
    // The ruler line of the SETUP.SKR that a run of these keys saves.
    auto saved_ruler = [&](const std::string& keys) {
        o.keys = keys;
        E2eRun r = e2e_run(o);
        EXPECT_TRUE(r.screen.valid) << keys;
        EXPECT_FALSE(r.has_file("SETUP.SKR"));
        std::string setup = dir.read(".cfg/skriban/SETUP.SKR");
        size_t line2 = setup.find("\r\n") + 2;
        return setup.substr(line2, setup.find("\r\n", line2) - line2);
    };
    // stops at 3 and 10 saved; the next run removes the one at 10: the
    // saved ruler ends after the stop at 3
    EXPECT_EQ(saved_ruler("{F10}ткт{RIGHT}{RIGHT}{RIGHT}!{RIGHT}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{RIGHT}!{ENTER}{F10}ткс"),
              "...!......!");
    EXPECT_EQ(saved_ruler("{F10}ткт{END}{BACKSPACE}{ENTER}{F10}ткс"), "...!");
    // ESC at the prompt leaves the ruler as it was
    EXPECT_EQ(saved_ruler("{F10}ткт{ESC}{F10}ткс"), "...!");
}

TEST(MenusConfiguration, SaveThenLoad) {
    E2eDir dir;
    // English saved, Russian again, then Load with ESC at the name prompt
    E2eOptions o;
    o.dir = &dir;
    o.env = {{"XDG_CONFIG_HOME", dir.at(".cfg")}};
    o.keys = kEnglish + "{F10}tcs{F10}tcr{F9}{F10}ткз{ESC}";
    E2eRun r = e2e_run(o);
    ASSERT_TRUE(r.screen.valid);
    EXPECT_TRUE(dir.exists(".cfg/skriban/SETUP.SKR"));
    EXPECT_EQ(r.screen.row(1), pad80(kBarEn));
    // the next run starts with it; the prompt offers SETUP.SKR
    o.keys = "{F10}tcl";
    r = e2e_run(o);
    EXPECT_EQ(r.screen.row(0), pad80("Enter configuration file name"));
    EXPECT_EQ(r.screen.row(1), pad80("SETUP.SKR"));
}

// Saving writes the configuration back where it was read from: the
// current directory, or the user's own directory; one read from the data
// directory or PATH is saved to the user's directory.
TEST(MenusConfiguration, SaveWritesBackWhereTheSettingsCameFrom) {
    const std::string save = "{F10}ткс";
    for (const char* from : {"cwd", "user", "path", "none"}) {
        SCOPED_TRACE(from);
        E2eDir dir, data;
        E2eOptions o;
        o.dir = &dir;
        o.env = {{"XDG_CONFIG_HOME", dir.at(".cfg")}};
        o.keys = save;
        e2e_run(o);  // makes a SETUP.SKR in the user's directory
        std::string setup = dir.read(".cfg/skriban/SETUP.SKR");
        ASSERT_FALSE(setup.empty());
        std::string old = setup;
        old.replace(old.find("\r\n") - 2, 2, "-2");  // the last reserved number
        std::filesystem::remove_all(dir.at(".cfg"));
        std::string place = from;
        if (place == "cwd") dir.write("SETUP.SKR", old);
        if (place == "user") {
            std::filesystem::create_directories(dir.at(".cfg/skriban"));
            dir.write(".cfg/skriban/SETUP.SKR", old);
        }
        if (place == "path") {
            data.write("SETUP.SKR", old);
            o.env.push_back({"PATH", data.path + ":/usr/bin:/bin"});
        }
        E2eRun r = e2e_run(o);
        ASSERT_TRUE(r.screen.valid);
        std::string here = dir.read("SETUP.SKR"), user = dir.read(".cfg/skriban/SETUP.SKR");
        if (place == "cwd") {
            EXPECT_EQ(here, setup);
            EXPECT_FALSE(dir.exists(".cfg/skriban/SETUP.SKR"));
        } else {
            EXPECT_EQ(user, setup);
            EXPECT_FALSE(dir.exists("SETUP.SKR"));
        }
        if (place == "path") {
            EXPECT_EQ(data.read("SETUP.SKR"), old);
        }
    }
}

TEST(MenusConfiguration, LoadShowsTheWindowsAsLoaded) {
    // a configuration with window 1 half as wide and half as high, loaded
    // from the menu: the old frame goes, the file name with it
    E2eDir dir;
    E2eOptions o;
    o.dir = &dir;
    o.keys = "{CTRL-F10}{SHIFT-LEFT}{SHIFT-UP}{ENTER}{F10}ткс";
    E2eRun r = e2e_run(o);
    ASSERT_TRUE(r.user_files.count("SETUP.SKR"));
    dir.write("HALF.SKR", r.user_file("SETUP.SKR"));
    dir.write("A.TXT", lines({"alpha"}));
    o.args = {"A.TXT"};
    o.keys = "{F10}ткз" + repeat("{BACKSPACE}", 9) + "{F9}HALF.SKR{ENTER}";
    r = e2e_run(o);
    ASSERT_TRUE(r.screen.valid);
    EXPECT_EQ(r.screen.cells(13, 0, 2), "╚1");
    EXPECT_EQ(r.screen.cells(13, 40, 1), "╝");
    EXPECT_EQ(r.screen.row(24), std::string(80, ' '));
    EXPECT_EQ(r.screen.cells(3, 1, 5), "alpha");
    EXPECT_EQ(r.screen.row(2).find("A.TXT"), std::string::npos);
}

TEST(MenusConfiguration, LoadKeepsChangedTextsUnsaved) {
    // the configuration drops the file names; Exit still asks for the text
    E2eDir dir;
    E2eOptions o;
    o.dir = &dir;
    o.files = {{"A.TXT", lines({"alpha"})}};
    o.args = {"A.TXT"};
    o.keys = "{F10}ткс" "ж{F10}ткз{ENTER}{F10}в";
    E2eRun r = e2e_run(o);
    ASSERT_TRUE(r.screen.valid);
    EXPECT_EQ(r.screen.row(0), "В окне несохраненный текст. ENTER-сохранить, ESC-не сохранять, ПРОБЕЛ-не выходит");
}

TEST(MenusConfiguration, MacroDefinition) {
    struct Case { std::string keys, row3; } cases[] = {
        // q binds the key Q; ALT-Q plays it
        {"{F10}тмq{ENTER}абв{ENTER}{ALT-Q}{ALT-Q}", "абвабв"},
        // ESC at the second prompt binds nothing
        {"{F10}тмq{ENTER}абв{ESC}{ALT-Q}", ""},
        // a small Cyrillic letter names the key of its capital (Б on the
        // comma key, played with ALT); ESC at the second prompt keeps it
        {"{F10}тмб{ENTER}абв{ENTER}{-51}", "абв"},
        {"{F10}тмб{ENTER}абв{ENTER}{F10}тмБ{ENTER}гд{ESC}{-51}", "абв"},
        // an empty letter answer closes without a second prompt
        {"{F10}тм{ENTER}г", "г"},
    };
    for (const Case& c : cases) {
        E2eRun r = run(c.keys);
        ASSERT_TRUE(r.screen.valid) << c.keys;
        EXPECT_EQ(r.screen.cells(3, 1, 78), c.row3 + std::string(78 - utf8_length(c.row3), ' ')) << c.keys;
    }
}

// ------------------------------------------------------------ text menu

TEST(MenusText, SaveWriteToLoadErase) {
    const Files files = {{"A.TXT", lines({"alpha"})}, {"B.TXT", lines({"beta"})}};
    {
        // Save of an unchanged text only says so
        E2eRun r = run("{F10}тс", files, {"A.TXT"});
        EXPECT_EQ(r.screen.row(0), pad80("Текст не изменялся. Сохранение не требуется"));
        EXPECT_EQ(r.file("A.TXT"), lines({"alpha"}));
    }
    {
        // Save of a changed text writes it and reopens on Load
        E2eRun r = run("ж{F10}тс", files, {"A.TXT"});
        EXPECT_EQ(r.file("A.TXT"), lines({"жalpha"}));
        EXPECT_EQ(highlighted(r.screen), "Загрузить");
    }
    {
        // Save without a name asks for one like WriteTo
        E2eRun r = run("ж{F10}тсNEW.TXT{ENTER}", files);
        EXPECT_EQ(r.file("NEW.TXT"), lines({"ж"}));
    }
    {
        // WriteTo an existing file, ESC at the question: nothing written,
        // the window carries the new name
        E2eRun r = run("{F10}тпB.TXT{ENTER}{ESC}", files, {"A.TXT"});
        EXPECT_EQ(r.file("B.TXT"), lines({"beta"}));
        EXPECT_NE(r.screen.row(2).find("B.TXT"), std::string::npos);
    }
    {
        E2eRun r = run("{F10}тпB.TXT{ENTER}", files, {"A.TXT"});
        EXPECT_EQ(r.screen.row(0), pad80("Такой файл уже есть. ВВОД-записать поверх его, ESC-не делать запись"));
    }
    {
        E2eRun r = run("{F10}тпB.TXT{ENTER}{ENTER}", files, {"A.TXT"});
        EXPECT_EQ(r.file("B.TXT"), lines({"alpha"}));
    }
    {
        // Load a name without wildcards
        E2eRun r = run("{F10}тзB.TXT{ENTER}", files, {"A.TXT"});
        EXPECT_EQ(r.screen.cells(3, 1, 4), "beta");
        EXPECT_NE(r.screen.row(2).find("B.TXT"), std::string::npos);
    }
    {
        // the Load prompt offers the pattern and the window is emptied first
        E2eRun r = run("{F10}тз", files, {"A.TXT"});
        EXPECT_EQ(r.screen.row(0), pad80("Задайте имя или шаблон имен файлов"));
        EXPECT_EQ(r.screen.row(1), pad80("*.*"));
        EXPECT_EQ(r.screen.cells(3, 1, 5), "     ");
    }
    {
        // ESC there leaves an empty window without a name
        E2eRun r = run("{F10}тз{ESC}", files, {"A.TXT"});
        EXPECT_EQ(r.screen.cells(3, 1, 5), "     ");
        EXPECT_EQ(r.screen.row(2).find("A.TXT"), std::string::npos);
    }
    {
        // a pattern opens the file chooser; the file picked is loaded
        E2eRun r = run("{F10}тз*.TXT{ENTER}{DOWN}{DOWN}{ENTER}", files);
        EXPECT_EQ(r.screen.cells(3, 1, 4), "beta");
        EXPECT_NE(r.screen.row(2).find("B.TXT"), std::string::npos);
    }
    {
        // no name at all opens the file chooser on every file
        E2eRun r = run("{F10}тз{BACKSPACE}{BACKSPACE}{BACKSPACE}{ENTER}", files, {"A.TXT"});
        EXPECT_NE(r.screen.find_row("*.*"), -1);
        EXPECT_NE(r.screen.find_row("B        TXT"), -1);
        r = run("{F10}тз{BACKSPACE}{BACKSPACE}{BACKSPACE}{ENTER}{DOWN}{DOWN}{ENTER}", files, {"A.TXT"});
        EXPECT_EQ(r.screen.cells(3, 1, 4), "beta");
    }
    {
        // a name that names no file says so and loads nothing
        E2eRun r = run("{F10}тзNONE.TXT{ENTER}", files, {"A.TXT"});
        EXPECT_EQ(r.screen.row(0), pad80("Нет такого файла"));
    }
    {
        // Load of a changed text refuses and keeps the text
        E2eRun r = run("ж{F10}тз", files, {"A.TXT"});
        EXPECT_EQ(r.screen.row(0), pad80("Текст не был сохранен. Считывание возможно после очистки или сохранения окна"));
        EXPECT_EQ(r.screen.cells(3, 1, 6), "жalpha");
    }
    {
        // Erase asks nothing and reopens on Load
        E2eRun r = run("ж{F10}то", files, {"A.TXT"});
        EXPECT_EQ(r.screen.cells(3, 1, 6), "      ");
        EXPECT_EQ(highlighted(r.screen), "Загрузить");
        EXPECT_EQ(r.file("A.TXT"), lines({"alpha"}));
    }
    {
        // "П" reaches WriteTo; Print, the last item, opens the print menu
        E2eRun r = run("{F10}тп", files, {"A.TXT"});
        EXPECT_EQ(r.screen.row(0), pad80("Введите имя файла, в который будет записываться текст из окна"));
        r = run("{F10}т{END}{ENTER}", files, {"A.TXT"});
        EXPECT_EQ(r.screen.row(1).substr(0, std::string("Начать ").size()), "Начать ");
    }
}

TEST(MenusText, TheBusyNoteEndsWithTheSave) {
    // the Text menu is open again after Save and WriteTo: the mode field
    // shows the editor's modes, not "ЗАПИСЬ.ЖДИ"
    const Files files = {{"A.TXT", lines({"alpha"})}};
    for (const std::string keys : {"ж{F10}тс", "ж{F10}тп{ENTER}{ENTER}", "ж{F10}тсNEW.TXT{ENTER}"}) {
        E2eRun r = run(keys, files, keys.find("NEW") == std::string::npos ? std::vector<std::string>{"A.TXT"}
                                                                          : std::vector<std::string>{});
        ASSERT_TRUE(r.screen.valid) << keys;
        EXPECT_EQ(r.screen.row(1).substr(0, std::string("Сохранить").size()), "Сохранить") << keys;
        EXPECT_EQ(r.screen.cells(2, 1, 11), "ДОК РАВ ПЕР") << keys;
    }
}

TEST(MenusText, WholeTextCommandsMarkTheWindowModified) {
    // FormatText and SetPages change the text outside the editor: Save must
    // then see a modified text (the Text menu opens on Save)
    const Files files = {{"A.TXT", lines({"a b c d e f g h", "i j k"})}};
    struct Case { std::string keys, label; } cases[] = {
        {"{F10}а{RIGHT}{RIGHT}{ENTER}{F10}т", "Сохранить"},
        {"{F10}ср{F10}т", "Загрузить"},   // a short text gets no page marks
    };
    for (const Case& c : cases) {
        E2eRun r = run(c.keys, files, {"A.TXT"});
        ASSERT_TRUE(r.screen.valid) << c.keys;
        EXPECT_EQ(highlighted(r.screen), c.label) << c.keys;
    }
    // pagination of a long text: saved with its page marks
    E2eRun r = run("{F10}ср{F10}тс", {{"L.TXT", numbered(120)}}, {"L.TXT"});
    EXPECT_NE(r.file("L.TXT"), numbered(120));
    EXPECT_NE(r.file("L.TXT").find('\f'), std::string::npos);
}

// ------------------------------------------------------------------ exit

TEST(MenusExit, QuestionsForModifiedWindows) {
    const Files files = {{"A.TXT", lines({"alpha"})}, {"B.TXT", lines({"beta"})}};
    const std::vector<std::string> args = {"A.TXT", "B.TXT"};
    const std::string edits = "ж{ALT-2}ю{ALT-1}";
    const std::string question = "В окне несохраненный текст. ENTER-сохранить, ESC-не сохранять, ПРОБЕЛ-не выходит";
    {
        // no modified window: the program ends at once
        E2eRun r = run("{F10}в{F10}", files, args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.screen.find_row("Операции над текстом"), -1);
        EXPECT_FALSE(r.screen.graphics);   // the display is left in text mode
    }
    {
        // the first question is about window 1
        E2eRun r = run(edits + "{F10}в", files, args);
        EXPECT_EQ(r.screen.row(0), question);
        EXPECT_NE(r.screen.row(2).find("A.TXT"), std::string::npos);
    }
    {
        // Enter saves window 1, Esc gives window 2 up: the program ends
        E2eRun r = run(edits + "{F10}в{ENTER}{ESC}{F10}", files, args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.file("A.TXT"), lines({"жalpha"}));
        EXPECT_EQ(r.file("B.TXT"), lines({"beta"}));
        EXPECT_EQ(r.screen.find_row("Операции над текстом"), -1);
    }
    {
        // Esc at window 1, Space at window 2: editing goes on in window 2
        E2eRun r = run(edits + "{F10}в{ESC} я", files, args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.file("A.TXT"), lines({"alpha"}));
        EXPECT_EQ(r.file("B.TXT"), lines({"beta"}));
        EXPECT_NE(r.screen.row(2).find("B.TXT"), std::string::npos);
        EXPECT_EQ(r.screen.row(0), kHintRu);
    }
    {
        // an unnamed window asks for a name
        E2eRun r = run("ж{F10}в{ENTER}N.TXT{ENTER}", files);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.file("N.TXT"), lines({"ж"}));
    }
    {
        // the name given there shows on the window's frame at once: window 1
        // stays in sight below window 2 while editing goes on there
        E2eRun r = run("ж{ALT-2}ю{F10}в{ENTER}N.TXT{ENTER} ", files);
        EXPECT_EQ(r.file("N.TXT"), lines({"ж"}));
        EXPECT_EQ(r.screen.row(24).substr(0, std::string("╚1").size()), "╚1");
        EXPECT_NE(r.screen.row(24).find("N.TXT"), std::string::npos) << r.screen.text();
    }
}

// ------------------------------------------------------------------- DOS

TEST(MenusDos, RunsTheProgramNamedByComspec) {
    E2eDir dir;
    dir.write("shell.sh", "#!/bin/sh\necho \"$#\" > ran.txt\n");
    ASSERT_EQ(chmod(dir.at("shell.sh").c_str(), 0755), 0);
    E2eOptions o;
    o.dir = &dir;
    o.env = {{"COMSPEC", dir.at("shell.sh")}};
    o.files = {{"A.TXT", lines({"alpha"})}};
    o.args = {"A.TXT"};
    o.keys = "{F10}д{F10}";
    E2eRun r = e2e_run(o);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("ran.txt"), "0\n");   // started without arguments
    ASSERT_TRUE(r.screen.valid);
    // the windows are back and the main menu reopens on Text
    EXPECT_EQ(r.screen.cells(3, 1, 5), "alpha");
    EXPECT_EQ(highlighted(r.screen), "Текст");
}

TEST(MenusDos, FallsBackToShellAndKeepsTheScreenMode) {
    struct Case { std::string comspec, keys; bool graphics; } cases[] = {
        {"", "{F10}д", true},            // started in graphics mode: back in it
        {"", "{SHIFT-F9}{F10}д", false},
    };
    for (const Case& c : cases) {
        E2eDir dir;
        dir.write("shell.sh", "#!/bin/sh\necho \"$#\" > ran.txt\n");
        ASSERT_EQ(chmod(dir.at("shell.sh").c_str(), 0755), 0);
        E2eOptions o;
        o.dir = &dir;
        o.env = {{"COMSPEC", c.comspec}, {"SHELL", dir.at("shell.sh")}};
        o.keys = c.keys;
        E2eRun r = e2e_run(o);
        EXPECT_EQ(r.status, 0) << c.keys;
        EXPECT_EQ(dir.read("ran.txt"), "0\n") << c.keys;
        EXPECT_EQ(r.screen.graphics, c.graphics) << c.keys;
        EXPECT_EQ(r.screen.row(0), kHintRu) << c.keys;
    }
}

}  // namespace
