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

}  // namespace
