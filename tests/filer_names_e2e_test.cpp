// File names as the host has them (UTF-8 bytes) in headless runs of the
// real program: the chooser lists them in their letters and names the
// entry under the cursor in full, ENTER opens the file, a name typed in
// Cyrillic is written as UTF-8 in a UTF-8 locale, the frame shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_util.h"

namespace {

const std::string REPORT = "отчёт 2024.txt";
const std::string LONG = "a_rather_long_file_name.txt";

E2eRun run(const std::string& keys, const std::vector<std::pair<std::string, std::string>>& files,
           bool utf8_locale) {
    E2eOptions o;
    o.keys = keys;
    o.files = files;
    if (utf8_locale) o.env = {{"LANG", "C.UTF-8"}};
    return e2e_run(o);
}

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

}  // namespace

TEST(FilerNames, TheChooserListsHostNamesAndOpensThem) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {REPORT, "hello\n"}, {LONG, "long\n"}, {"a.txt", "short\n"}};
    // Listed: "..", "a.txt", the long name, the report (by bytes, after
    // the extension).  The cursor on the long name: the message line names
    // it in full, its cell shows as much of it as the cell holds.
    E2eRun r = run("{F10}тз{ENTER}{DOWN}{DOWN}", files, true);
    ASSERT_TRUE(r.screen.valid) << r.err;
    EXPECT_TRUE(contains(r.screen.row(0), "░ " + LONG + " ░")) << r.screen.row(0);
    std::string grid;
    for (int row = 8; row < 18; ++row) grid += r.screen.row(row) + "\n";
    EXPECT_TRUE(contains(grid, "a_rather_lo►")) << grid;
    EXPECT_TRUE(contains(grid, "отчёт 2024.►")) << grid;
    EXPECT_TRUE(contains(grid, "a        txt")) << grid;
    // On the report, ENTER opens it; the frame and the status show its name.
    r = run("{F10}тз{ENTER}{DOWN}{DOWN}{DOWN}{ENTER}", files, true);
    EXPECT_EQ(r.screen.cells(3, 1, 5), "hello");
    EXPECT_TRUE(contains(r.screen.row(2), REPORT)) << r.screen.row(2);
    // Without a UTF-8 locale the host's UTF-8 names are shown alike.
    r = run("{F10}тз{ENTER}{DOWN}{DOWN}{DOWN}", files, false);
    EXPECT_TRUE(contains(r.screen.row(0), "░ " + REPORT + " ░")) << r.screen.row(0);
}

TEST(FilerNames, ACyrillicNameTypedInWriteToIsTheHostsBytes) {
    struct Case {
        bool utf8_locale;
        std::string typed, on_disk, shown;
    };
    const std::vector<Case> cases = {
        {true, "отчёт.txt", "отчёт.txt", "отчёт.txt"},
        // a character CP866 lacks: the file has it, the frame its look-alike
        {true, "цена «2024».txt", "цена «2024».txt", "цена \"2024\".txt"},
        // no UTF-8 locale: CP866 bytes, as always
        {false, "отчёт.txt", e2e_cp866("отчёт.txt"), "отчёт.txt"},
    };
    for (const Case& c : cases) {
        E2eRun r = run("abc{F10}тп" + c.typed + "{ENTER}", {}, c.utf8_locale);
        ASSERT_TRUE(r.screen.valid) << r.err;
        std::string names;
        for (const auto& [name, bytes] : r.files) names += name + "|";
        EXPECT_TRUE(r.has_file(c.on_disk)) << c.typed << ": " << names;
        EXPECT_TRUE(contains(r.screen.row(2), c.shown)) << r.screen.row(2);
    }
}

// A name that is no UTF-8 (an old CP866 name) opens its own file, and a
// save of it, offered the name as it is, writes that file again.
TEST(FilerNames, ANameThatIsNoUtf8KeepsItsBytes) {
    const std::string old_name = e2e_cp866("письмо.txt");
    // Load goes back to the Text menu: ESC to the text; WriteTo over the
    // file it came from asks first.
    E2eRun r = run("{F10}тз{ENTER}{DOWN}{ENTER}{ESC}1{F10}тп{ENTER}{ENTER}", {{old_name, "text\r\n"}}, true);
    EXPECT_TRUE(contains(r.screen.row(2), "письмо.txt")) << r.screen.row(2) << "\n" << r.screen.row(0);
    EXPECT_EQ(r.file(old_name).substr(0, 5), "1text");
    EXPECT_FALSE(r.has_file("письмо.txt"));
}
