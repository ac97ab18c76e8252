// The text store in the real program: a loaded line whose stored form would
// be longer than any line the editor makes (the font changes at every
// character) goes on in the next line, so that the whole text can be edited
// and saved with every character in its font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_util.h"

namespace {

TEST(StoreE2e, ALineFullOfFontChangesIsSavedWithTheRestOfTheText) {
    std::string crowded, letters;
    for (int i = 0; i < 250; ++i) {
        crowded += i % 2 ? "\xFF" "0b" : "\xFF" "1a";
        letters += i % 2 ? 'b' : 'a';
    }
    E2eOptions o;
    o.args = {"t.txt"};
    o.files = {{"t.txt", crowded + "\r\nsecond\r\n"}};
    // The line comes in as two; copy the first of them below itself, then save.
    o.keys = "{DOWN}{DOWN}7{UP}{UP}{F3}{CTRL-F3}{CTRL-F4}{CTRL-F4}{F10}{ENTER}{ENTER}";
    E2eRun r = e2e_run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(r.has_file("t.$$$")) << r.screen.text();
    EXPECT_EQ(r.file("t.bak"), crowded + "\r\nsecond\r\n");
    const std::string saved = r.file("t.txt");
    std::vector<std::string> lines;
    for (size_t at = 0; at < saved.size();) {
        size_t end = saved.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << saved;
        lines.push_back(saved.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_GE(lines.size(), 4u) << r.screen.text();
    EXPECT_EQ(lines.back(), "7second");
    // Every character kept its font; the last two text lines are the line
    // as it was loaded, the ones before them copies of its first part.
    std::string chars;
    for (size_t k = 0; k + 1 < lines.size(); ++k) {
        EXPECT_LE(lines[k].size(), 517u) << k;
        char font = '0';
        for (size_t i = 0; i < lines[k].size(); ++i) {
            if (lines[k][i] == '\xFF') { font = lines[k][++i]; continue; }
            EXPECT_EQ(font, lines[k][i] == 'a' ? '1' : '0') << "line " << k << ", byte " << i;
            chars += lines[k][i];
        }
    }
    ASSERT_GE(chars.size(), letters.size());
    EXPECT_EQ(chars.substr(chars.size() - letters.size()), letters);
    EXPECT_EQ(lines[0], lines[lines.size() - 3]);
}

}  // namespace
