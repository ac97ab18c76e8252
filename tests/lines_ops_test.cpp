// lines_cut and the text scanner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp866.h"
#include "text/lines_ops.h"
#include "text/scanner.h"
#include "text/text_store.h"

namespace {

// A text built from UTF-8 lines, stored as CP866, with the cursor on the first line. The buffer is
// a member, so it is set up with text_init and emptied with text_clear, not text_new and
// text_free.
struct Text {
    TextBuffer t{};
    explicit Text(const std::vector<std::string>& lines) {
        text_init(&t);
        for (const std::string& s : lines) {
            line_insert_stored(&t, 0, cp866_from_utf8(s).c_str());
            text_next(&t);
        }
        text_move_top(&t);
    }
    ~Text() { text_clear(&t); }
    // Reads the lines by moving the text's own cursor, then returns it to the line it came from,
    // so a test can check line_no afterwards. That line may be the place past the end, where
    // line_no equals line_count.
    std::vector<std::string> all() {
        std::vector<std::string> v;
        int32_t back = t.line_no;
        text_move_top(&t);
        char s[600];
        while (text_has_line(&t)) {
            line_get_stored(&t, s);
            v.push_back(utf8_from_cp866(s));
            text_next(&t);
        }
        text_goto(&t, back);
        return v;
    }
};

using Lines = std::vector<std::string>;

TEST(LinesCut, RemovesAtTheCursorAndCounts) {
    struct Case {
        const char* what;
        int32_t at, n;
        int32_t removed, line_no_after;
        Lines left;
    };
    const Case cases[] = {
        {"last line deleted, cursor past the end", 3, 1, 1, 3, {"a", "b", "c"}},
        {"fewer lines left than asked", 2, 5, 2, 2, {"a", "b"}},
        {"nothing above the first line", 0, -3, 0, 0, {"a", "b", "c", "d"}},
        {"one line above line 1", 1, -3, 1, 0, {"b", "c", "d"}},
        {"two from the middle", 1, 2, 2, 1, {"a", "d"}},
        {"zero lines", 2, 0, 0, 2, {"a", "b", "c", "d"}},
        {"the most lines above", 2, INT32_MIN, 2, 0, {"c", "d"}},
    };
    for (const Case& c : cases) {
        Text x({"a", "b", "c", "d"});
        text_goto(&x.t, c.at);
        // With a null destination the lines are dropped instead of moved.
        EXPECT_EQ(lines_cut(&x.t, c.n, nullptr), c.removed) << c.what;
        EXPECT_EQ(x.t.line_no, c.line_no_after) << c.what;
        EXPECT_EQ(x.t.line_count, (int32_t)c.left.size()) << c.what;
        EXPECT_EQ(x.all(), c.left) << c.what;
        // cur_line is null exactly when the cursor stands past the last line, also after a cut
        // that empties everything below it.
        EXPECT_EQ(x.t.cur_line == nullptr, x.t.line_no == x.t.line_count) << c.what;
    }
}

TEST(LinesCut, AboveTheCursorKeepsItsLine) {
    Text x({"a", "b", "c"});
    text_goto(&x.t, 1);
    Text dest({});
    EXPECT_EQ(lines_cut(&x.t, -3, &dest.t), 1);
    // The cursor stays on "b"; only its number falls, from 1 to 0, because a line above it went.
    EXPECT_EQ(x.t.line_no, 0);
    char s[16];
    line_get_stored(&x.t, s);
    EXPECT_STREQ(s, "b");
    EXPECT_EQ(dest.all(), Lines({"a"}));
}

TEST(LinesCut, MovesIntoAnotherTextAboveItsCursor) {
    Text x({"a", "b", "c", "d"});
    Text empty({});
    EXPECT_EQ(lines_cut(&x.t, 3, &empty.t), 3);
    // The lines enter above the destination's cursor in their old order, so in an empty text the
    // cursor ends past all three.
    EXPECT_EQ(empty.t.line_no, 3);
    EXPECT_EQ(empty.t.line_count, 3);
    EXPECT_FALSE(text_has_line(&empty.t));
    EXPECT_EQ(empty.all(), Lines({"a", "b", "c"}));
    EXPECT_EQ(x.all(), Lines({"d"}));

    Text dest({"x", "y"});
    text_goto(&dest.t, 1);
    EXPECT_EQ(lines_cut(&x.t, 1, &dest.t), 1);
    EXPECT_EQ(dest.all(), Lines({"x", "d", "y"}));
    EXPECT_EQ(dest.t.line_no, 2);   // still on y
    EXPECT_EQ(x.t.line_count, 0);
}

// All tokens from the cursor on.
std::vector<std::string> tokens(TextBuffer* t) {
    std::vector<std::string> v;
    char out[256];
    // An empty token marks the end of the scan; the limit stops the loop should one never come.
    for (int guard = 0; guard < 200; ++guard) {
        scan_token(t, out);
        if (!out[0]) break;
        // A line end arrives as character 10 and is written as a visible \n, so the expected lists
        // can name it.
        v.push_back(out[0] == 10 ? std::string("\\n") : utf8_from_cp866(out));
    }
    return v;
}

// Joining drops both the hyphen and the line end, but only when another line follows. An exponent
// is taken only after a point: "3.14e-5" is one token, while "1e5" splits into "1" and "e5".
TEST(Scanner, TokenRules) {
    struct Case {
        const char* what;
        Lines text;
        int join;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"hyphenated word joined", {"Пере-", "нос."}, 1, {"Перенос", "."}},
        {"hyphenated word kept apart", {"Пере-", "нос."}, 0, {"Пере", "-", "\\n", "нос", "."}},
        {"joined over several lines", {"а-", "б-", "в"}, 1, {"абв"}},
        {"hyphen at the end of the text", {"конец-"}, 1, {"конец", "-"}},
        {"hyphen inside a line", {"из-за"}, 1, {"из", "-", "за"}},
        {"number with point and exponent", {"3.14e-5"}, 0, {"3.14e-5"}},
        {"number with a point only", {"12. x"}, 0, {"12.", "x"}},
        {"no exponent without a point", {"1e5"}, 0, {"1", "e5"}},
        {"Cyrillic exponent letter", {"2.5Е+3"}, 0, {"2.5Е+3"}},
        {"letters and digits in a word", {"abc12 d"}, 0, {"abc12", "d"}},
        {"punctuation one by one", {"a,,b"}, 0, {"a", ",", ",", "b"}},
        {"indent skipped", {"   x"}, 0, {"x"}},
        {"empty lines give line ends", {"a", "", "b"}, 0, {"a", "\\n", "\\n", "b"}},
    };
    for (const Case& c : cases) {
        Text x(c.text);
        scan_options(0, c.join);
        // The scan starts at the text of the first line, for example at column 3 for "   x".
        x.t.column = line_indent(&x.t);
        // The text's last line end is not delivered: the scan ends there.
        EXPECT_EQ(tokens(&x.t), c.expected) << c.what;
    }
}

TEST(Scanner, EscapePairIsOneToken) {
    Text x({});
    // The literal is split because 2 and b are hex digits and would be read as part of the \xFF
    // escape. The bytes go in directly, without the UTF-8 conversion of Text.
    line_insert_stored(&x.t, 0, "a\xFF" "2b");
    scan_options(0, 0);
    EXPECT_EQ(tokens(&x.t), std::vector<std::string>({"a", utf8_from_cp866("\xFF" "2"), "b"}));
}

TEST(Scanner, StopsAtTheEndOfALineBlock) {
    Text x({"one two", "three", "four"});
    x.t.block_mode = 1;
    x.t.block_offset = -1;   // lines 0..1 marked, cursor on the first
    // The first option keeps the scan inside the marked block: "four" is not delivered, nor is the
    // line end after "three".
    scan_options(1, 0);
    EXPECT_EQ(tokens(&x.t), std::vector<std::string>({"one", "two", "\\n", "three"}));
}

TEST(Scanner, CharStreamCrossesLineEnds) {
    Text x({"ab", "c"});
    scan_options(0, 0);
    std::string s;
    // Line ends come as character 10 between lines, none after the last, and 0 ends the stream.
    // Asking again still gives 0.
    for (uint8_t c; (c = scan_char(&x.t)) != 0;) s += char(c);
    EXPECT_EQ(s, "ab\nc");
    EXPECT_EQ(scan_char(&x.t), 0);
}

}  // namespace
