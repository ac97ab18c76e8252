// Key macros in real headless runs: KEYMACRO.SKR read at start-up, ALT with
// a letter playing a macro, {ENTER}, {WAIT} and {KEY}, the start-up macro.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include "e2e_util.h"

namespace {

E2eRun run_with_macros(const std::string& keymacro_utf8, const std::string& keys,
                       std::vector<std::string> args = {"-L"}) {
    E2eOptions o;
    o.files = {{"KEYMACRO.SKR", e2e_cp866(keymacro_utf8)}};
    o.keys = keys;
    o.args = std::move(args);
    return e2e_run(o);
}

TEST(KeyboardE2e, AltLetterTypesTheMacroWithEnter) {
    E2eRun r = run_with_macros("MACRO t\r\n abc{ENTER}\r\n def\r\n", "{ALT-T}");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.screen.valid);
    int row = r.screen.find_row("abc");
    ASSERT_GE(row, 3) << r.screen.text();
    ASSERT_LT(row, 24);
    // {ENTER} breaks the line; the line end between the body lines types
    // nothing, so def follows on the next row (after the paragraph indent).
    EXPECT_NE(r.screen.row(row + 1).find("def"), std::string::npos) << r.screen.text();
    EXPECT_FALSE(r.screen.contains("abcdef"));
}

TEST(KeyboardE2e, WaitEatsAKeyAndKeyPassesOneOn) {
    E2eRun r = run_with_macros("MACRO w\r\n x{WAIT}y{KEY}z{ЖДАТЬ}!\r\n",
                               "{ALT-W}qwe");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.screen.contains("xywz!")) << r.screen.text();
}

TEST(KeyboardE2e, AMacroWaitingForAKeyShowsTheBusyNote) {
    E2eRun r = run_with_macros("MACRO w\r\n ab{KEY}\r\n", "{ALT-W}");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.screen.contains("ab")) << r.screen.text();
    EXPECT_NE(r.screen.row(2).find("ЖДУ КЛАВИШУ"), std::string::npos) << r.screen.row(2);
}

TEST(KeyboardE2e, TheBusyNoteGoesOnceTheKeyHasCome) {
    // The mode field shows the editor's modes again after the wait, also
    // when the macro has ended and the user types on.
    struct Case { const char* macro; const char* keys; const char* text; };
    const Case cases[] = {
        {"MACRO w\r\n ab{WAIT}\r\n", "{ALT-W}q", "ab "},
        {"MACRO w\r\n ab{WAIT}cd\r\n", "{ALT-W}q", "abcd "},
        {"MACRO w\r\n ab{KEY}\r\n", "{ALT-W}qw", "abqw "},
        {"MACRO w\r\n {ЖДАТЬ}{КЛАВИША}x\r\n", "{ALT-W}{F10}q", "qx "},
    };
    E2eRun plain = run_with_macros("", "");
    for (const Case& c : cases) {
        E2eRun r = run_with_macros(c.macro, c.keys);
        ASSERT_EQ(r.status, 0) << c.keys << r.err;
        EXPECT_EQ(r.screen.find_row(std::string("\u2551") + c.text), 3) << c.keys << "\n" << r.screen.text();
        EXPECT_EQ(r.screen.row(2).find("ЖДУ КЛАВИШУ"), std::string::npos) << c.keys << "\n" << r.screen.row(2);
        EXPECT_EQ(r.screen.cells(2, 0, 20), plain.screen.cells(2, 0, 20)) << c.keys;
    }
}

TEST(KeyboardE2e, TheStartUpMacroPlaysByItselfOnce) {
    // The key carrying Х; {-26} names its key but a macro starts no macro.
    E2eRun r = run_with_macros("МАКРО Х\r\n hello{-26}world\r\n", "", {"-L", "--trust"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.screen.contains("helloworld")) << r.screen.text();
    EXPECT_FALSE(r.screen.contains("worldhello"));
}

TEST(KeyboardE2e, ABadMacroFileKeepsTheGoodMacros) {
    // An over-long line, a brace without its end, binary bytes and a header
    // as the last line.
    std::string bytes = "MACRO a\r\n " + std::string(400, 'x') + "\r\n {ENTER\r\n";
    bytes += "MACRO b\r\n ok{ENTER}\r\n";
    bytes += "MACRO d\r\n \x01\xFF";
    bytes += '\0';
    bytes += "\x1B{{}\r\n";
    bytes += "MACRO c\r\n";
    E2eOptions o;
    o.files = {{"KEYMACRO.SKR", bytes}};
    o.keys = "{ALT-B}{ALT-C}{ALT-D}";
    o.args = {"-L"};
    E2eRun r = e2e_run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.screen.contains("ok")) << r.screen.text();
}

TEST(KeyboardE2e, MacrosThatDoNotFitIntoMemoryAreLeftOut) {
    // 26 macros of 300 lines of 200 characters: more than 640K.
    std::string bytes;
    for (char k = 'a'; k <= 'z'; ++k) {
        bytes += std::string("MACRO ") + k + "\r\n";
        for (int i = 0; i < 300; ++i) bytes += " " + std::string(200, k) + "\r\n";
    }
    E2eOptions o;
    o.files = {{"KEYMACRO.SKR", bytes}};
    o.keys = "ab{ALT-A}{ALT-Z}c";
    o.args = {"-L", "--memory=640K"};
    E2eRun r = e2e_run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.screen.valid);
    EXPECT_EQ(r.screen.find_row("\u2551abc "), 3) << r.screen.text();
    EXPECT_FALSE(r.screen.contains("aaaa") || r.screen.contains("zzzz")) << "no macro half loaded";

    o.args = {"-L"};   // with the memory to hold them they play
    r = e2e_run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.screen.contains("zzzz")) << r.screen.text();
}

TEST(KeyboardE2e, F9AndCtrlF9SwitchTheLayoutAndTheIndicator) {
    struct Case { const char* keys; std::vector<std::string> args; const char* text; const char* indicator; };
    const Case cases[] = {
        {"q", {}, "й", " РУС "},
        {"q{F9}q", {}, "йq", " ЛАТ "},
        {"q{F9}q{CTRL-F9}", {}, "йq", " lat "},
        {"{CTRL-F9}w", {}, "ц", " nat "},
        {"q", {"-L"}, "q", " ЛАТ "},
        {"q{F9}", {"-F9-"}, "q", " *** "},
    };
    for (const Case& c : cases) {
        E2eOptions o;
        o.keys = c.keys;
        o.args = c.args;
        E2eRun r = e2e_run(o);
        ASSERT_EQ(r.status, 0) << c.keys << r.err;
        EXPECT_EQ(r.screen.cells(2, 60, 5), c.indicator) << c.keys;
        int row = r.screen.find_row(std::string("\u2551") + c.text + " ");
        EXPECT_EQ(row, 3) << c.keys << "\n" << r.screen.text();
    }
}

TEST(KeyboardE2e, F2InsertsTheEnglishNameOfAKey) {
    E2eOptions o;
    o.keys = "{F2}{SHIFT-F3}";
    E2eRun r = e2e_run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.screen.contains("{SHIFT-F3}")) << r.screen.text();
}

// ------------------------------------------------------------ trust
// A KEYMACRO.SKR in a directory one merely visits: its start-up macro asks
// first ("run the start-up macro of ./KEYMACRO.SKR?", here in Russian), the answer is
// remembered for the file's content, --trust asks nothing.
TEST(KeyboardE2e, AStartUpMacroOfAVisitedDirectoryAsksFirst) {
    const std::string macro = "МАКРО Х\r\n hello\r\n";
    E2eDir config;
    E2eDir work;
    work.write("KEYMACRO.SKR", e2e_cp866(macro));
    auto run = [&](const std::string& keys, std::vector<std::string> args) {
        E2eOptions o;
        o.dir = &work;
        o.keys = keys;
        o.args = std::move(args);
        o.env = {{"XDG_CONFIG_HOME", config.at("cfg")}};
        return e2e_run(o);
    };
    // Asked, and no key answered yet: nothing played.
    E2eRun r = run("", {"-L"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.screen.contains("Выполнить стартовый макрос ./KEYMACRO.SKR?")) << r.screen.text();
    EXPECT_FALSE(r.screen.contains("hello"));
    // ESC refuses, and the refusal is remembered.
    r = run("{ESC}x", {"-L"});
    EXPECT_FALSE(r.screen.contains("hello")) << r.screen.text();
    r = run("x", {"-L"});
    EXPECT_FALSE(r.screen.contains("стартовый макрос")) << r.screen.text();
    EXPECT_FALSE(r.screen.contains("hello"));
    // Other content is another file: asked again; ENTER plays it, and then
    // it plays without a question.
    work.write("KEYMACRO.SKR", e2e_cp866("МАКРО Х\r\n hello again\r\n"));
    r = run("{ENTER}", {"-L"});
    EXPECT_TRUE(r.screen.contains("hello again")) << r.screen.text();
    r = run("", {"-L"});
    EXPECT_TRUE(r.screen.contains("hello again")) << r.screen.text();
    EXPECT_FALSE(r.screen.contains("стартовый макрос"));
    // --trust: no question for a new content either.
    work.write("KEYMACRO.SKR", e2e_cp866("МАКРО Х\r\n trusted\r\n"));
    r = run("", {"-L", "--trust"});
    EXPECT_TRUE(r.screen.contains("trusted")) << r.screen.text();
}

// A KEYMACRO.SKR that others may write, or that belongs to someone else, is
// not read at all (unless --trust vouches for the directory).
TEST(KeyboardE2e, AMacroFileOthersMayWriteOrOwnIsNotRead) {
    struct Case { const char* what; mode_t mode; bool foreign; };
    const Case cases[] = {
        {"writable by the group", 0664, false},
        {"writable by everyone", 0646, false},
        {"owned by another user", 0644, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.foreign && geteuid() != 0) continue;   // only root can give a file away
        E2eDir work;
        work.write("KEYMACRO.SKR", "MACRO t\r\n typed\r\n");
        ASSERT_EQ(chmod(work.at("KEYMACRO.SKR").c_str(), c.mode), 0);
        if (c.foreign) {
            ASSERT_EQ(chown(work.at("KEYMACRO.SKR").c_str(), 12345, 12345), 0);
        }
        E2eOptions o;
        o.dir = &work;
        o.keys = "{ALT-T}";
        o.args = {"-L"};
        E2eRun r = e2e_run(o);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(r.screen.contains("typed")) << r.screen.text();
        o.args = {"-L", "--trust"};
        r = e2e_run(o);
        EXPECT_TRUE(r.screen.contains("typed")) << r.screen.text();
    }
}

}  // namespace
