// Undo and redo in the real program, headless: each command family undone
// (and redone) in window 1, then the text saved and the file compared.
#include <gtest/gtest.h>

#include <string>

#include "e2e_util.h"

namespace {

std::string english_setup() {
    std::string s = " 1985 0 0 0 1 1 20 10 0 1 0";
    for (int i = 0; i < 9; i++) s += " -1";
    return s + "\r\n";
}

struct Case {
    const char* family;
    const char* keys;    // after F9 (Latin letters); the text is saved after them
    const char* saved;   // t.txt afterwards
};

TEST(UndoE2e, EachFamilyUndoneAndRedoneThenSaved) {
    const std::string file = "one two\r\nthree four\r\nfive\r\n";
    const Case cases[] = {
        {"typing by words", "{END} more words{26}", "one two more\r\nthree four\r\nfive\r\n"},
        {"typing redone", "{END} more words{26}{26}{25}", "one two more\r\nthree four\r\nfive\r\n"},
        {"line erase", "{SHIFT-DEL}{SHIFT-DEL}{26}x", "xone two\r\nthree four\r\nfive\r\n"},
        {"block cut and paste", "{END}!{HOME}{F3}{DOWN}{F3}{CTRL-F3}{DOWN}{CTRL-F4}{26}{26}",
         "one two!\r\nthree four\r\nfive\r\n"},
        {"block cut redone", "{END}!{HOME}{F3}{CTRL-F3}{26}{25}", "three four\r\nfive\r\n"},
        {"font on a block", "{END}!{F3}{ALT-F4}{26}", "one two!\r\nthree four\r\nfive\r\n"},
        {"format", "{CTRL-F8}{26}{DOWN}{DOWN}{DOWN}w", "one two\r\nthree four\r\nfive\r\nw\r\n"},
        {"page break", "{SHIFT-F8}{26}{CTRL-PGDN}v", "one two\r\nthree four\r\nfive\r\nv\r\n"},
    };
    for (const Case& c : cases) {
        E2eOptions o;
        o.keys = std::string("{F9}") + c.keys + "{F10}ts";
        o.args.push_back("t.txt");
        o.files = {{"t.txt", file}, {"SETUP.SKR", english_setup()}};
        E2eRun r = e2e_run(o);
        ASSERT_EQ(r.status, 0) << c.family;
        EXPECT_EQ(r.file("t.txt"), c.saved) << c.family << "\n" << r.screen.text();
    }
}

// Undo back to the text as loaded: Save finds nothing to save.
TEST(UndoE2e, UndoToTheLoadedTextLeavesItUnmodified) {
    E2eOptions o;
    o.keys = "{F9}{END}abc{26}{F10}ts";
    o.args.push_back("t.txt");
    o.files = {{"t.txt", "one\r\n"}, {"SETUP.SKR", english_setup()}};
    E2eRun r = e2e_run(o);
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.screen.contains("Text was not changed")) << r.screen.text();
    EXPECT_FALSE(r.has_file("t.bak"));
}

// Load into a window that held a text: undo brings the old text back with
// its name, and Save writes it there.
TEST(UndoE2e, UndoOfLoadBringsTheOldTextBack) {
    E2eOptions o;
    o.keys = "{F9}{F10}tlu.txt{ENTER}{26}{END}!{F10}ts";
    o.args.push_back("t.txt");
    o.files = {{"t.txt", "old text\r\n"}, {"u.txt", "new text\r\n"}, {"SETUP.SKR", english_setup()}};
    E2eRun r = e2e_run(o);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.file("t.txt"), "old text!\r\n") << r.screen.text();
    EXPECT_EQ(r.file("u.txt"), "new text\r\n");
}

}  // namespace
