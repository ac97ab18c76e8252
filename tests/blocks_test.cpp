// Blocks, the Pocket, search and replace on texts built in the test.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/edit_loop.h"
#include "base/settings.h"
#include "shell/program_reset.h"
#include "text/blocks.h"
#include "text/search.h"
#include "text/text_store.h"

namespace {

using Lines = std::vector<std::string>;

// Owns the lines of a text built for one test. The strings are in stored form, so leading spaces
// become the indent and 0xFF starts an escape.
struct Text {
    TextBuffer t{};
    explicit Text(const Lines& lines) {
        text_init(&t);
        for (const auto& l : lines) {
            line_insert_stored(&t, 0, l.c_str());
            // An inserted line goes before the cursor and becomes current; stepping past it puts
            // the next one after it, which keeps the order of the list.
            text_next(&t);
        }
        text_move_top(&t);
    }
    ~Text() { text_clear(&t); }
};

// Lines of a text as the user sees them: indent spaces and the characters.
Lines lines_of(TextBuffer* t) {
    Lines out;
    // The walk moves the cursor, so it is put back at the end. block_offset follows each step both
    // ways, so a marked block survives the call.
    int32_t saved = t->line_no;
    text_move_top(t);
    LineBuffer b;
    while (text_has_line(t)) {
        line_get(t, b.chars, b.attrs);
        out.push_back(std::string(line_indent(t), ' ') + b.chars);
        text_next(t);
    }
    text_goto(t, saved);
    return out;
}

// Marks lines from `anchor` to `cursor` (either order) as a line block.
void mark_lines(TextBuffer* t, int32_t anchor, int32_t cursor) {
    // The order matters: the offset is zeroed on the anchor line, and the second text_goto then
    // counts it up or down. Anchor 1 and cursor 3 leave 2; anchor 3 and cursor 1 leave -2.
    text_goto(t, anchor);
    t->block_mode = 1;
    t->block_offset = 0;
    text_goto(t, cursor);
}

// Both columns belong to the rectangle: 4 and 7 cover four characters.
void mark_rect(TextBuffer* t, int32_t anchor, int c0, int32_t cursor, int c1) {
    mark_lines(t, anchor, cursor);
    t->block_mode = 2;
    t->block_column = (uint8_t)c0;
    t->column = (int16_t)c1;
}

// The pocket and settings are global and outlive a test, so the program is reset on both sides of
// each one.
struct BlocksTest : ::testing::Test {
    void SetUp() override { program_reset(); }
    void TearDown() override { program_reset(); }
};

// The pocket is not emptied between the two passes, so the second also shows that a cut replaces
// what the pocket held.
TEST_F(BlocksTest, CutFromAboveAndBelowGivesTheSamePocket) {
    for (bool from_below : {false, true}) {
        Text x({"one", "two", "three", "four", "five"});
        if (from_below) mark_lines(&x.t, 1, 3);
        else mark_lines(&x.t, 3, 1);
        pocket_cut(&x.t);
        EXPECT_EQ(lines_of(&pocket), (Lines{"two", "three", "four"})) << from_below;
        EXPECT_EQ(lines_of(&x.t), (Lines{"one", "five"})) << from_below;
        EXPECT_EQ(x.t.block_mode, 0);
        EXPECT_EQ(x.t.line_count, 2);
    }
}

TEST_F(BlocksTest, CutOfABlockEndingPastTheEndTakesOnlyItsLines) {
    Text x({"a", "b", "c"});
    mark_lines(&x.t, 1, 3);   // cursor past the last line
    pocket_cut(&x.t);
    EXPECT_EQ(lines_of(&pocket), (Lines{"b", "c"}));
    EXPECT_EQ(lines_of(&x.t), (Lines{"a"}));
}

TEST_F(BlocksTest, RectangleCutInInsertAndOverwriteMode) {
    struct Case { uint8_t insert; Lines text; };
    // Insert mode closes the gap, while overwrite mode leaves four spaces in place of "efgh". The
    // line "xy" ends before column 4, so it stays as it is and gives the pocket an empty line.
    for (const Case& c : {Case{1, {"abcdij", "xy"}}, Case{0, {"abcd    ij", "xy"}}}) {
        settings.insert_mode = c.insert;
        text_clear(&pocket);
        Text x({"abcdefghij", "xy"});
        mark_rect(&x.t, 0, 4, 1, 7);
        pocket_cut(&x.t);
        EXPECT_EQ(lines_of(&pocket), (Lines{"efgh", ""}));
        EXPECT_EQ(lines_of(&x.t), c.text);
    }
}

TEST_F(BlocksTest, PasteLinesMarksThemAndKeepsThePocket) {
    Text x({"1", "2"});
    mark_lines(&x.t, 0, 1);
    pocket_cut(&x.t);   // pocket: 1 2, text empty
    Text y({"a", "b"});
    text_goto(&y.t, 1);
    // The second argument is 1 for pasting whole lines and 0 for pasting a rectangle.
    ASSERT_EQ(pocket_paste(&y.t, 1), 1);
    EXPECT_EQ(lines_of(&y.t), (Lines{"a", "1", "2", "b"}));
    EXPECT_EQ(y.t.line_no, 1);
    EXPECT_EQ(y.t.block_mode, 1);
    // The cursor is on the first pasted line, 1, and the anchor on the last: 1 - (-1) = 2.
    EXPECT_EQ(y.t.block_offset, -1);
    EXPECT_EQ(lines_of(&pocket), (Lines{"1", "2"}));
    ASSERT_EQ(pocket_paste(&y.t, 1), 1);   // again: the same lines
    EXPECT_EQ(y.t.line_count, 6);
}

TEST_F(BlocksTest, RectanglePastePastTheEndCreatesLines) {
    Text p({"PQ", "RS"});
    mark_lines(&p.t, 0, 1);
    pocket_cut(&p.t);
    Text x({"abcdef"});
    // The two-wide rectangle takes columns 3 and 4, hence block_column 4 below. The text has one
    // line, so a second is created and padded with three spaces up to column 3.
    x.t.column = 3;
    settings.insert_mode = 1;
    ASSERT_EQ(pocket_paste(&x.t, 0), 1);
    EXPECT_EQ(lines_of(&x.t), (Lines{"abcPQdef", "   RS"}));
    EXPECT_EQ(x.t.block_mode, 2);
    EXPECT_EQ(x.t.block_column, 4);
    settings.insert_mode = 0;
    text_move_top(&x.t);
    x.t.column = 0;
    ASSERT_EQ(pocket_paste(&x.t, 0), 1);
    // Overwriting at column 0 replaces "ab" in the first line and two of the padding spaces in the
    // second; nothing shifts.
    EXPECT_EQ(lines_of(&x.t), (Lines{"PQcPQdef", "RS RS"}));
}

TEST_F(BlocksTest, RectanglePasteInInsertModeKeepsTheRestOfEveryLine) {
    Text p({"XY"});
    mark_lines(&p.t, 0, 0);
    pocket_cut(&p.t);
    std::string long_line(240, 'a');
    long_line += "0123456789";   // 250 characters
    Text x({long_line});
    x.t.column = 10;
    settings.insert_mode = 1;
    ASSERT_EQ(pocket_paste(&x.t, 0), 1);
    Lines got = lines_of(&x.t);
    ASSERT_EQ(got.size(), 1u);
    // 250 characters plus the two inserted would make 252, so the line is held at its limit of
    // 250.
    EXPECT_EQ(got[0].size(), 250u);
    EXPECT_EQ(got[0].substr(10, 2), "XY");
    EXPECT_EQ(got[0].substr(0, 10), std::string(10, 'a'));
}

// A rectangle pasted so near the line end that it reaches column 255 still
// covers its columns: what stood there goes, in both modes, and nothing of
// the old line shows through behind a shorter Pocket line.
TEST_F(BlocksTest, RectanglePasteAtTheLineEndCoversItsColumns) {
    for (uint8_t insert : {uint8_t(1), uint8_t(0)}) {
        settings.insert_mode = insert;
        text_clear(&pocket);
        Text p({"ABCDEFGHIJ", "XY"});
        mark_lines(&p.t, 0, 1);
        pocket_cut(&p.t);
        std::string a245(245, 'a');
        Text x({a245 + "01234", a245 + "56789"});
        x.t.column = 245;
        ASSERT_EQ(pocket_paste(&x.t, 0), 1);
        // The rectangle is ten wide, but only five columns are left from 245 to the limit of 250,
        // so "ABCDE" remains. Behind "XY" the old "789" is blanked, and trailing blanks are not
        // stored.
        EXPECT_EQ(lines_of(&x.t), (Lines{a245 + "ABCDE", a245 + "XY"})) << int(insert);
        EXPECT_EQ(x.t.block_mode, 2);
        EXPECT_EQ(x.t.line_no, 0);
    }
}

TEST_F(BlocksTest, MapAttrOnARectangleTouchesOnlyItsColumns) {
    Text x({"ab cd ef"});
    mark_rect(&x.t, 0, 1, 0, 4);
    block_map_attr(&x.t, attr_toggle_bold, 0, 0);
    LineBuffer b;
    line_get(&x.t, b.chars, b.attrs);
    // Columns 1 to 4 hold "b cd"; the space between them turns bold too.
    for (int c = 0; c < 8; ++c) EXPECT_EQ(b.attrs[c], (c >= 1 && c <= 4) ? ATTR_BOLD : 0) << c;
    EXPECT_EQ(x.t.block_mode, 2);
}

// Setting font 3 on 0x09 gives 3, so the underline goes with the old font. The toggles flip one
// bit and keep the others: underline on 2 gives 0x0A.
TEST(AttrTransforms, Table) {
    struct Case { AttrTransform f; uint8_t in; int a; uint8_t out; };
    const Case cases[] = {
        {attr_set_font, 0x08 | 1, 3, 3},
        {attr_toggle_underline, 2, 0, 0x0A},
        {attr_toggle_italic, 2, 0, 3},
        {attr_toggle_italic, 3, 0, 2},
        {attr_toggle_bold, 1, 0, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(c.f(c.in, c.a, 0), c.out);
}

// A plain model of line-block cut and paste on vectors of strings.
TEST_F(BlocksTest, RandomCutsAndPastesFollowAPlainModel) {
    // The fixed seed gives the same sequence in every run, so a failure can be repeated.
    std::mt19937 rng(12345);
    for (int round = 0; round < 200; ++round) {
        Lines model;
        int n = 1 + rng() % 12;
        for (int i = 0; i < n; ++i) model.push_back("L" + std::to_string(rng() % 100));
        Text x(model);
        text_clear(&pocket);
        Lines model_pocket;
        for (int step = 0; step < 8; ++step) {
            int count = (int)model.size();
            // The count is tested first because the modulo below must not divide by zero. An empty
            // text always takes the other branch, which does nothing while the pocket is empty.
            if (count > 0 && rng() % 2) {
                int a = rng() % count, c = rng() % count;
                mark_lines(&x.t, a, c);
                pocket_cut(&x.t);
                int lo = std::min(a, c), hi = std::max(a, c);
                // Both ends of the block are included, hence the +1 on the end iterator.
                model_pocket.assign(model.begin() + lo, model.begin() + hi + 1);
                model.erase(model.begin() + lo, model.begin() + hi + 1);
            } else if (!model_pocket.empty()) {
                // The +1 lets the paste also land past the last line, and gives 0 for an empty
                // text.
                int at = rng() % (count + 1);
                text_goto(&x.t, at);
                pocket_paste(&x.t, 1);
                model.insert(model.begin() + at, model_pocket.begin(), model_pocket.end());
                EXPECT_EQ(x.t.line_no, at);
            }
            // ASSERT ends the test at the first difference, since later steps would only build on
            // a text that no longer matches the model.
            ASSERT_EQ(lines_of(&x.t), model) << "round " << round << " step " << step;
            ASSERT_EQ(lines_of(&pocket), model_pocket);
            ASSERT_EQ(x.t.line_count, (int32_t)model.size());
        }
    }
}

TEST(Search, FindRules) {
    Text x({"  xx abc", "zz abc"});
    struct Case { int32_t line; int col; const char* pat; int found; int32_t line_after; int col_after; };
    const Case cases[] = {
        {0, 5, "abc", 1, 0, 5},     // on the a: found again
        {0, 6, "abc", 1, 1, 3},     // past it: the next line
        {1, 4, "abc", 0, 1, 4},     // only earlier: not found, cursor stays
        {0, 0, "  ", 0, 0, 0},      // the indent is never searched
        {0, 0, "", 0, 0, 0},
    };
    // Columns count the indent: the a of "abc" is at column 5 in the first line and at 3 in the
    // second. Each case sets its own cursor, so the order of the rows does not matter.
    for (const Case& c : cases) {
        text_goto(&x.t, c.line);
        x.t.column = (int16_t)c.col;
        EXPECT_EQ(text_find(&x.t, c.pat), c.found) << c.pat;
        EXPECT_EQ(x.t.line_no, c.line_after) << c.pat;
        EXPECT_EQ(x.t.column, c.col_after) << c.pat;
    }
}

TEST(Search, ReplaceHere) {
    struct Case { const char* line; int col; const char* pat; const char* repl; int ok; const char* after; int col_after; };
    std::string l250(250, 'q');
    // A line grows to 250 columns with its indent and no further.
    std::string l248(248, 'q'), l250r = l248 + "qq";
    // The indent counts towards the limit: 4 + 244 = 248 columns. Replacing one q by three gives
    // 250 and is accepted; four would give 251 and is refused.
    std::string i248 = "    " + std::string(244, 'q'), i250 = "    " + std::string(246, 'q');
    // The rows keep bare pointers into the strings above, which must therefore stay alive and
    // unchanged until the loop ends.
    const Case cases[] = {
        {"  ab cd", 2, "ab", "xyz", 1, "  xyz cd", 5},
        {"  abcd", 2, "abc", "x", 1, "  xd", 3},
        {"  ab cd", 3, "ab", "x", 0, "  ab cd", 3},
        {"  ab cd", 3, "", "xy", 1, "  axyb cd", 5},   // an empty pattern: the replacement goes in
        {"  ab", 5, "", "xy", 0, "  ab", 5},           // past the line's end
        {l250.c_str(), 0, "q", "qqqqqq", 0, l250.c_str(), 0},
        {l248.c_str(), 0, "q", "qqq", 1, l250r.c_str(), 3},
        {l248.c_str(), 0, "q", "qqqq", 0, l248.c_str(), 0},
        {i248.c_str(), 4, "q", "qqq", 1, i250.c_str(), 7},
        {i248.c_str(), 4, "q", "qqqq", 0, i248.c_str(), 4},
    };
    for (const Case& c : cases) {
        Text x({c.line});
        x.t.column = (int16_t)c.col;
        // The pattern must match exactly at the cursor; there is no search ahead. Success moves
        // the column by the length of the replacement, a refusal leaves text and column as they
        // were.
        EXPECT_EQ(text_replace_here(&x.t, c.pat, c.repl), c.ok) << c.line;
        EXPECT_EQ(lines_of(&x.t)[0], c.after);
        EXPECT_EQ(x.t.column, c.col_after);
    }
}

TEST(Search, ReplacementCarriesItsOwnAttributes) {
    // A hex escape takes in every hex digit that follows, so the character right after \xFF must
    // not be one; '_' and '.' end it. The escapes take up no column, so "ab" starts at column 0.
    Text x({"\xFF_ab\xFF. cd"});
    x.t.column = 0;
    ASSERT_EQ(text_replace_here(&x.t, "ab", "xy"), 1);
    LineBuffer b;
    line_get(&x.t, b.chars, b.attrs);
    EXPECT_EQ(std::string(b.chars), "xy cd");
    // "xy" holds no escapes and is therefore plain; it does not take over the underline of the
    // "ab" it replaces.
    EXPECT_EQ(b.attrs[0], 0);
    EXPECT_EQ(b.attrs[1], 0);
}

}  // namespace
