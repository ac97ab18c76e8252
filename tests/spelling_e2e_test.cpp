// The spelling menu, the check dialog and the check while typing, in
// headless runs of the real program with a small dictionary built here.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "e2e_util.h"
#include "spelling/dict_build.h"

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

const char* kSource = R"(
ending - 1
ending а 1
ending ом 1
word дом 1
word кот 1
word кит 1
)";

Files dictionary_files() {
    BuildGrammar g;
    std::vector<BuildStem> stems;
    std::string error, voc, vmp;
    EXPECT_TRUE(dict_parse_source(kSource, g, stems, &error)) << error;
    std::string gram = dict_build_grammar(g, &error);
    EXPECT_TRUE(dict_build_dictionary(stems, voc, vmp, &error, nullptr)) << error;
    return {{"SKR-GRAM.DAT", gram}, {"SKR-RUS.VOC", voc}, {"SKR-RUS.VMP", vmp}};
}

E2eRun run(const std::string& keys, Files files, std::vector<std::string> args = {"T.TXT"}) {
    E2eOptions o;
    o.keys = keys;
    o.files = std::move(files);
    o.args = std::move(args);
    return e2e_run(o);
}

Files with_text(const std::string& utf8_text) {
    Files f = dictionary_files();
    f.push_back({"T.TXT", e2e_cp866(utf8_text)});
    return f;
}

std::string row_start(const E2eScreen& s, int r, int n) { return s.cells(r, 0, n); }

TEST(SpellingDialog, StopsOnTheUnknownWordAndEscLeavesTheCursorOnIt) {
    // The script ends while the dialog asks about the unknown word.
    E2eRun asking = run("{F10}л{ENTER}", with_text("дом дим кот\r\n"));
    ASSERT_TRUE(asking.screen.valid);
    EXPECT_EQ(row_start(asking.screen, 0, 62), "Нажмите ENTER, чтобы продолжить просмотр, ESC-чтобы остановить");
    EXPECT_EQ(row_start(asking.screen, 1, 12), "ОШИБКА: дим ");
    EXPECT_EQ(asking.screen.bells, 1);

    // ESC: the cursor stands on the word; what is typed goes before it.
    E2eRun stopped = run("{F10}л{ENTER}{ESC}ж{F10}тс", with_text("дом дим кот\r\n"));
    EXPECT_EQ(stopped.status, 0);
    EXPECT_EQ(e2e_utf8(stopped.file("T.TXT")), "дом ждим кот\r\n");

    // Font switches before the word take no cells: the cursor is on the
    // word's first character all the same.
    Files fonts = dictionary_files();
    fonts.push_back({"T.TXT", "  \xFF" "1" + e2e_cp866("дом ") + "\xFF" "0" + e2e_cp866("дим кот") + "\r\n"});
    E2eRun on_word = run("{F10}л{ENTER}{ESC}", fonts);
    ASSERT_TRUE(on_word.screen.valid);
    EXPECT_EQ(on_word.screen.cursor_row, 3);
    EXPECT_EQ(on_word.screen.cursor_col, 1 + 6);
    // A word joined over a line end: the cursor is on its part on the
    // second line.
    E2eRun joined = run("{F10}л{ENTER}{ESC}", with_text("дом ди-\r\n    мик кот\r\n"));
    EXPECT_EQ(joined.screen.cursor_row, 4);
    EXPECT_EQ(joined.screen.cursor_col, 1 + 4);
    E2eRun typed = run("{F10}л{ENTER}{ESC}ж{F10}тс", fonts);
    EXPECT_EQ(typed.file("T.TXT"), "  \xFF" "1" + e2e_cp866("дом ") + "\xFF" "0" + e2e_cp866("ждим кот") + "\r\n");
}

TEST(SpellingDialog, EnterAddsTheWordToTheWorkingDictionary) {
    Files f = with_text("дим дома\r\nкиты кот\r\n");
    const std::string load = "{F10}лрзNONE.TXT{ENTER}";
    const std::string check = "{F10}л{LEFT}{LEFT}{ENTER}";
    const std::string save = "{F10}лрсW.TXT{ENTER}";
    // The numbers count lines from 0; the second unknown word is on line 1.
    E2eRun second = run(load + check + "{ENTER}{ENTER}", f);
    ASSERT_TRUE(second.screen.valid);
    EXPECT_EQ(row_start(second.screen, 1, 13), "ОШИБКА: киты ");
    E2eRun asked = run(load + check + "{ENTER}", f);
    EXPECT_EQ(row_start(asked.screen, 1, 12), "------> дим ");
    EXPECT_EQ(row_start(asked.screen, 0, 55), "Чтобы вставить слово в словарь нажмите ENTER, иначе-ESC");
    // A new working dictionary goes to the user's own directory.
    E2eRun saved = run(load + check + "{ENTER}{ENTER}{ENTER}{ENTER}" + save, f);
    EXPECT_EQ(saved.user_file("W.TXT"), e2e_cp866("ДИМ\r\nКИТЫ\r\n"));
    EXPECT_FALSE(saved.has_file("W.TXT"));
    // ESC at the question adds nothing.
    E2eRun refused = run(load + check + "{ENTER}{ESC}{ENTER}{ESC}" + save, f);
    EXPECT_TRUE(refused.user_files.count("W.TXT"));
    EXPECT_EQ(refused.user_file("W.TXT"), "");
    // Words of the loaded working dictionary are not asked about.
    Files g = f;
    g.push_back({"MY.TXT", e2e_cp866("дим\r\nкиты\r\n")});
    E2eRun known = run("{F10}лрзMY.TXT{ENTER}" + check + "X", g);
    EXPECT_FALSE(known.screen.contains("ОШИБКА"));
    EXPECT_EQ(known.screen.bells, 0);
    // One read from the current directory is written back there.
    E2eRun back = run("{F10}лрзMY.TXT{ENTER}{F10}лрвкот{ENTER}{F10}лрсMY.TXT{ENTER}", g);
    EXPECT_EQ(back.file("MY.TXT"), e2e_cp866("ДИМ\r\nКИТЫ\r\nКОТ\r\n"));
    EXPECT_TRUE(back.user_files.empty());
}

// The working dictionary follows the user: with none in the current
// directory, the user's own copy is read and written back.
TEST(SpellingDialog, WorkingDictionaryFromTheUsersDirectory) {
    E2eDir dir;
    std::string config = dir.at(".cfg");
    ASSERT_EQ(::mkdir(config.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((config + "/skriban").c_str(), 0700), 0);
    dir.write(".cfg/skriban/MY.TXT", e2e_cp866("дим\r\nкиты\r\n"));
    E2eOptions o;
    o.dir = &dir;
    o.files = with_text("дим киты\r\n");
    o.args = {"T.TXT"};
    o.env = {{"XDG_CONFIG_HOME", config}};
    o.keys = "{F10}лрзMY.TXT{ENTER}{F10}л{ENTER}{F10}лрвкот{ENTER}{F10}лрсMY.TXT{ENTER}";
    E2eRun r = e2e_run(o);
    ASSERT_TRUE(r.screen.valid);
    EXPECT_FALSE(r.screen.contains("ОШИБКА"));
    EXPECT_FALSE(r.has_file("MY.TXT"));
    EXPECT_EQ(dir.read(".cfg/skriban/MY.TXT"), e2e_cp866("ДИМ\r\nКИТЫ\r\nКОТ\r\n"));
}

TEST(SpellingDialog, MarkedBlockLimitsTheCheckAndTokensWithOtherCharactersAreSkipped) {
    // Only the marked first line is checked; «дим5» and «abc» are no words.
    Files f = with_text("дом дим5 abc\r\nдим\r\n");
    E2eRun r = run("{F3}{F10}л{ENTER}", f);
    ASSERT_TRUE(r.screen.valid);
    EXPECT_FALSE(r.screen.contains("ОШИБКА"));
    EXPECT_EQ(r.screen.bells, 0);
    // A block of whole lines is checked from the start of its first line,
    // wherever the cursor stands on its last one.
    for (const char* keys : {"{F3}{DOWN}{F10}л{ENTER}", "{F3}{DOWN}{END}{F10}л{ENTER}", "{DOWN}{END}{F3}{UP}{F10}л{ENTER}"}) {
        E2eRun block = run(keys, with_text("дим кот\r\nдом кот\r\n"));
        ASSERT_TRUE(block.screen.valid) << keys;
        EXPECT_EQ(row_start(block.screen, 1, 12), "ОШИБКА: дим ") << keys;
    }
}

TEST(SpellingMenu, ItemsAndTheTypingSwitch) {
    Files f = with_text("\r\n");
    E2eRun menu = run("{F10}л", f);
    ASSERT_TRUE(menu.screen.valid);
    EXPECT_TRUE(menu.screen.contains("Проверить Проверка:ВКЛЮЧЕНА РабочийСловарь "));
    E2eRun off = run("{F10}л{RIGHT}{ENTER}{F10}л", f);
    EXPECT_TRUE(off.screen.contains("Проверить Проверка:ВЫКЛЮЧЕНА РабочийСловарь "));
    E2eRun sub = run("{F10}лр", f);
    EXPECT_TRUE(sub.screen.contains("Сохранить Загрузить ВставитьСлово УбратьСлово Очистить "));
    // Without the dictionaries the menu only says so.
    E2eRun absent = run("{F10}л", {{"T.TXT", "\r\n"}}, {"-S-", "T.TXT"});
    EXPECT_EQ(row_start(absent.screen, 0, 37), "Словарь не был подключен при загрузке");
}

TEST(SpellingTyping, AnUnknownWordBeepsWhenItEnds) {
    struct Case { std::string keys; int bells; } cases[] = {
        {"дом ", 0},
        {"дим ", 1},
        {"Дома.", 0},
        {"дим дим ", 2},
        {"{F10}л{RIGHT}{ENTER}дим ", 0},   // checking switched off
    };
    for (const Case& c : cases) {
        E2eRun r = run(c.keys, with_text("\r\n"));
        ASSERT_TRUE(r.screen.valid) << c.keys;
        EXPECT_EQ(r.screen.bells, c.bells) << c.keys;
    }
    // With -S- nothing is loaded and nothing beeps.
    E2eRun off = run("дим ", with_text("\r\n"), {"-S-", "T.TXT"});
    EXPECT_EQ(off.screen.bells, 0);
}

}  // namespace
