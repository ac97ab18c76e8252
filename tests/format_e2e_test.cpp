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

namespace {

// The saved lines of a run, each as the number of columns it reaches (its
// leading blanks and characters, font escapes not counted).
std::vector<int> saved_widths(const std::string& file) {
    std::vector<int> out;
    size_t at = 0;
    while (at < file.size()) {
        size_t end = file.find("\r\n", at);
        if (end == std::string::npos) end = file.size();
        int n = 0;
        for (size_t i = at; i < end; ++i) {
            if ((unsigned char)file[i] == 0xFF && i + 1 < end) { ++i; continue; }
            ++n;
        }
        out.push_back(n);
        at = end + 2;
    }
    return out;
}

// Prose of Russian words of one to twelve letters with punctuation, in
// paragraphs that end with ENTER, some of them begun with blanks.
std::string generated_prose(size_t bytes) {
    static const char* const letters[] = {"а", "б", "в", "г", "д", "е", "ж", "з", "и", "к", "л", "м", "н", "о",
                                          "п", "р", "с", "т", "у", "ф", "х", "ц", "ч", "ш", "ы", "э", "ю", "я"};
    uint32_t seed = 25;
    auto next = [&](uint32_t n) { seed = seed * 1103515245u + 12345u; return (seed >> 16) % n; };
    std::string keys;
    size_t typed = 0, in_paragraph = 0;
    while (typed < bytes) {
        int len = 1 + int(next(12));
        for (int i = 0; i < len; ++i) keys += letters[next(28)];
        typed += size_t(len) + 1;
        in_paragraph += size_t(len) + 1;
        uint32_t p = next(20);
        if (p == 0) keys += ",";
        if (p == 1) keys += ".";
        if (in_paragraph > 300 + next(400)) {
            keys += ".{ENTER}";
            if (next(3) == 0) keys += "{ }{ }{ }";
            in_paragraph = 0;
        } else {
            keys += " ";
        }
    }
    return keys;
}

}  // namespace

// Typed in DOC mode (right margin 62), no line ends beyond the margin.
TEST(FormatE2e, TypedProseStaysWithinTheMargin) {
    E2eOptions o;
    o.args = {"T.TXT"};
    o.keys = generated_prose(100000) + "{F10}тс";
    o.timeout_seconds = 120;
    E2eRun r = e2e_run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<int> widths = saved_widths(r.file("T.TXT"));
    ASSERT_GT(widths.size(), 1000u);
    int over = 0;
    for (int w : widths) over += w > 62;
    EXPECT_EQ(over, 0) << "of " << widths.size() << " lines";
}

// A word begun past the right margin (the cursor kept its column on the
// empty last line) moves whole to the next line; it is never cut after
// one letter.
TEST(FormatE2e, WordBegunPastTheMarginMovesWhole) {
    for (int column : {60, 61, 62, 63, 65}) {
        SCOPED_TRACE(column);
        E2eRun r = run_on({std::string(size_t(column), 'x'), ""}, "{DOWN}{END}" + repeat("{RIGHT}", column) + "Привет{F10}тс");
        ASSERT_EQ(r.status, 0) << r.err;
        std::string file = r.file("T.TXT");
        EXPECT_NE(file.find(e2e_cp866("Привет")), std::string::npos) << e2e_utf8(file);
        EXPECT_EQ(file.find(e2e_cp866("П-")), std::string::npos) << e2e_utf8(file);
        EXPECT_EQ(file.find(e2e_cp866("Пр-")), std::string::npos) << e2e_utf8(file);
        std::vector<int> widths = saved_widths(file);
        ASSERT_GE(widths.size(), 3u) << e2e_utf8(file);
        EXPECT_EQ(widths[1], 0) << e2e_utf8(file);    // the line it was begun on
        EXPECT_EQ(file.find(e2e_cp866("\r\nПривет\r\n")), size_t(column) + 2) << e2e_utf8(file);
    }
}
