// The editor in the real program, headless: each key family typed into
// window 1 and the screen compared (the text area starts at row 3, column 1).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_util.h"

namespace {

// Each test starts its own run of the program through e2e_run, with a key script, a text file and
// a generated SETUP.SKR, and judges the final screen, the exit status or the saved file. edit()
// builds such a run, text_row() cuts one row out of the frame and check() compares the rows of a
// Case, so many tests are plain tables. Nothing carries over between runs here: a test that wants
// both a message and the text behind it plays the same keys twice and adds more keys the second
// time.
std::string english_setup() {
    std::string s = " 1985 0 0 0 1 1 20 10 0 1 0";
    // Nine times -1 after the eleven values above makes twenty numbers on one line.
    for (int i = 0; i < 9; i++) s += " -1";
    return s + "\r\n";
}

// A run on a loaded file with Latin letters and English messages.
E2eRun edit(const std::string& keys, const std::string& file = "", bool latin = true) {
    // The file argument is UTF-8 and becomes CP866 here. Tests that need exact bytes, such as \xFF
    // or \x80, fill E2eOptions themselves.
    E2eOptions o;
    o.keys = latin ? "{F9}" + keys : keys;   // F9: Latin letters
    o.args.push_back("t.txt");
    o.files = {{"t.txt", e2e_cp866(file)}, {"SETUP.SKR", english_setup()}};
    return e2e_run(o);
}

// Row r of the text area (screen row 3 + r) without the frame and trailing blanks.
std::string text_row(const E2eRun& r, int row) {
    // Columns 1 to 78 lie between the frame columns 0 and 79. Because trailing blanks go, an
    // expected "" matches an empty line as well as a row below the text.
    std::string s = r.screen.cells(3 + row, 1, 78);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// file and keys are borrowed pointers, so text built at run time must outlive the table that uses
// it. Rows beyond the end of rows are not compared; a case that must show a line is gone lists an
// extra "".
struct Case {
    const char* family;
    const char* file;
    const char* keys;
    std::vector<std::string> rows;   // the first rows of the text area
};

// A failed ASSERT returns from this helper only, so the loop in the calling test still goes on to
// its next case.
void check(const Case& c, bool latin = true) {
    E2eRun r = edit(c.keys, c.file, latin);
    ASSERT_EQ(r.status, 0) << c.family;
    ASSERT_TRUE(r.screen.valid) << c.family;
    for (size_t i = 0; i < c.rows.size(); ++i)
        EXPECT_EQ(text_row(r, int(i)), c.rows[i]) << c.family << ", row " << i << "\n" << r.screen.text();
}

// Columns count from 0. Four RIGHTs on "ab" reach column 4, so the x leaves blanks at 2 and 3. In
// the page-break case the x shows up in neither row: the key is spent on leaving the line.
TEST(EditorE2e, Typing) {
    const Case cases[] = {
        {"insert", "abc\r\n", "{RIGHT}XY", {"aXYbc"}},
        {"overwrite", "abcdef\r\n", "{INS}XY", {"XYcdef"}},
        {"indent of an empty line", "\r\n", "{TAB}{SHIFT-F10}", {""}},
        {"padding past the end", "ab\r\n", "{RIGHT}{RIGHT}{RIGHT}{RIGHT}x", {"ab  x"}},
        {"page-break line moves down", ".\f\r\nnext\r\n", "x", {std::string(78, '='), "next"}},
        {"space left of a line moves it", "   w\r\n", " ", {"    w"}},
        {"past the end starts a line", "one\r\n", "{DOWN}two", {"one", "two"}},
    };
    for (const Case& c : cases) check(c);
}

// With latin false no F9 is sent, and the run keeps the Cyrillic layout it starts with.
TEST(EditorE2e, RussianTyping) {
    check({"Cyrillic layout", "", "привет мир", {"привет мир"}}, false);
}

// A run starts in DOC mode, so TEXT cases send SHIFT-F10 first. In "    first second" END goes to
// column 16 and CTRL-LEFT to 10, the s of "second", where ENTER splits. In the overwrite case the
// x replaces the c of "cd", which shows that the cursor went down and no line was added.
TEST(EditorE2e, EnterInTextAndDocMode) {
    const Case cases[] = {
        {"TEXT mode keeps the base column", "    first second\r\n",
         "{SHIFT-F10}{END}{CTRL-LEFT}{ENTER}", {"    first", "    second"}},
        {"DOC mode starts at the left margin", "    first second\r\n",
         "{END}{CTRL-LEFT}{ENTER}", {"    first", "second"}},
        {"DOC mode empty new line takes the first-line indent", "ab\r\n",
         "{END}{ENTER}x", {"ab", "     x"}},
        {"overwrite mode only moves down", "ab\r\ncd\r\n", "{INS}{ENTER}x", {"ab", "xd"}},
    };
    for (const Case& c : cases) check(c);
}

// DEL at the end of "ab" drops the indent of "  cd" when joining, and the last "" proves that the
// rows below moved up. The X is typed with Shift held, so the SHIFT-BACKSPACE after it acts as a
// plain BACKSPACE; otherwise "hello" would be gone too.
TEST(EditorE2e, DeleteAndJoin) {
    const Case cases[] = {
        {"DEL joins", "ab\r\n  cd\r\nef\r\n", "{END}{DEL}", {"abcd", "ef", ""}},
        {"BACKSPACE deletes left", "abc\r\n", "{END}{BACKSPACE}", {"ab"}},
        {"BACKSPACE at column 0 keeps the lines", "ab\r\ncd\r\n", "{DOWN}{BACKSPACE}", {"ab", "cd"}},
        {"SHIFT-BACKSPACE to the line start", "hello world\r\n",
         "{END}{CTRL-LEFT}{SHIFT-BACKSPACE}", {"world"}},
        {"SHIFT-BACKSPACE after a capital", "hello\r\n", "{END}X{SHIFT-BACKSPACE}", {"hello"}},
        {"SHIFT-DEL cuts the rest", "hello world\r\n", "{CTRL-RIGHT}{SHIFT-DEL}", {"hello"}},
    };
    for (const Case& c : cases) check(c);
}

// 200 + 60 = 260 columns, over the 250 a line may hold.
TEST(EditorE2e, JoinPastColumn250IsRefused) {
    std::string file = std::string(200, 'a') + "\r\n" + std::string(60, 'b') + "\r\n";
    E2eRun r = edit("{END}{DEL}", file);
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.screen.contains("String would be too large")) << r.screen.text();
    // With the cursor at column 200 the window is scrolled far past the 60 b's. HOME brings column
    // 0 back into view, so row 1 can be compared.
    E2eRun after = edit("{END}{DEL} {HOME}", file);
    EXPECT_EQ(text_row(after, 1), std::string(60, 'b'));
}

TEST(EditorE2e, JoinOfLinesFullOfFontChangesIsRefused) {
    // 100 + 100 columns fit, but a font change at every character would not.
    std::string a, b;
    for (int i = 0; i < 100; i++) {
        // The digit is added apart from the literal because "\xFF1" would be read as one hex
        // escape. Fonts 1 and 2 alternate, which costs 3 bytes a column: 300 bytes a line, 600
        // when joined.
        a += std::string("\xFF") + (char)('1' + i % 2) + 'a';
        b += std::string("\xFF") + (char)('1' + i % 2) + 'b';
    }
    // The files are set here, not through edit(), to keep the \xFF bytes out of the UTF-8
    // conversion.
    auto run = [&](const std::string& keys) {
        E2eOptions o;
        o.keys = "{F9}" + keys;
        o.args.push_back("t.txt");
        o.files = {{"t.txt", a + "\r\n" + b + "\r\n"}, {"SETUP.SKR", english_setup()}};
        return e2e_run(o);
    };
    E2eRun r = run("{END}{DEL}");
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.screen.contains("String would be too large")) << r.screen.text();
    E2eRun after = run("{END}{DEL} {HOME}");
    // Each line has 100 columns and the window shows the first 78. Full rows of a's and of b's
    // mean that both lines are still there.
    EXPECT_EQ(text_row(after, 0), std::string(78, 'a'));
    EXPECT_EQ(text_row(after, 1), std::string(78, 'b'));
}

TEST(EditorE2e, MovesAndScrolling) {
    std::string many;
    for (int i = 0; i < 60; ++i) many += "line" + std::to_string(i) + "\r\n";
    const Case cases[] = {
        {"CTRL-RIGHT and CTRL-LEFT", "one two three\r\n", "{CTRL-RIGHT}{CTRL-RIGHT}{CTRL-LEFT}X", {"one Xtwo three"}},
        {"PGDN keeps the row", many.c_str(), "{DOWN}{DOWN}{PGDN}X", {"line20", "line21", "Xline22"}},
        // (overwrite: in insert mode a letter there wraps to the next line)
        {"TAB without a ruler goes to the right margin", "\r\n", "{TAB}{INS}x", {std::string(62, ' ') + "x"}},
        {"F5 scrolls right", "0123456789\r\n", "{END}{F5}{F5}{F5}", {"3456789"}},
        {"F6 scrolls back", "0123456789\r\n", "{END}{F5}{F5}{F6}", {"123456789"}},
        {"CTRL-F6 shifts right", "ab\r\n", "{CTRL-F6}{CTRL-F6}", {"  ab"}},
        {"CTRL-F5 shifts left", "   ab\r\n", "{CTRL-F5}", {"  ab"}},
        {"F2 inserts a key name", "\r\n", "{F2}{CTRL-F8}", {"{CTRL-F8}"}},
        {"SHIFT-F8 inserts a page break", "one\r\n", "{SHIFT-F8}", {std::string(78, '='), "one"}},
    };
    for (const Case& c : cases) check(c);
}

// A rectangle includes both corner columns: marking from column 1 to 2 takes "bc" and "fg", and
// pasting at column 0 gives "bcad". In overwrite mode the cut leaves blanks, "a   ef"; in insert
// mode the rest closes up, "aef". When the rectangle has more rows than there are lines below the
// cursor, a new line is added for the c.
TEST(EditorE2e, BlocksAndThePocket) {
    const Case cases[] = {
        {"cut two lines", "a\r\nb\r\nc\r\nd\r\n", "{DOWN}{F3}{F3}{CTRL-F3}", {"a", "d"}},
        {"cut and paste below", "a\r\nb\r\nc\r\n", "{F3}{CTRL-F3}{DOWN}{CTRL-F4}{F4}", {"b", "a", "c"}},
        {"rectangle cut and pasted", "abcd\r\nefgh\r\n",
         "{RIGHT}{SHIFT-F3}{RIGHT}{DOWN}{CTRL-F3}{UP}{HOME}{SHIFT-F4}{F4}", {"bcad", "fgeh"}},
        {"marked from below", "a\r\nb\r\nc\r\nd\r\n", "{DOWN}{DOWN}{F3}{UP}{CTRL-F3}", {"a", "d", ""}},
        {"rectangle cut in overwrite mode", "abcdef\r\nxy\r\n",
         "{INS}{RIGHT}{SHIFT-F3}{RIGHT}{RIGHT}{DOWN}{CTRL-F3}", {"a   ef", "x"}},
        {"rectangle cut in insert mode", "abcdef\r\nxy\r\n",
         "{RIGHT}{SHIFT-F3}{RIGHT}{RIGHT}{DOWN}{CTRL-F3}", {"aef", "x"}},
        {"rectangle pasted past the end", "ab\r\ncd\r\n",
         "{SHIFT-F3}{DOWN}{CTRL-F3}{DOWN}{SHIFT-F4}{F4}", {"b", "ad", "c"}},
    };
    for (const Case& c : cases) check(c);
}

TEST(EditorE2e, F8CentresBetweenTheMargins) {
    E2eRun r = edit("{F8}", "abcd\r\n");
    std::string row = text_row(r, 0);
    size_t first = row.find('a');
    // Must stop the test here, since substr() below throws when the position is npos.
    ASSERT_NE(first, std::string::npos);
    // The bounds are loose on purpose: four letters centred between column 0 and the right margin
    // at 62 start near column 29.
    EXPECT_GT(first, 20u);
    EXPECT_LT(first, 40u);
    EXPECT_EQ(row.substr(first), "abcd");
}

// The note reads line count, then line and column counted from 1, so the cursor behind "cd" on the
// second line gives "(2 2,3)". The font is part of it in DOC mode and absent in TEXT mode.
TEST(EditorE2e, StatusTexts) {
    E2eRun doc = edit("", "ab\r\ncd\r\n");
    EXPECT_EQ(doc.screen.cells(2, 1, 19), "DOC JUS HYP     FN0");
    EXPECT_TRUE(doc.screen.row(2).find("(2 1,1 FN0)") != std::string::npos) << doc.screen.row(2);
    E2eRun text = edit("{SHIFT-F10}{INS}{DOWN}{END}", "ab\r\ncd\r\n");
    EXPECT_EQ(text.screen.cells(2, 1, 19), "TEXT        OVR FN0");
    EXPECT_TRUE(text.screen.row(2).find("(2 2,3)") != std::string::npos) << text.screen.row(2);
    // A line split off by ENTER or typed past the end counts at once, before
    // the cursor leaves it.
    const struct { const char* keys; const char* file; const char* note; } counts[] = {
        {"{ENTER}", "ab\r\ncd\r\n", "(3 2,1 FN0)"},
        {"{ENTER}{DOWN}", "ab\r\ncd\r\n", "(3 3,1 FN0)"},
        {"{SHIFT-F10}{CTRL-PGDN}xy", "ab\r\n", "(2 2,3)"},
        {"xyz", "", "(1 1,4)"},
    };
    for (const auto& c : counts) {
        E2eRun r = edit(c.keys, c.file);
        EXPECT_NE(r.screen.row(2).find(c.note), std::string::npos) << c.keys << ": " << r.screen.row(2);
    }
}

// The x is typed so that font 3 can be checked on the screen cell as well as in the status row;
// the other runs read the status alone.
TEST(EditorE2e, FontCommands) {
    E2eRun r = edit("{ALT-F3}{ALT-F4}x", "\r\n");
    EXPECT_EQ(r.screen.cells(2, 17, 3), "FN3");
    EXPECT_EQ(r.screen.font(3, 1), 3);
    E2eRun set = edit("{ALT-F1}5{ALT-F2}", "\r\n");
    EXPECT_EQ(set.screen.cells(2, 17, 3), "FN5");
    E2eRun alt = edit("{ALT-F1}2{CTRL-F9}", "\r\n");
    EXPECT_EQ(alt.screen.cells(2, 17, 3), "FN6");
}

TEST(EditorE2e, RecodeTheLine) {
    E2eRun r = edit("{ALT-F10}{CTRL-F10}", "");
    (void)r;
    // "А" (0x80) becomes 0x98 in the other code, and back.
    E2eOptions o;
    o.keys = "{ALT-F10}{CTRL-F10}";
    o.args = {"t.txt"};
    // The bytes go in unconverted, and the screen text is turned back into CP866 to compare codes,
    // not letters.
    o.files = {{"t.txt", std::string("\x80\x81\r\n")}, {"SETUP.SKR", english_setup()}};
    E2eRun euro = e2e_run(o);
    EXPECT_EQ(e2e_cp866(euro.screen.cells(3, 1, 2)), std::string("\x98\x9E"));
    o.keys = "{ALT-F10}{CTRL-F10}{ALT-F10}{SHIFT-F10}";
    E2eRun back = e2e_run(o);
    EXPECT_EQ(e2e_cp866(back.screen.cells(3, 1, 2)), std::string("\x80\x81"));
}

// Twelve words of six characters make 72 columns: past the right margin, yet less than the 78 of
// the window. Without a wrap they would all fit on row 0 and row 1 would stay empty.
TEST(EditorE2e, DocModeWrapsWhileTyping) {
    std::string words;
    for (int i = 0; i < 12; ++i) words += "word" + std::to_string(i % 10) + " ";
    E2eRun r = edit(words, "\r\n");
    ASSERT_EQ(r.status, 0);
    std::string first = text_row(r, 0), second = text_row(r, 1);
    EXPECT_LE(first.size(), 63u) << r.screen.text();
    EXPECT_FALSE(second.empty()) << r.screen.text();
    // The second row must begin with a whole word, so the break did not fall inside one.
    EXPECT_EQ(second.find("word"), 0u) << r.screen.text();
}

// Text -> Save writes the window's text: what was typed, and nothing more.
TEST(EditorE2e, SavedTextHoldsWhatWasTyped) {
    struct Saved {
        const char* what;
        std::string file, keys, expected;
    };
    const Saved cases[] = {
        {"typed and joined", "ab\r\ncd\r\nef\r\n", "X{DOWN}{END}!{DEL}", "Xab\r\ncd!ef\r\n"},
        {"split in TEXT mode", "  one two\r\n", "{SHIFT-F10}{END}{CTRL-LEFT}{ENTER}", "  one\r\n  two\r\n"},
        {"a full line takes nothing more", std::string(250, 'a') + "\r\n", "{END}bbb",
         std::string(250, 'a') + "\r\n"},
        {"keys that change nothing add no line", "ab\r\n", "{DOWN}{DEL}{SHIFT-DEL}{UP}", "ab\r\n"},
        {"page break line", "one\r\n", "{SHIFT-F8}", ".\f\r\none\r\n"},
    };
    for (const Saved& c : cases) {
        // These keys choose Save after the case's own keys.
        E2eRun r = edit(c.keys + "{F10}{ENTER}{ENTER}", c.file);
        ASSERT_EQ(r.status, 0) << c.what;
        // Compares the bytes, so blanks at line ends, which text_row() drops, count here: the
        // split leaves "  one" with none.
        EXPECT_EQ(r.file("t.txt"), c.expected) << c.what << "\n" << r.screen.text();
    }
}

// The Find command asks with a prompt on row 1 and hands CTRL-F1 to the editor.
TEST(EditorE2e, PromptOfTheFindCommand) {
    // The f picks the command and "word" is the answer. The Z typed afterwards marks where the
    // cursor ended up.
    E2eRun found = edit("{F10}fword{ENTER}Z", "one\r\ntwo word\r\n");
    EXPECT_EQ(text_row(found, 1), "two Zword") << found.screen.text();
    E2eRun shown = edit("{F10}fwo", "one\r\ntwo word\r\n");
    EXPECT_EQ(shown.screen.row(0).substr(0, 20), "Enter search context") << shown.screen.text();
    EXPECT_EQ(shown.screen.row(1).substr(0, 3), "wo ") << shown.screen.text();
    // ESC leaves the cursor at the start of the text.
    E2eRun cancelled = edit("{F10}fword{ESC}Z", "one\r\ntwo word\r\n");
    EXPECT_EQ(text_row(cancelled, 0), "Zone") << cancelled.screen.text();
}

// CTRL-F4 and SHIFT-F4 paste in a prompt too, within its one line: the
// Pocket's first line goes before the answer (lines) or at the cursor
// (rectangle), and what was pasted is marked.
TEST(EditorE2e, PasteInAPrompt) {
    // The cut first takes "or" out of the text and into the Pocket. Lines go before the answer,
    // "or" + "d"; the rectangle goes between w and d, which gives "word".
    struct PasteCase { const char* what; const char* file; const char* keys; const char* row; } cases[] = {
        {"lines", "or\r\none\r\ntwo word\r\n", "{F3}{CTRL-F3}{F10}fd{CTRL-F4}", "two wZord"},
        {"rectangle", "or\r\none\r\ntwo word\r\n", "{F3}{CTRL-F3}{F10}fwd{LEFT}{SHIFT-F4}", "two Zword"},
        {"two lines cut", "or\r\nxx\r\none\r\ntwo word\r\n", "{F3}{F3}{CTRL-F3}{F10}fd{CTRL-F4}", "two wZord"},
    };
    for (const PasteCase& c : cases) {
        E2eRun shown = edit(c.keys, c.file);
        ASSERT_TRUE(shown.screen.valid) << c.what;
        // The label also selects what is expected, here and below, so a renamed case needs changes
        // in both places. The closing blank proves that nothing follows the answer, such as the
        // "xx" of the second cut line.
        std::string answer = std::string(c.what) == "rectangle" ? "word " : "ord ";
        EXPECT_EQ(shown.screen.row(1).substr(0, answer.size()), answer) << c.what << "\n" << shown.screen.text();
        // marked: the pasted rectangle alone, or the line
        uint8_t plain = shown.screen.attr(0, 79);
        if (std::string(c.what) == "rectangle") {
            // Cells 1 and 2 hold the pasted "or"; the typed w and d around it stay plain.
            EXPECT_EQ(shown.screen.attr(1, 0), plain);
            EXPECT_NE(shown.screen.attr(1, 1), plain);
            EXPECT_NE(shown.screen.attr(1, 2), plain);
            EXPECT_EQ(shown.screen.attr(1, 3), plain);
        } else {
            EXPECT_NE(shown.screen.attr(1, 0), plain) << c.what;
        }
        EXPECT_EQ(shown.screen.row(2).find("PASTE.WAIT"), std::string::npos) << c.what;
        // ENTER takes the answer as it stands
        E2eRun found = edit(std::string(c.keys) + "{ENTER}{F4}Z", c.file);
        // The cut lines are gone, so "two word" is now row 1.
        EXPECT_EQ(text_row(found, 1), c.row) << c.what << "\n" << found.screen.text();
    }
}

}  // namespace
