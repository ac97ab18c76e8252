// Formatting, margins and page moves as a user sees them in the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_util.h"

namespace {

using Lines = std::vector<std::string>;

size_t utf8_length(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

std::string file_of(const Lines& lines) {
    std::string f;
    for (const std::string& l : lines) f += e2e_cp866(l) + "\r\n";
    return f;
}

E2eRun run_on(const Lines& text, const std::string& keys) {
    E2eOptions o;
    o.files = {{"T.TXT", file_of(text)}};
    o.args = {"T.TXT"};
    o.keys = keys;
    return e2e_run(o);
}

// The first window rows, inside the frame, with trailing blanks.
void expect_rows(const E2eRun& r, const Lines& want) {
    ASSERT_TRUE(r.screen.valid);
    for (size_t i = 0; i < want.size(); ++i) {
        std::string row = want[i] + std::string(78 - utf8_length(want[i]), ' ');
        EXPECT_EQ(r.screen.cells(3 + int(i), 1, 78), row) << "row " << 3 + i;
    }
}

std::string repeat(const std::string& key, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += key;
    return s;
}

// CTRL-F8 with the defaults (right margin 62, justification and
// hyphenation on): the paragraph keeps its indents, the first line breaks
// "пра-вой" and gets its one extra space from the right, the next line is
// exactly full, the last is not widened, the next paragraph is untouched.
TEST(FormatE2e, CtrlF8FormatsTheParagraphAtTheCursor) {
    E2eRun r = run_on({"     Форматирование абзаца переносит слова между левой и правой",
                       "границами, а выравнивание добавляет пробелы: сначала после знаков",
                       "препинания, затем по очереди с разных сторон строки.",
                       "",
                       "Второй абзац остаётся как есть."},
                      "{CTRL-F8}");
    EXPECT_EQ(r.status, 0);
    expect_rows(r, {"     Форматирование абзаца переносит слова между левой и  пра-",
                    "вой границами, а выравнивание добавляет пробелы: сначала после",
                    "знаков препинания, затем по очереди с разных сторон строки.",
                    "",
                    "Второй абзац остаётся как есть."});
    EXPECT_EQ(r.screen.cursor_row, 3);
}

// ALT-F7 at column 30 sets the right margin to 30; the gap after the comma
// is widened before any other.
TEST(FormatE2e, RightMarginFromTheCursorThenFormat) {
    E2eRun r = run_on({"Форматирование абзаца переносит слова между левой и правой",
                       "границами, а выравнивание добавляет пробелы."},
                      repeat("{RIGHT}", 29) + "{ALT-F7}{HOME}{CTRL-F8}");
    EXPECT_EQ(r.status, 0);
    expect_rows(r, {"Форматирование абзаца  перено-", "сит слова между левой и правой",
                    "границами,  а выравнивание до-", "бавляет пробелы.", ""});
}

// CTRL-PGDN goes to the next page break, keeping the cursor row.
TEST(FormatE2e, CtrlPgDnMovesToTheNextPageBreak) {
    E2eRun r = run_on({"a", "b", "c", "d", "\f", "    - 2 -", "e", "f"}, "{CTRL-PGDN}");
    EXPECT_EQ(r.status, 0);
    ASSERT_TRUE(r.screen.valid);
    EXPECT_EQ(r.screen.cursor_row, 3);
    EXPECT_EQ(r.screen.cells(4, 1, 9), "    - 2 -");
    EXPECT_EQ(r.screen.cells(5, 1, 1), "e");
}

// Main menu items are reached from the first one, menu items likewise.
std::string main_menu_item(int n) { return "{F10}" + repeat("{RIGHT}", n) + "{ENTER}"; }

// Paragraph menu, FormatText: every paragraph below the cursor; a line
// ending with ':' is not joined with the next.
TEST(FormatE2e, FormatTextFormatsEveryParagraphBelow) {
    E2eRun r = run_on({"Первый абзац из коротких", "строк текста.", "", "Список:", "не трогать", "",
                       "Второй абзац тоже", "собирается в одну строку."},
                      main_menu_item(2) + repeat("{RIGHT}", 2) + "{ENTER}");
    EXPECT_EQ(r.status, 0);
    expect_rows(r, {"Первый абзац из коротких строк текста.", "", "Список:", "не трогать", "",
                    "Второй абзац тоже собирается в одну строку.", ""});
}

// CTRL-F8 on a hard page break formats nothing, so that SetPages, which
// renews the break line, cannot take a paragraph filled into it along.
TEST(FormatE2e, CtrlF8OnAPageBreakKeepsTheParagraphAfterIt) {
    E2eRun r = run_on({"first", ".\f", "Next para", "more words"},
                      "{DOWN}{CTRL-F8}" + main_menu_item(4) + "{ENTER}");
    EXPECT_EQ(r.status, 0);
    expect_rows(r, {"first", std::string(78, '='), std::string(28, ' ') + "- 2 -", "Next para",
                    "more words"});
}

// Pages menu, SetPages: 100 lines get breaks before lines 40 and 79; the
// cursor stays on the first line, and CTRL-PGDN finds the first break.
TEST(FormatE2e, SetPagesThenNextPage) {
    Lines text;
    for (int i = 1; i <= 100; ++i) text.push_back("line " + std::to_string(i));
    E2eRun r = run_on(text, main_menu_item(4) + "{ENTER}{CTRL-PGDN}");
    EXPECT_EQ(r.status, 0);
    ASSERT_TRUE(r.screen.valid);
    EXPECT_NE(r.screen.row(2).find("(104 40,1"), std::string::npos) << r.screen.row(2);
    EXPECT_EQ(r.screen.cursor_row, 3);
    expect_rows(r, {std::string(78, '-'), std::string(28, ' ') + "- 2 -", "line 40"});
}

// SetPages, then FormatText: a page that begins with a paragraph after an
// empty line keeps its number line apart from the paragraph's words.
TEST(FormatE2e, FormatTextAfterSetPagesLeavesTheNumberLine) {
    Lines text;
    for (int i = 1; i <= 38; ++i) text.push_back("Line " + std::to_string(i) + ":");
    text.push_back("");
    text.push_back("Second paragraph starts");
    text.push_back("and goes on here.");
    // The main menu opens again on Pages, two items right of Paragraph.
    E2eRun r = run_on(text, main_menu_item(4) + "{ENTER}" + "{F10}{LEFT}{LEFT}{ENTER}" +
                                repeat("{RIGHT}", 2) + "{ENTER}{CTRL-PGDN}");
    EXPECT_EQ(r.status, 0);
    expect_rows(r, {std::string(78, '-'), std::string(28, ' ') + "- 2 -",
                    "Second paragraph starts and goes on here.", ""});
}

// Pages menu, Contents into the pocket, pasted with CTRL-F4 at the top: the
// headings with their page numbers ending two columns before the margin.
TEST(FormatE2e, ContentsListPastedFromThePocket) {
    Lines text = {"     Глава 1. Начало"};
    for (int i = 1; i <= 50; ++i) text.push_back("text " + std::to_string(i));
    text.push_back("     Глава 2. Конец");
    text.push_back("Глава 3 at the margin is no heading");
    E2eRun r = run_on(text, main_menu_item(4) + "{ENTER}" + "{F10}{ENTER}" +
                                repeat("{RIGHT}", 6) + "{ENTER}{CTRL-F4}");
    EXPECT_EQ(r.status, 0);
    expect_rows(r, {"Глава 1. Начало" + std::string(43, ' ') + "  1",
                    "Глава 2. Конец" + std::string(44, ' ') + "  2", "     Глава 1. Начало"});
}

}  // namespace
