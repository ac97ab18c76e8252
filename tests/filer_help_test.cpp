// The help viewer, end to end: F1 in the real program pages the help file
// of the messages' language, 24 lines a page, a form feed ending a page;
// and the help files that come with the program are in that page form.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "platform/cp866.h"
#include "platform/pc.h"
#include "base/data_files.h"

namespace {

// A SETUP.SKR that only switches the messages to English.
std::string english_setup() {
    std::string s = " 1985 0 0 0 1 1 20 10 0 1 0";
    for (int i = 0; i < 9; i++) s += " -1";
    return s + "\r\n";
}

// Lines "line 01" .. joined with CR LF.
std::string numbered_lines(int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "line %02d\r\n", i);
        s += buf;
    }
    return s;
}

const std::string BLANK_ROW(80, ' ');

E2eRun run_help(const std::string& keys, const std::vector<std::pair<std::string, std::string>>& files) {
    E2eOptions o;
    // Without a data directory there is no printer driver either: start-up
    // says so and waits for a key.
    o.keys = "{ESC}" + keys;
    o.files = files;
    o.data_dir = "none";                 // only the files given here
    o.env = {{"PATH", "/nonexistent"}};
    E2eRun r = e2e_run(o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.screen.valid);
    return r;
}

// Rows first..last hold the lines from..to, each from column 0.
void expect_lines(const E2eScreen& s, int first_row, int from, int to) {
    for (int i = from; i <= to; ++i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "line %02d", i);
        EXPECT_EQ(s.row(first_row + i - from), std::string(buf) + std::string(73, ' ')) << "row " << first_row + i - from;
    }
}
void expect_blank(const E2eScreen& s, int first_row, int last_row) {
    for (int r = first_row; r <= last_row; ++r) EXPECT_EQ(s.row(r), BLANK_ROW) << "row " << r;
}

TEST(FilerHelpE2e, ThirtyLinesArePagedAsTwentyFourAndSix) {
    const std::vector<std::pair<std::string, std::string>> files = {{"SKRRHELP.DOC", numbered_lines(1, 30)}};
    E2eRun plain = run_help("", files);

    E2eRun first = run_help("{F1}", files);
    expect_blank(first.screen, 0, 0);
    expect_lines(first.screen, 1, 1, 24);
    EXPECT_TRUE(first.screen.cursor_hidden);

    E2eRun second = run_help("{F1}{F1}", files);
    expect_blank(second.screen, 0, 0);
    expect_lines(second.screen, 1, 25, 30);
    expect_blank(second.screen, 7, 24);

    // F1 on the last page ends the viewer; the windows are drawn again.
    E2eRun after = run_help("{F1}{F1}{F1}", files);
    EXPECT_FALSE(after.screen.contains("line "));
    EXPECT_EQ(after.screen.text(), plain.screen.text());
}

TEST(FilerHelpE2e, OnlyF1AndEscAct) {
    const std::vector<std::pair<std::string, std::string>> files = {{"SKRRHELP.DOC", numbered_lines(1, 30)}};
    E2eRun plain = run_help("", files);
    // ENTER, the arrows, letters and other function keys leave the page.
    E2eRun ignored = run_help("{F1}{ENTER}{DOWN}{UP}{PGDN}{RIGHT}x{F10}{TAB}", files);
    expect_lines(ignored.screen, 1, 1, 24);
    E2eRun turned = run_help("{F1}{ENTER}{DOWN}{F1}", files);
    expect_lines(turned.screen, 1, 25, 30);
    // ESC leaves on any page.
    E2eRun esc = run_help("{F1}{ESC}", files);
    EXPECT_EQ(esc.screen.text(), plain.screen.text());
    // Typing goes to the window again afterwards (the Cyrillic layout is on).
    E2eRun typed = run_help("{F1}{ESC}abc", files);
    EXPECT_TRUE(typed.screen.contains("фис")) << typed.screen.text();
}

TEST(FilerHelpE2e, AFormFeedEndsThePage) {
    struct Case { const char* what; std::string file; int shown; };
    // A form feed in the first or the second place of the line.
    const std::vector<Case> cases = {
        {"first place", numbered_lines(1, 4) + "\f\r\n" + numbered_lines(6, 30), 4},
        {"second place", numbered_lines(1, 4) + " \f\r\n" + numbered_lines(6, 30), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::pair<std::string, std::string>> files = {{"SKRRHELP.DOC", c.file}};
        E2eRun plain = run_help("", files);
        E2eRun page = run_help("{F1}", files);
        expect_lines(page.screen, 1, 1, 4);
        expect_blank(page.screen, 5, 24);
        // A page that a form feed ended early is the last one.
        E2eRun after = run_help("{F1}{F1}", files);
        EXPECT_EQ(after.screen.text(), plain.screen.text());
    }
    // A form feed after 23 lines: the next page starts after it.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"SKRRHELP.DOC", numbered_lines(1, 23) + "\f\r\n" + numbered_lines(25, 27)}};
    E2eRun first = run_help("{F1}", files);
    expect_lines(first.screen, 1, 1, 23);
    expect_blank(first.screen, 24, 24);
    E2eRun second = run_help("{F1}{F1}", files);
    expect_lines(second.screen, 1, 25, 27);
    expect_blank(second.screen, 4, 24);
}

TEST(FilerHelpE2e, ExactlyOneFullPageEndsWithItsF1) {
    // A full page, or 23 lines and a form feed, that ends the file: its F1
    // ends the viewer, no empty page follows.
    for (const std::string& text : {numbered_lines(1, 24), numbered_lines(1, 23) + "\f\r\n"}) {
        const std::vector<std::pair<std::string, std::string>> files = {{"SKRRHELP.DOC", text}};
        E2eRun plain = run_help("", files);
        E2eRun after = run_help("{F1}{F1}", files);
        EXPECT_EQ(after.screen.text(), plain.screen.text()) << text.size();
    }
}

TEST(FilerHelpE2e, LongLinesComeInPiecesAndEscapesSetFonts) {
    std::string long_line(100, 'a');
    long_line[81] = 'b';   // the first character of the second piece
    std::string file = long_line + "\r\n" + "plain \xFF" "1italic\xFF" "0 \xFF_under\xFF. end\r\nnext\r\n";
    E2eRun r = run_help("{F1}", {{"SKRRHELP.DOC", file}});
    EXPECT_EQ(r.screen.row(1), std::string(80, 'a'));
    EXPECT_EQ(r.screen.row(2).substr(0, 20), "b" + std::string(18, 'a') + " ");
    EXPECT_EQ(r.screen.row(3).substr(0, 22), "plain italic under end");
    EXPECT_EQ(r.screen.font(3, 0), 0);
    EXPECT_EQ(r.screen.font(3, 6), 1);
    EXPECT_EQ(r.screen.font(3, 12), 0);
    EXPECT_TRUE(r.screen.underline(3, 13));
    EXPECT_FALSE(r.screen.underline(3, 19));
    EXPECT_EQ(r.screen.row(4).substr(0, 5), "next ");
}

TEST(FilerHelpE2e, AnEscapeHoldsOnTheRowsAfterIt) {
    // as in a window, a font or underline set on one row goes on on the
    // next rows until an escape ends it; the blanks after a line stay plain
    std::string file = "\xFF" "1italic\r\nnext\r\n\xFF_under\r\nmore\xFF.\xFF" "0 end\r\nplain\r\n";
    E2eRun r = run_help("{F1}", {{"SKRRHELP.DOC", file}});
    EXPECT_EQ(r.screen.row(2).substr(0, 5), "next ");
    struct Cell { int row, col, font; bool underline; } cells[] = {
        {1, 0, 1, false}, {2, 0, 1, false}, {3, 0, 1, true}, {4, 0, 1, true}, {4, 5, 0, false},
        {5, 0, 0, false}, {3, 40, -1, false}, {5, 40, -1, false},
    };
    for (const Cell& c : cells) {
        if (c.font >= 0) {
            EXPECT_EQ(r.screen.font(c.row, c.col), c.font) << c.row << "," << c.col;
        }
        EXPECT_EQ(r.screen.underline(c.row, c.col), c.underline) << c.row << "," << c.col;
    }
}

TEST(FilerHelpE2e, TheMessagesLanguageChoosesTheFile) {
    const std::vector<std::pair<std::string, std::string>> both = {
        {"SKRRHELP.DOC", "russian help\r\n"}, {"SKRLHELP.DOC", "english help\r\n"}};
    E2eRun ru = run_help("{F1}", both);
    EXPECT_EQ(ru.screen.row(1).substr(0, 13), "russian help ");
    auto english = both;
    english.push_back({"SETUP.SKR", english_setup()});
    E2eRun en = run_help("{F1}", english);
    EXPECT_EQ(en.screen.row(1).substr(0, 13), "english help ");
    // Only the other language's file: F1 finds nothing.
    E2eRun none = run_help("{F1}", {{"SKRLHELP.DOC", "english help\r\n"}});
    EXPECT_FALSE(none.screen.contains("english help"));
}

// A macro can open the help, but its further keys do not turn the pages:
// the viewer reads the keyboard itself.
TEST(FilerHelpE2e, MacrosDoNotReachTheViewer) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {"SKRRHELP.DOC", numbered_lines(1, 30)}, {"KEYMACRO.SKR", "MACRO d\r\n {F1}{F1}{F1}\r\n"}};
    E2eRun opened = run_help("{ALT-D}", files);
    expect_lines(opened.screen, 1, 1, 24);
    E2eRun turned = run_help("{ALT-D}{F1}", files);
    expect_lines(turned.screen, 1, 25, 30);
}

TEST(FilerHelpE2e, WithoutAHelpFileF1OnlyRedraws) {
    E2eRun plain = run_help("", {});
    E2eRun f1 = run_help("{F1}", {});
    EXPECT_EQ(f1.screen.text(), plain.screen.text());
    E2eRun typed = run_help("{F1}abc", {});
    EXPECT_TRUE(typed.screen.contains("фис")) << typed.screen.text();
}

// F1 during a prompt: the help pages, then the windows again under the
// question, and the answer goes on being edited.
TEST(FilerHelpE2e, F1InAPromptBringsTheWindowsBack) {
    const std::vector<std::pair<std::string, std::string>> files = {{"SKRRHELP.DOC", numbered_lines(1, 30)}};
    // Paragraph menu, right margin: a prompt over the window of the start
    E2eRun asked = run_help("{F10}аг{END}{LEFT}{ENTER}", files);
    E2eRun help = run_help("{F10}аг{END}{LEFT}{ENTER}{F1}", files);
    expect_lines(help.screen, 1, 1, 24);
    E2eRun back = run_help("{F10}аг{END}{LEFT}{ENTER}{F1}{ESC}", files);
    EXPECT_FALSE(back.screen.contains("line ")) << back.screen.text();
    for (int r = 0; r < 25; ++r) EXPECT_EQ(back.screen.row(r), asked.screen.row(r)) << "row " << r;
    E2eRun answered = run_help("{F10}аг{END}{LEFT}{ENTER}{F1}{ESC}{BACKSPACE}{BACKSPACE}70{ENTER}{F10}аг", files);
    EXPECT_TRUE(answered.screen.contains("Правая:70 ")) << answered.screen.text();
}

// The help files that come with the program: CP866 with CR LF, in the page
// form the viewer reads (every line whole on its row, a form feed only
// where a page of 23 lines ends), so that F1 reaches every line.
TEST(FilerHelpFiles, TheHelpTextsAreInPageForm) {
    for (const char* name : {"SKRRHELP.DOC", "SKRLHELP.DOC"}) {
        SCOPED_TRACE(name);
        std::string path = std::string(SKR_DATA_BUILD_DIR) + "/" + name;
        int h = dos_open(path.c_str(), DOS_READ);
        ASSERT_GE(h, 0) << path;
        long n = dos_file_length(h);
        std::string bytes(size_t(n), '\0');
        ASSERT_EQ(dos_read(h, bytes.data(), n), n);
        dos_close(h);
        ASSERT_GT(n, 2000) << "a real help text";
        ASSERT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
        std::vector<std::string> lines;
        size_t at = 0;
        while (at < bytes.size()) {
            size_t end = bytes.find("\r\n", at);
            ASSERT_NE(end, std::string::npos);
            lines.push_back(bytes.substr(at, end - at));
            at = end + 2;
        }
        int row = 0;   // rows of the page so far
        bool cyrillic = false;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string& l = lines[i];
            SCOPED_TRACE("line " + std::to_string(i + 1));
            EXPECT_EQ(l.find('\n'), std::string::npos);
            EXPECT_EQ(l.find('\r'), std::string::npos);
            EXPECT_EQ(l.find('\x1A'), std::string::npos);
            bool form_feed = (!l.empty() && l[0] == '\f') || (l.size() > 1 && l[1] == '\f');
            if (form_feed) {
                EXPECT_EQ(row, 23) << "a form feed before the page is full ends the help there";
                row = 0;
                continue;
            }
            EXPECT_LE(l.size(), 81u);
            // The screen width, escapes not counted.
            size_t shown = 0;
            for (size_t k = 0; k < l.size(); ++k) {
                if (uint8_t(l[k]) == 0xFF && k + 1 < l.size()) {
                    ++k;
                    if (uint8_t(l[k]) == 0xFF) ++shown;
                    continue;
                }
                if (uint8_t(l[k]) >= 0x80 && uint8_t(l[k]) <= 0xAF) cyrillic = true;
                ++shown;
            }
            EXPECT_LE(shown, 80u);
            row = row == 24 ? 1 : row + 1;
        }
        EXPECT_EQ(cyrillic, std::string(name) == "SKRRHELP.DOC");
    }
}

// The shown text of a help file that comes with the program, in UTF-8,
// without its font and underline escapes.
std::string shipped_help_text(const char* name) {
    std::string path = std::string(SKR_DATA_BUILD_DIR) + "/" + name;
    int h = dos_open(path.c_str(), DOS_READ);
    if (h < 0) return "";
    long n = dos_file_length(h);
    std::string bytes(size_t(n), '\0');
    if (dos_read(h, bytes.data(), n) != n) bytes.clear();
    dos_close(h);
    std::string shown;
    for (size_t k = 0; k < bytes.size(); ++k) {
        if (uint8_t(bytes[k]) == 0xFF && k + 1 < bytes.size()) {
            if (uint8_t(bytes[++k]) == 0xFF) shown += bytes[k];
            continue;
        }
        shown += bytes[k];
    }
    return utf8_from_cp866(shown);
}

// The word stands in the text on its own: not as a piece of a longer key
// name or word ("F1" inside "F10" or "CTRL-F1" does not count).
bool names_word(const std::string& text, const std::string& word) {
    auto part_of_word = [](char c) {
        unsigned char u = (unsigned char)c;
        return u >= 0x80 || std::isalnum(u) || c == '-';
    };
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        bool starts = at == 0 || !part_of_word(text[at - 1]);
        size_t end = at + word.size();
        bool ends = end >= text.size() || !part_of_word(text[end]);
        if (starts && ends) return true;
    }
    return false;
}

// Every key the editor and the main loop act on, and every item of the
// menus, is named in both help texts: the English one with the English key
// names and menu labels, the Russian one with the Russian ones.
TEST(FilerHelpFiles, TheHelpTextsNameEveryKeyAndEveryMenuItem) {
    struct Name { const char* en; const char* ru; };
    const std::vector<Name> keys = {
        // the main loop
        {"F1", "Ф1"}, {"F10", "Ф10"}, {"ALT-1", "ДОП-1"}, {"ALT-0", "ДОП-0"}, {"ALT-F9", "ДОП-Ф9"},
        {"CTRL-F10", "УПР-Ф10"}, {"SHIFT-F9", "ЗАГ-Ф9"}, {"F9", "Ф9"}, {"CTRL-F9", "УПР-Ф9"},
        // moving
        {"LEFT", "ВЛЕВО"}, {"RIGHT", "ВПРАВО"}, {"UP", "ВВЕРХ"}, {"DOWN", "ВНИЗ"}, {"HOME", "НАЧАЛО"},
        {"END", "КОНЕЦ"}, {"PGUP", "ПРЕД"}, {"PGDN", "СЛЕД"}, {"SHIFT-LEFT", "ЗАГ-ВЛЕВО"},
        {"SHIFT-RIGHT", "ЗАГ-ВПРАВО"}, {"CTRL-LEFT", "УПР-ВЛЕВО"}, {"CTRL-RIGHT", "УПР-ВПРАВО"},
        {"SHIFT-UP", "ЗАГ-ВВЕРХ"}, {"SHIFT-DOWN", "ЗАГ-ВНИЗ"}, {"CTRL-PGUP", "УПР-ПРЕД"},
        {"CTRL-PGDN", "УПР-СЛЕД"}, {"SHIFT-PGUP", "ЗАГ-ПРЕД"}, {"SHIFT-PGDN", "ЗАГ-СЛЕД"},
        {"TAB", "ТАБ"}, {"SHIFT-TAB", "ТАБНАЗАД"}, {"F5", "Ф5"}, {"F6", "Ф6"},
        // editing
        {"INS", "ВСТ"}, {"ENTER", "ВВОД"}, {"BACKSPACE", "ОТМЕНА"}, {"DEL", "УДЛ"},
        {"SHIFT-DEL", "ЗАГ-УДЛ"}, {"SHIFT-BACKSPACE", "ЗАГ-ОТМЕНА"}, {"CTRL-F5", "УПР-Ф5"},
        {"CTRL-F6", "УПР-Ф6"}, {"SPACE", "ПРОБЕЛ"}, {"F8", "Ф8"}, {"SHIFT-F8", "ЗАГ-Ф8"}, {"F2", "Ф2"},
        // blocks, search
        {"F3", "Ф3"}, {"SHIFT-F3", "ЗАГ-Ф3"}, {"F4", "Ф4"}, {"CTRL-F3", "УПР-Ф3"}, {"CTRL-F4", "УПР-Ф4"},
        {"SHIFT-F4", "ЗАГ-Ф4"}, {"CTRL-F1", "УПР-Ф1"}, {"CTRL-F2", "УПР-Ф2"}, {"SHIFT-F2", "ЗАГ-Ф2"},
        // paragraphs, fonts
        {"F7", "Ф7"}, {"ALT-F7", "ДОП-Ф7"}, {"CTRL-F7", "УПР-Ф7"}, {"SHIFT-F7", "ЗАГ-Ф7"},
        {"CTRL-F8", "УПР-Ф8"}, {"SHIFT-F10", "ЗАГ-Ф10"}, {"ALT-F1", "ДОП-Ф1"}, {"ALT-F2", "ДОП-Ф2"},
        {"ALT-F3", "ДОП-Ф3"}, {"ALT-F4", "ДОП-Ф4"}, {"ALT-F10", "ДОП-Ф10"},
        // menus, the chooser, the window set-up, macros
        {"ESC", "ОТКАЗ"}, {"PLUS", "ПЛЮС"}, {"{WAIT}", "{ЖДАТЬ}"}, {"{KEY}", "{КЛАВИША}"},
    };
    const std::vector<Name> menu_items = {
        // the main menu
        {"Text", "Текст"}, {"Word", "Лексика"}, {"Paragraph", "Абзац"}, {"Block", "Фрагмент"},
        {"Pages", "Страницы"}, {"Find", "Найти"}, {"Replace", "Заменить"}, {"Label", "Метка"},
        {"Jump", "Прыг"}, {"Font", "Шрифт"}, {"DOS", "ДОС"}, {"Exit", "Выход"},
        // Text, Configuration
        {"Save", "Сохранить"}, {"Load", "Загрузить"}, {"Erase", "Очистить"}, {"WriteTo", "Переписать"},
        {"Configuration", "Конфигурация"}, {"Macro", "Макро"}, {"Print", "Печать"}, {"Window", "Окно"},
        {"Russian", "Английский"}, {"Tabulation", "Табуляция"},
        // Paragraph, Margins
        {"Paragr", "Формат"}, {"Mode", "Режим"}, {"FormatText", "ФорматироватьТекст"},
        {"Hyphenation", "Перенос"}, {"Justification", "Выравнивание"}, {"Margins", "Границы"},
        {"Formatting", "Форматировать"}, {"NoFormat", "НеФорматировать"}, {"Pattern", "Образец"},
        {"Indentation", "Отступ"}, {"Left", "Левая"}, {"Right", "Правая"}, {"symbols", "знаков"},
        {"millimeters", "миллиметров"},
        // Block
        {"Select", "Выделить"}, {"Cut", "Забрать"}, {"Paste", "Вставить"}, {"Unselect", "СнятьВыделение"},
        {"Format", "Формат"}, {"Lines", "Строчный"}, {"Rectangular", "Прямоугольный"},
        {"PasteLines", "ВставитьСтроки"}, {"PasteRectangular", "ВставитьПрямоугольник"},
        // Pages, Replace, Font
        {"SetPages", "Расставить"}, {"Interval", "Шаг"}, {"Height", "Высота"}, {"FirstPg", "НачНомер"},
        {"Header", "Колонтитул"}, {"Delete", "Убрать"}, {"Contents", "Каталог"},
        {"FindFirst", "НайтиПервое"}, {"GlobalReplacement", "ЗаменитьГлобально"}, {"Number", "Номер"},
        {"Italic", "Курсив"}, {"Boldface", "Жирный"}, {"Underline", "Подчеркивание"},
        // Word, the working dictionary
        {"CheckSpelling", "Проверить"}, {"Checking", "Проверка"}, {"WorkingDictionary", "РабочийСловарь"},
        {"InsertWord", "ВставитьСлово"}, {"DeleteWord", "УбратьСлово"}, {"Clear", "Очистить"},
        // Print
        {"Start", "Начать"}, {"Fonts", "Гарнитура"}, {"Quality", "Качество"}, {"LeftField", "ЛевоеПоле"},
        {"SHEETS", "ЛИСТЫ"}, {"SCROLL", "ЛЕНТА"}, {"PRINTER", "ПРИНТЕР"}, {"FILE", "ФАЙЛ"},
    };
    const std::string en = shipped_help_text("SKRLHELP.DOC"), ru = shipped_help_text("SKRRHELP.DOC");
    ASSERT_FALSE(en.empty());
    ASSERT_FALSE(ru.empty());
    for (const std::vector<Name>* table : {&keys, &menu_items}) {
        for (const Name& n : *table) {
            EXPECT_TRUE(names_word(en, n.en)) << "SKRLHELP.DOC does not name " << n.en;
            EXPECT_TRUE(names_word(ru, n.ru)) << "SKRRHELP.DOC does not name " << n.ru;
        }
    }
}

// The help files that come with the program, through F1 as a user reaches
// them: the data file search finds the one of the messages' language, and
// F1 turns every page down to the last line; F1 there ends the viewer.
TEST(FilerHelpFiles, F1TurnsEveryPageOfTheShippedHelp) {
    struct Case { const char* what; bool english; const char* first; const char* last; };
    const std::vector<Case> cases = {
        {"Russian", false, "СКРИБАН - текстовый процессор", "Конец подсказки"},
        {"English", true, "SKRIBAN - text processor", "End of the help"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        E2eOptions o;
        if (c.english) o.files = {{"SETUP.SKR", english_setup()}};
        o.env = {{"PATH", "/nonexistent"}};
        E2eRun plain = e2e_run(o);
        o.keys = "{F1}";
        E2eRun first = e2e_run(o);
        ASSERT_TRUE(first.screen.valid);
        EXPECT_TRUE(first.screen.contains(c.first)) << first.screen.text();
        int pages = 1;
        for (; pages < 40; ++pages) {
            E2eRun page = e2e_run(o);
            ASSERT_TRUE(page.screen.valid);
            EXPECT_EQ(page.screen.row(0), BLANK_ROW) << "page " << pages;
            if (page.screen.contains(c.last)) break;
            o.keys += "{F1}";
        }
        EXPECT_GE(pages, 10) << "every key and menu takes more than a few pages";
        EXPECT_LT(pages, 40) << "the last page never came";
        o.keys += "{F1}";
        EXPECT_EQ(e2e_run(o).screen.text(), plain.screen.text());
    }
}

}  // namespace
