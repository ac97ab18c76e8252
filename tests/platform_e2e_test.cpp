/*
 * Runs the program as a whole through e2e_run and judges it by its exit status, its two output
 * streams, the dumped screen and the files it leaves. E2eOptions carries the key script,
 * arguments, environment and adapter in; E2eRun carries the results out. Status 0 is a clean end,
 * 1 a refused option, 2 bad input or a picture that cannot be written.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "e2e_util.h"

TEST(PlatformE2e, AnEmptyKeyFileEndsTheRunWithADump) {
    E2eOptions o;
    E2eRun r = e2e_run(o);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.screen.valid) << r.screen.raw;
    EXPECT_EQ(r.screen.rows.size(), 25u);
    EXPECT_EQ(r.screen.adapter, "EGA");
    EXPECT_TRUE(r.screen.graphics);   // start-up enters graphics mode on the VGA
}

// The environment's spelling and the dumped name can differ, as with HERCULES and Hercules, so
// each case lists both. The MDA is the one adapter here that stays in text mode.
TEST(PlatformE2e, TheMachinesAdapterIsChosenByTheEnvironment) {
    struct Case { const char* machine; const char* shown; bool graphics; } cases[] = {
        {"MDA", "MDA", false}, {"CGA", "CGA", true}, {"HERCULES", "Hercules", true},
    };
    for (const Case& c : cases) {
        E2eOptions o;
        o.adapter = c.machine;
        E2eRun r = e2e_run(o);
        EXPECT_EQ(r.status, 0) << c.machine << r.err;
        ASSERT_TRUE(r.screen.valid) << c.machine;
        EXPECT_EQ(r.screen.adapter, c.shown) << c.machine;
        EXPECT_EQ(r.screen.graphics, c.graphics) << c.machine;
    }
}

TEST(PlatformE2e, BadInputEndsTheRunWithOneLineAndStatus2) {
    struct Case { const char* keys; std::vector<std::string> args; std::vector<std::pair<std::string, std::string>> env; const char* part; } cases[] = {
        {"ab\n{NOSUCH}", {}, {}, ":2:1: unknown key name {NOSUCH}"},
        {"x{F1", {}, {}, ":1:2: a { without its } {F1"},
        {"", {"--memory=lots"}, {}, "--memory=lots"},
        {"", {"--nonsense"}, {}, "--nonsense"},
        {"", {}, {{"SKRIBAN_ADAPTER", "PGA"}}, "SKRIBAN_ADAPTER=PGA"},
        {"", {}, {{"SKRIBAN_CLOCK", "noon"}}, "SKRIBAN_CLOCK=noon"},
    };
    for (const Case& c : cases) {
        E2eOptions o;
        o.keys = c.keys;
        o.args = c.args;
        o.env = c.env;
        E2eRun r = e2e_run(o);
        EXPECT_EQ(r.status, 2) << c.part;
        EXPECT_NE(r.err.find(c.part), std::string::npos) << r.err;
        // Exactly one newline means one message of one line, with no second report following it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(r.screen.valid) << c.part;   // nothing was shown
    }
    E2eOptions o;
    o.args = {"--keys=/nonexistent/keys.txt"};
    E2eRun r = e2e_run(o);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("/nonexistent/keys.txt"), std::string::npos) << r.err;
}

TEST(PlatformE2e, RefusedOptionsPrintAndEndWithStatus1) {
    for (const char* opt : {"-1", "-M", "-k"}) {
        E2eOptions o;
        o.args = {opt};
        E2eRun r = e2e_run(o);
        EXPECT_EQ(r.status, 1) << opt;
        // The message is compared whole and on the standard output, not on the error stream that
        // bad input uses.
        EXPECT_EQ(r.out, "ES 1840 mode not now supported\n") << opt;
        ASSERT_TRUE(r.screen.valid) << opt;
        EXPECT_FALSE(r.screen.graphics) << opt;   // the screen was never touched
    }
}

TEST(PlatformE2e, HelpVersionAndPng) {
    E2eOptions o;
    // The same options object serves the later runs, so this flag has to be set back before the
    // PNG run, whose screen is checked.
    o.screen = false;
    o.args = {"--help"};
    E2eRun r = e2e_run(o);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--keys=FILE"), std::string::npos);
    o.args = {"--version"};
    r = e2e_run(o);
    EXPECT_EQ(r.status, 0);
    // rfind from position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(r.out.rfind("SKRIBAN ", 0), 0u);
    // The picture of the start-up screen in EGA graphics mode: 640 x 350.
    o.args = {"--png=x.png"};
    o.screen = true;
    r = e2e_run(o);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.screen.valid);
    ASSERT_TRUE(r.files.count("x.png"));
    const std::string& png = r.files["x.png"];
    // A PNG has its width at byte 16 and its height at byte 20, four bytes each, so 24 bytes must
    // exist before be32 reads them.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // PNG numbers are big-endian. Each char passes through uint8_t first, because a signed char
    // would spread its sign bit: 640 is 00 00 02 80, and its last byte would turn negative.
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
               (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 640u);
    EXPECT_EQ(be32(20), 350u);
    // A picture that cannot be written turns a clean end into status 2.
    o.args = {"--png=/nonexistent-dir/x.png"};
    r = e2e_run(o);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot write the PNG"), std::string::npos);
}

// PLUS in the file chooser fixes the directory it walked into; a dump named
// relatively still lands where the program was started.
TEST(PlatformE2e, RelativeDumpNamesStayInTheStartDirectory) {
    // The test owns the directory and lends it to the run by pointer, so its files can still be
    // examined after the program has ended.
    E2eDir dir;
    ASSERT_EQ(::mkdir(dir.at("DOCS").c_str(), 0755), 0);
    dir.write("DOCS/inner.txt", "x\r\n");
    E2eOptions o;
    o.dir = &dir;
    o.keys = "{F10}тз{BACKSPACE}{BACKSPACE}{BACKSPACE}{ENTER}{DOWN}{ENTER}{PLUS}{ESC}";
    o.args = {"--png=start.png"};
    E2eRun r = e2e_run(o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(dir.exists("start.png"));
    // Looking in both places tells a picture written to the wrong directory from one that was not
    // written at all.
    EXPECT_FALSE(dir.exists("DOCS/start.png"));
}
