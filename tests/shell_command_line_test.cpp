/*
 * Checks how long options are turned into single-letter ones, first in-process and then by running
 * the program. The in-process tests pass an argument list through expand, which calls
 * command_line_expand and returns either the translated arguments or the error text. Others call
 * the help, version and locale functions directly; the locale test changes the environment of the
 * test process between calls. The last two tests use e2e_run and look at the screen, the exit
 * status and the output.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "env_guard.h"
#include "shell/command_line.h"

namespace {

// args leaves out the program name and is filled only when ok is true; otherwise error holds the
// message.
struct Expanded {
    bool ok;
    std::vector<std::string> args;
    std::string error;
};

Expanded expand(std::vector<std::string> in) {
    in.insert(in.begin(), "skriban");
    std::vector<char*> argv;
    // The pointers refer to the bytes of in, so they are taken after the insert above, which may
    // move the strings, and in must outlive the reads through p.
    for (auto& a : in) argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = int(in.size());
    char** p = argv.data();
    Expanded out;
    out.ok = command_line_expand(argc, p, out.error);
    if (out.ok) {
        for (int i = 1; i < argc; ++i) out.args.push_back(p[i]);
        // The rewritten list has to end in a null pointer at the new argc, like the one main
        // receives.
        EXPECT_EQ(p[argc], nullptr);
    }
    return out;
}

}  // namespace

// Adapter names match in either case, but an option name must match whole: --latinx is left alone.
// -h goes the other way, to the long form. A bare --window passes unchanged, while a bare
// --adapter is refused in the test of bad values.
TEST(ShellCommandLine, LongFormsBecomeTheSingleLetterOptions) {
    struct Case { const char* in; const char* out; } cases[] = {
        {"--latin", "-L"}, {"--cyrillic", "-R"},
        {"--spelling", "-S+"}, {"--no-spelling", "-S-"},
        {"--own-keyboard", "-F9+"}, {"--no-own-keyboard", "-F9-"},
        {"--adapter=cga", "-AC"}, {"--adapter=EGA", "-AE"},
        {"--adapter=Hercules", "-AH"}, {"--adapter=mda", "-AM"},
        {"--font=5", "-F5+"}, {"--no-font=1", "-F1-"},
        {"--printer-driver=my printer.skr", "-Pmy printer.skr"},
        {"--printer-retries=120", "-*120"},
        {"--window=3", "-W3"}, {"--window=10", "-W10"}, {"--window=0", "-W0"},
        {"-h", "--help"},
        // Not ours: left for the program and the run to judge.
        {"--keys=k.txt", "--keys=k.txt"}, {"--window", "--window"}, {"--unknown", "--unknown"},
        {"-W2", "-W2"}, {"file.txt", "file.txt"}, {"-", "-"}, {"--latinx", "--latinx"},
    };
    for (const Case& c : cases) {
        Expanded e = expand({c.in});
        ASSERT_TRUE(e.ok) << c.in << ": " << e.error;
        ASSERT_EQ(e.args.size(), 1u) << c.in;
        EXPECT_EQ(e.args[0], c.out) << c.in;
    }
}

TEST(ShellCommandLine, NothingAfterTheEndOfOptionsIsTranslated) {
    Expanded e = expand({"--latin", "a.txt", "--", "--latin", "-h", "--adapter=vga"});
    // Ahead of the -- the adapter value vga would be refused, so ok also shows that the rest is
    // not checked.
    ASSERT_TRUE(e.ok) << e.error;
    EXPECT_EQ(e.args, (std::vector<std::string>{"-L", "a.txt", "--", "--latin", "-h", "--adapter=vga"}));
}

TEST(ShellCommandLine, BadValuesAreRefusedWithTheirName) {
    struct Case { const char* in; const char* error; } cases[] = {
        {"--adapter=vga", "skriban: --adapter=vga: not cga, ega, hercules or mda"},
        {"--adapter=", "skriban: --adapter=: not cga, ega, hercules or mda"},
        {"--adapter", "skriban: --adapter needs a value (see --help)"},
        {"--font=8", "skriban: --font=8: not a screen font 1..7"},
        {"--no-font=12", "skriban: --no-font=12: not a screen font 1..7"},
        {"--font=0", "skriban: --font=0: not a screen font 1..7"},
        {"--printer-driver=", "skriban: --printer-driver=: needs a file name"},
        {"--printer-retries=-5", "skriban: --printer-retries=-5: not a number"},
        {"--window=x", "skriban: --window=x: not a number"},
        {"--window=", "skriban: --window=: not a number"},
        {"--window=123456", "skriban: --window=123456: not a number"},
        {"--latin=1", "skriban: --latin takes no value"},
        {"--no-spelling=", "skriban: --no-spelling takes no value"},
    };
    for (const Case& c : cases) {
        // A good argument comes first, so the message has to pick out the bad one and not simply
        // the first.
        Expanded e = expand({"a.txt", c.in});
        EXPECT_FALSE(e.ok) << c.in;
        EXPECT_EQ(e.error, c.error) << c.in;
    }
}

TEST(ShellCommandLine, TheLocaleChoosesTheLanguageOfTheHelp) {
    EnvGuard all("LC_ALL"), messages("LC_MESSAGES"), lang("LANG");
    // The first variable that is set and not empty decides, in the order LC_ALL, LC_MESSAGES,
    // LANG. Its language part counts, so ru_UA and a KOI8-R locale give Russian too.
    struct Case { const char* all; const char* messages; const char* lang; bool russian; } cases[] = {
        {nullptr, nullptr, "ru_RU.UTF-8", true},
        {nullptr, nullptr, "en_GB.UTF-8", false},
        {nullptr, nullptr, nullptr, false},
        {"C", nullptr, "ru_RU.UTF-8", false},          // LC_ALL wins
        {"", "ru_UA.UTF-8", "en_US.UTF-8", true},      // empty counts as unset
        {nullptr, "en_US.UTF-8", "ru_RU.UTF-8", false},
        {"ru_RU.KOI8-R", nullptr, nullptr, true},
    };
    for (const Case& c : cases) {
        auto set = [](const char* name, const char* v) {
            if (v) setenv(name, v, 1);
            else unsetenv(name);
        };
        set("LC_ALL", c.all);
        set("LC_MESSAGES", c.messages);
        set("LANG", c.lang);
        EXPECT_EQ(command_line_russian(), c.russian) << (c.all ? c.all : "-") << " " << (c.lang ? c.lang : "-");
    }
}

TEST(ShellCommandLine, BothHelpTextsNameEveryOptionOnOneLine) {
    const char* options[] = {"-A<x>, --adapter=", "-F<d>+, --font=D", "-F<d>-, --no-font=D",
                             "-F9+, --own-keyboard", "-F9-, --no-own-keyboard", "-L, --latin",
                             "-R, --cyrillic", "-P<", "-S+, --spelling",
                             "-S-, --no-spelling", "-*<n>, --printer-retries=N", "-W<n>, --window=N",
                             "-1, -M, -k", "--keys=", "--screen=", "--png=", "--memory=",
                             "-h, --help", "--version"};
    for (bool russian : {false, true}) {
        std::string text = command_line_usage(russian);
        // The newline and two blanks tie the name to the start of a line, so a mention inside
        // another option's description does not count.
        for (const char* o : options) EXPECT_NE(text.find("\n  " + std::string(o)), std::string::npos) << o;
        // Every line fits a terminal of 80 columns (counted in characters).
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            std::string line = text.substr(start, end - start);
            size_t chars = 0;
            // Skips UTF-8 continuation bytes, whose top bits are 10: a Cyrillic letter takes two
            // bytes and counts once.
            for (unsigned char ch : line) chars += (ch & 0xC0) != 0x80;
            EXPECT_LE(chars, 80u) << line;
            start = end + 1;
        }
    }
    EXPECT_NE(std::string(command_line_usage(true)).find("Параметры программы"), std::string::npos);
}

TEST(ShellCommandLine, TheVersionNamesTheBuildDate) {
    std::string v = command_line_version();
    // A backward search from position 0 can match only there, which makes this a test of the
    // prefix.
    EXPECT_EQ(v.rfind(std::string("SKRIBAN ") + SKR_VERSION + " (built 20", 0), 0u) << v;
    ASSERT_EQ(v.size(), std::string("SKRIBAN  (built YYYY-MM-DD)\n").size() + std::string(SKR_VERSION).size());
    // The text ends in -MM-DD) and a newline, so the dashes are fifth and eighth from the end
    // however long the version is.
    EXPECT_EQ(v[v.size() - 5], '-');
    EXPECT_EQ(v[v.size() - 8], '-');
}

TEST(ShellCommandLineE2e, LongFormsWorkLikeTheShortOnes) {
    // The same file into window 3, Latin letters, a CGA adapter: both forms.
    // ALT-3 goes to window 3, where the file is, and types a Latin q.
    for (std::vector<std::string> args : {std::vector<std::string>{"-AC", "-L", "-W3", "a.txt"},
                                          std::vector<std::string>{"--adapter=cga", "--latin", "--window=3", "a.txt"}}) {
        E2eOptions o;
        o.files = {{"a.txt", "hello\r\n"}};
        o.args = args;
        o.keys = "{ALT-3}q";
        E2eRun r = e2e_run(o);
        ASSERT_TRUE(r.screen.valid) << args[0];
        EXPECT_EQ(r.screen.adapter, "CGA") << args[0];
        // One string covers two options: q lands in front of hello only if the file is in window
        // 3, and it must come out as a Latin letter.
        EXPECT_TRUE(r.screen.contains("qhello")) << args[0];
    }
    E2eOptions bad;
    bad.args = {"--adapter=vga"};
    E2eRun r = e2e_run(bad);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "skriban: --adapter=vga: not cga, ega, hercules or mda\n");
}

TEST(ShellCommandLineE2e, HelpFollowsTheLocale) {
    E2eOptions o;
    o.screen = false;
    o.args = {"-h"};
    // The first two are emptied so that values inherited by the run cannot override LANG.
    o.env = {{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "ru_RU.UTF-8"}};
    E2eRun r = e2e_run(o);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, command_line_usage(true));
    o.env = {{"LC_ALL", "C.UTF-8"}};
    r = e2e_run(o);
    EXPECT_EQ(r.out, command_line_usage(false));
}
