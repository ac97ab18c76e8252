// Pasted text in real headless runs: it goes in as it is, line for line, at
// the cursor, with no word wrap, no DOC-mode indent and no layout
// translation; a long paste of Russian prose arrives whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_util.h"

namespace {

// Runs the program on scripts that hold text between {PASTE} and {PASTE-END}, saves, and compares
// the file byte for byte, so that long lines and blanks the window would hide are checked too.
// pasted() builds the script and crlf() the CP866 file to load or expect. No F9 is sent, so the
// layout stays Cyrillic and the menu letters are typed in Cyrillic.
std::string pasted(const std::vector<std::string>& lines) {
    std::string keys = "{PASTE}";
    // {ENTER} stands between lines and not after the last, so a closing "" in the list means a
    // paste that ends in a line end.
    for (size_t i = 0; i < lines.size(); ++i) keys += (i ? "{ENTER}" : "") + lines[i];
    return keys + "{PASTE-END}";
}

std::string crlf(const std::vector<std::string>& lines) {
    std::string f;
    for (const std::string& l : lines) f += e2e_cp866(l) + "\r\n";
    return f;
}

TEST(EditorPaste, AHundredKilobytesOfProseInDocModeArriveLineForLine) {
    const std::string sentence = "«Ну что ж», — сказал он, — «пойдём дальше…» И они пошли по дороге. ";
    std::vector<std::string> lines;
    std::string expected;
    // Counts UTF-8 bytes, in which a Cyrillic letter takes two.
    while (expected.size() < 100 * 1024) {
        size_t i = lines.size();
        std::string l = i % 7 == 0 ? "   " : "";       // blanks at the start stay
        for (size_t k = 0; k <= i % 3; ++k) l += sentence;   // longer than the right margin
        l += "строка " + std::to_string(i);
        if (i % 11 == 5) l = "";                      // empty lines stay
        lines.push_back(l);
        expected += l + "\n";
    }
    E2eOptions o;
    o.keys = pasted(lines) + "{F10}тсP.TXT{ENTER}";
    o.env = {{"LANG", "C.UTF-8"}};               // a new text is UTF-8 with LF
    o.timeout_seconds = 120;
    E2eRun r = e2e_run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.has_file("P.TXT")) << r.screen.text();
    std::string got = r.file("P.TXT");
    EXPECT_EQ(got.size(), expected.size());
    // EXPECT_TRUE keeps both long strings out of a failure report and leaves just the offset.
    EXPECT_TRUE(got == expected) << "the first difference at byte "
                                 << std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first - got.begin();
}

TEST(EditorPaste, GoesInAtTheCursorAsItIs) {
    // 300 letters fill one line of 250; the other 50 go on below, in front of "abcdef".
    const std::string long_line(300, 'w');
    struct Case { const char* what; std::string keys; std::vector<std::string> file; };
    const Case cases[] = {
        {"lines split the line at the cursor", "{RIGHT}{RIGHT}{RIGHT}" + pasted({"X", " q", "Y"}), {"abcX", " q", "Ydef"}},
        {"one line goes in at the cursor", "{RIGHT}" + pasted({"XY"}), {"aXYbcdef"}},
        {"a paste ending in a line end", pasted({"XY", ""}), {"XY", "abcdef"}},
        {"no layout translation: Latin stays Latin", pasted({"qw"}) + "q", {"qwйabcdef"}},
        {"tabs to the next multiple of eight", pasted({"a\tb"}), {"a       babcdef"}},
        {"a line longer than a line may be goes on below", pasted({long_line}),
         {long_line.substr(0, 250), long_line.substr(250) + "abcdef"}},
        {"one undo step takes it back", "{RIGHT}" + pasted({"X", "Y", "Z"}) + "{CTRL-Z}{HOME}ж", {"жabcdef"}},
        {"in a prompt only the first line, as typed", "ж{F10}тп" + pasted({"B.TXT", "C.TXT"}) + "{ENTER}", {"жabcdef"}},
    };
    for (const Case& c : cases) {
        E2eOptions o;
        o.files = {{"A.TXT", crlf({"abcdef"})}};
        o.args = {"A.TXT"};
        o.keys = c.keys + "{F10}тс";
        E2eRun r = e2e_run(o);
        ASSERT_EQ(r.status, 0) << c.what << r.err;
        // In the prompt case the first pasted line names the file. A C.TXT would mean that the
        // second line was used as well.
        std::string name = r.has_file("B.TXT") ? "B.TXT" : "A.TXT";
        EXPECT_EQ(r.file(name), crlf(c.file)) << c.what << "\n" << r.screen.text();
        EXPECT_FALSE(r.has_file("C.TXT")) << c.what;
    }
}

}  // namespace
