// The text store: the stored line form with its escapes, the line list and
// its cursor invariants, and the CP866 character classes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "base/errors.h"
#include "text/chars.h"
#include "text/heap.h"
#include "text/text_store.h"

namespace {

// A LineBuffer filled from a string and one attribute per character.
struct Spread {
    std::string chars;
    std::vector<uint8_t> attrs;
};

// The attributes are cut to the length of the decoded string, so a table row below needs one
// attribute for each character that survives decoding, not one for each stored byte.
Spread decode(const std::string& stored) {
    LineBuffer b;
    // The buffer starts as 0x55 bytes, so a terminator or an attribute that line_decode fails to
    // write shows up as a wrong value instead of passing as a lucky zero.
    std::memset(&b, 0x55, sizeof b);
    line_decode(stored.c_str(), b.chars, b.attrs);
    Spread s;
    s.chars = b.chars;
    s.attrs.assign(b.attrs, b.attrs + s.chars.size());
    return s;
}

// The result becomes a std::string before out leaves its scope, so no caller holds a pointer into
// the local array. chars has to fit b.chars together with its terminator, since memcpy checks
// nothing.
std::string encode(const std::string& chars, const std::vector<uint8_t>& attrs) {
    LineBuffer b{};
    std::memcpy(b.chars, chars.c_str(), chars.size() + 1);
    std::copy(attrs.begin(), attrs.end(), b.attrs);
    char out[ENCODE_BUFFER_SIZE];
    return line_encode(b.chars, b.attrs, out);
}

// The lines of a text as "indent|text", walking it without moving its cursor.
std::vector<std::string> lines_of(TextBuffer* t) {
    std::vector<std::string> v;
    int32_t back = text_move_top(t);
    for (LineNode* n = t->cur_line; n; n = n->next)
        v.push_back(std::to_string(n->indent) + "|" + n->text);
    text_move(t, -back);
    return v;
}

// Checks the cursor invariants by walking the list from both ends.
void expect_consistent(const TextBuffer* t) {
    // Past the last line cur_line is null, so the search for the first node starts at prev_line
    // when there is one. In an empty text both are null, the walk is skipped and count stays 0.
    const LineNode* first = t->prev_line ? t->prev_line : t->cur_line;
    while (first && first->prev) first = first->prev;
    // index_of_cur stays -1 when the cursor's node cannot be reached from the first one, and the
    // comparison with line_no then fails.
    int32_t count = 0, index_of_cur = -1;
    const LineNode* last = nullptr;
    for (const LineNode* n = first; n; n = n->next) {
        if (n->next) {
            // The walk itself follows only the next links, so the back links are compared here,
            // one neighbouring pair at a time.
            EXPECT_EQ(n->next->prev, n);
        }
        if (n == t->cur_line) index_of_cur = count;
        last = n;
        ++count;
    }
    EXPECT_EQ(count, t->line_count);
    if (t->cur_line) {
        EXPECT_EQ(index_of_cur, t->line_no);
        EXPECT_EQ(t->cur_line->prev, t->prev_line);
    } else {
        // This is the position after the last line. With 3 lines line_no is 3 and prev_line is the
        // third node; in an empty text both numbers are 0 and last is still null, so the same two
        // checks hold.
        EXPECT_EQ(t->line_no, t->line_count);
        EXPECT_EQ(t->prev_line, last);
    }
    if (t->line_no == 0) {
        EXPECT_EQ(t->prev_line, nullptr);
    }
}

// Each test gets an isolated heap and an empty text, and must leave no heap block behind. The
// lines of t are freed by TearDown, but a text that a test makes with text_new or text_clone has
// to be given to text_free inside the test, or the leak check fails.
class TextStore : public ::testing::Test {
protected:
    void SetUp() override {
        heap_isolate();
        text_init(&t);
    }
    void TearDown() override {
        text_clear(&t);
        // The count is read after text_clear, when the lines of t no longer add to it, and before
        // heap_restore ends the isolation.
        EXPECT_EQ(heap_stats().used_blocks, 0u) << "lines or records leaked";
        heap_restore();
    }
    TextBuffer t;
};

const uint8_t U = ATTR_UNDERLINE;

// ------------------------------------------------------------ encode/decode

struct RoundTrip {
    // stored serves both ways, as the expected output of the encoder and as the input of the
    // decoder. Its literals are split after \xFF where a hex digit follows, because a hex escape
    // in C++ takes in all hex digits after it.
    const char* what;
    std::string chars;
    std::vector<uint8_t> attrs;
    std::string stored;
};

// A change of attribute is written before the character it first applies to: 0xFF with '_' or '.'
// for underline on or off, then 0xFF with a digit for the font. A real 0xFF is doubled only where
// the byte after it would make it read as an escape, so "\xFF" "5" gains a byte and "\xFFx" does
// not. Two 0xFF characters take three bytes, as the last one has nothing after it.
TEST(TextStoreForm, EncodeDecodeRoundTrips) {
    const RoundTrip cases[] = {
        {"plain", "abc", {0, 0, 0}, "abc"},
        {"empty", "", {}, ""},
        {"font then underline", "Hi", {1, 1 | U}, "\xFF" "1H\xFF_i"},
        {"underline off and font back", "aBc", {U | 2, 0, 0}, "\xFF_\xFF" "2a\xFF.\xFF" "0Bc"},
        {"two 0xFF characters", "\xFF\xFF", {0, 0}, "\xFF\xFF\xFF"},
        {"0xFF before a digit", "\xFF" "5", {0, 0}, "\xFF\xFF" "5"},
        {"0xFF before '_' and '.'", "\xFF_\xFF.", {0, 0, 0, 0}, "\xFF\xFF_\xFF\xFF."},
        {"0xFF before a letter", "\xFFx", {0, 0}, "\xFFx"},
        {"0xFF at the end", "a\xFF", {0, 0}, "a\xFF"},
        {"0xFF before an escape", "\xFF" "a", {0, U}, "\xFF\xFF\xFF_a"},
        {"underlined 0xFF", "\xFF", {U}, "\xFF_\xFF"},
        {"leading spaces keep no attribute", "  w", {3, 3, 2}, "  \xFF" "2w"},
        {"inner spaces carry theirs", "a b", {0, U, 0}, "a\xFF_ \xFF.b"},
        {"all eight fonts", "01234567", {0, 1, 2, 3, 4, 5, 6, 7},
         "0\xFF" "11\xFF" "22\xFF" "33\xFF" "44\xFF" "55\xFF" "66\xFF" "77"},
        {"Cyrillic letters", "\x8F\xE0\xA8", {0, 4, 4}, "\x8F\xFF" "4\xE0\xA8"},
    };
    for (const RoundTrip& c : cases) {
        EXPECT_EQ(encode(c.chars, c.attrs), c.stored) << c.what;
        // The decoder gets the expected string of the table, not the encoder's output, so a
        // mistake made alike in both directions cannot cancel itself out.
        Spread d = decode(c.stored);
        EXPECT_EQ(d.chars, c.chars) << c.what;
        // Leading spaces come back plain.
        std::vector<uint8_t> want = c.attrs;
        // The row "  w" with attributes {3, 3, 2} expects {0, 0, 2} back. The loop ends at the
        // first character that is not a space, so the underlined space inside "a b" keeps its
        // attribute.
        for (size_t i = 0; i < want.size() && c.chars[i] == ' '; ++i) want[i] = 0;
        EXPECT_EQ(d.attrs, want) << c.what;
    }
}

struct Decoding {
    const char* what;
    std::string stored;
    std::string chars;
    std::vector<uint8_t> attrs;
};

// These rows are checked in one direction only, since several of them are not what the encoder
// would write. A font digit is reduced to the font bits, so 8 gives font 0 and 9 gives font 1.
// Underlining is a state and not a count: one "off" ends it even after two "on".
TEST(TextStoreForm, DecodeReadsOddInput) {
    const Decoding cases[] = {
        {"0xFF then a letter", "\xFFx", "\xFFx", {0, 0}},
        {"doubled 0xFF then a digit", "\xFF\xFF" "5", "\xFF" "5", {0, 0}},
        {"stray 0xFF at the end", "ab\xFF", "ab\xFF", {0, 0, 0}},
        {"escape pair at the end", "ab\xFF_", "ab", {0, 0}},
        {"lone 0xFF", "\xFF", "\xFF", {0}},
        {"fonts 8 and 9 keep within the font bits", "\xFF" "8a\xFF" "9b", "ab", {0, 1}},
        {"underline on twice, off once", "\xFF_a\xFF_b\xFF.c", "abc", {U, U, 0}},
    };
    for (const Decoding& c : cases) {
        Spread d = decode(c.stored);
        EXPECT_EQ(d.chars, c.chars) << c.what;
        EXPECT_EQ(d.attrs, c.attrs) << c.what;
    }
}

TEST(TextStoreForm, DecodeStopsAtALineBufferFull) {
    std::string stored(600, 'x');
    LineBuffer b;
    // With no zero byte in the buffer beforehand, strlen can give 255 only if line_decode writes
    // the terminator itself after the 255th character.
    std::memset(&b, 0x55, sizeof b);
    line_decode(stored.c_str(), b.chars, b.attrs);
    EXPECT_EQ(std::strlen(b.chars), 255u);
}

// Every character changes both attributes: the encoder stops before passing
// 512 bytes, within the 518 of the buffer, and what it wrote reads back as a
// prefix of the line.
TEST(TextStoreForm, EncodeCutsOverlongLines) {
    // The loop sets indexes 0 to 254 and leaves the zero from the initialiser as the terminator of
    // a line of full length.
    LineBuffer b{};
    for (int i = 0; i < 255; ++i) {
        // This is the costliest line there is to encode: from the second character on, each needs
        // an underline escape, a font escape and a doubled 0xFF, six bytes in all. About 85
        // characters therefore use up 512 bytes, which is why more than 80 and fewer than 255 are
        // expected back.
        b.chars[i] = static_cast<char>(0xFF);
        b.attrs[i] = static_cast<uint8_t>(i % 2 ? U | 7 : 3);
    }
    // The 16 bytes past the permitted size are a guard area filled with 0x77. A write beyond
    // ENCODE_BUFFER_SIZE lands there and is seen by the check of the first guard byte, instead of
    // damaging the stack.
    char out[ENCODE_BUFFER_SIZE + 16];
    std::memset(out, 0x77, sizeof out);
    line_encode(b.chars, b.attrs, out);
    size_t len = std::strlen(out);
    EXPECT_GE(len, 512u);
    EXPECT_LT(len, ENCODE_BUFFER_SIZE);
    EXPECT_EQ(static_cast<uint8_t>(out[ENCODE_BUFFER_SIZE]), 0x77);
    EXPECT_EQ(line_encode_fits(b.chars, b.attrs), 0);
    Spread d = decode(out);
    ASSERT_GT(d.chars.size(), 80u);
    ASSERT_LT(d.chars.size(), 255u);
    for (size_t i = 0; i < d.chars.size(); ++i) {
        EXPECT_EQ(static_cast<uint8_t>(d.chars[i]), 0xFF);
        // The cut must not fall inside an escape or between an escape and its character, as either
        // would give the last decoded character a wrong value or attribute.
        EXPECT_EQ(d.attrs[i], b.attrs[i]) << i;
    }
}

// Whether every character survives the encoding: a line at the limit, one
// character past it, and one whose cut falls only on blanks at its end.
TEST(TextStoreForm, EncodeFitsTellsWhetherCharactersWouldBeLost) {
    LineBuffer b{};
    // The font changes at every character after the first: 1 + 171 * 3 =
    // 514 bytes for 172 characters, the encoding stops once past 512.
    for (int i = 0; i < 172; ++i) {
        b.chars[i] = 'a';
        b.attrs[i] = static_cast<uint8_t>(i % 2);
    }
    b.chars[172] = 0;
    EXPECT_EQ(line_encode_fits(b.chars, b.attrs), 1);
    // The 514 bytes already written are past 512, so the encoder stops before this character and
    // it would be lost. The position after it is still zero and ends the string.
    b.chars[172] = 'z';
    EXPECT_EQ(line_encode_fits(b.chars, b.attrs), 0);
    // Twenty blanks replace the 'z'. They are not encoded either, but blanks at the end of a line
    // are dropped anyway, so nothing counts as lost.
    std::memset(b.chars + 172, ' ', 20);
    EXPECT_EQ(line_encode_fits(b.chars, b.attrs), 1);
    // The alternating attributes of the earlier loop are still in place, so these 11 characters
    // need 1 + 10 * 3 = 31 bytes, far below the limit.
    std::strcpy(b.chars, "plain words");
    EXPECT_EQ(line_encode_fits(b.chars, b.attrs), 1);
}

// ------------------------------------------------------------ normalising

struct Stored {
    const char* what;
    int base;
    std::string in;
    int indent;
    std::string text;
};

// The indent is the base plus the leading spaces, so base 2 and three spaces give 5. Blanks at the
// end go first and then at most one final escape: "ab\xFF.   " becomes "ab", while in "ab  \xFF_"
// the spaces stand before the escape and stay. A line of spaces alone keeps just the base. With
// base 250 and ten spaces the indent stops at 255 and the other five spaces remain in the text.
TEST_F(TextStore, InsertStoredNormalises) {
    const Stored cases[] = {
        {"indent from spaces and base", 2, "   abc   ", 5, "abc"},
        {"empty line", 2, "", 2, ""},
        {"only spaces", 0, "     ", 0, ""},
        {"font escape at the end goes", 0, "x\xFF" "3", 0, "x"},
        {"spaces before a final escape stay", 0, "ab  \xFF_", 0, "ab  "},
        {"only one final escape goes", 0, "a\xFF_\xFF" "1", 0, "a\xFF_"},
        {"doubled 0xFF before a digit stays", 0, "\xFF\xFF" "5", 0, "\xFF\xFF" "5"},
        {"doubled 0xFF before an escape", 0, "a\xFF\xFF\xFF_", 0, "a\xFF\xFF"},
        {"stray 0xFF stays", 0, "ab\xFF", 0, "ab\xFF"},
        {"trailing spaces after an escape", 0, "ab\xFF.   ", 0, "ab"},
        {"negative base takes no spaces below 0", -4, "  q", 0, "q"},
        {"indent beyond 255 keeps the spaces over", 250, std::string(10, ' ') + "z", 255,
         "     z"},
    };
    for (const Stored& c : cases) {
        // Every row is inserted at the cursor, which then stands on the new line, so cur_line is
        // the row under test and the earlier rows simply follow it.
        line_insert_stored(&t, c.base, c.in.c_str());
        ASSERT_TRUE(text_has_line(&t));
        EXPECT_EQ(line_indent(&t), c.indent) << c.what;
        EXPECT_STREQ(t.cur_line->text, c.text.c_str()) << c.what;
        // Exactly sized: header, text and NUL, rounded up to the heap's unit.
        EXPECT_GE(mem_block_size(t.cur_line), LINE_NODE_HEADER + c.text.size() + 1) << c.what;
        EXPECT_LE(mem_block_size(t.cur_line), LINE_NODE_HEADER + c.text.size() + 1 + 7) << c.what;
    }
}

// A stored text longer than line_encode makes (a file line that changes the
// font at every character) is stored as line_encode would store its
// characters, so that every buffer of ENCODE_BUFFER_SIZE bytes takes it;
// escapes that change nothing go first, so no character is lost for them.
TEST_F(TextStore, OverlongStoredTextIsEncodedAgain) {
    std::string alternating, redundant;
    // Each of the 250 characters brings its own font escape, 750 bytes in all, yet the line still
    // decodes within the 255 characters of a line buffer. The redundant text opens with 800 bytes
    // of escapes that set the same font and underline again and again.
    for (int i = 0; i < 250; ++i) alternating += i % 2 ? "\xFF" "0b" : "\xFF" "1a";
    for (int i = 0; i < 200; ++i) redundant += "\xFF" "3\xFF_";
    redundant += "  word  ";
    Spread want = decode(alternating);
    ASSERT_EQ(want.chars.size(), 250u);
    // The first pass inserts into the empty text and the second replaces that same line, so both
    // ways of storing are tried and the text still has one line afterwards.
    for (int replace = 0; replace < 2; ++replace) {
        text_move_top(&t);
        if (replace) line_replace_stored(&t, 1, alternating.c_str());
        else line_insert_stored(&t, 1, alternating.c_str());
        EXPECT_EQ(line_indent(&t), 1);
        const size_t len = std::strlen(t.cur_line->text);
        EXPECT_LT(len, ENCODE_BUFFER_SIZE);
        EXPECT_GE(len, static_cast<size_t>(ENCODE_LIMIT));
        EXPECT_LE(mem_block_size(t.cur_line), LINE_NODE_HEADER + len + 1 + 7);
        Spread got = decode(t.cur_line->text);
        ASSERT_GT(got.chars.size(), 100u);
        // Characters past the encoding limit are cut off, so the result is compared with a
        // beginning of the full line, and the attributes below likewise.
        EXPECT_EQ(got.chars, want.chars.substr(0, got.chars.size()));
        EXPECT_EQ(got.attrs, std::vector<uint8_t>(want.attrs.begin(), want.attrs.begin() + got.attrs.size()));
        expect_consistent(&t);
    }
    // A text that fits is kept byte for byte, however long its indent.
    const std::string fitted = t.cur_line->text;
    // The 40 spaces would take the string past the buffer size, but they turn into indent and do
    // not count towards the length of the text. Measuring the string before taking off the indent
    // would encode the line again for no reason.
    line_insert_stored(&t, 0, (std::string(40, ' ') + fitted).c_str());
    EXPECT_EQ(line_indent(&t), 40);
    EXPECT_EQ(std::string(t.cur_line->text), fitted);
    // The blanks before the word carry no escapes now: they are the indent.
    line_insert_stored(&t, 1, redundant.c_str());
    // Base 1 and the two blanks before the word give 3. The stored escapes are one of each kind,
    // underline first, and the blanks after the word are gone.
    EXPECT_EQ(line_indent(&t), 3);
    EXPECT_STREQ(t.cur_line->text, "\xFF_\xFF" "3word");
    EXPECT_EQ(text_line_count(&t), 3);
}

// ------------------------------------------------------------ the list

TEST_F(TextStore, EmptyText) {
    EXPECT_EQ(text_has_line(&t), 0);
    EXPECT_EQ(text_has_prev(&t), 0);
    EXPECT_EQ(text_line_no(&t), 0);
    EXPECT_EQ(text_line_count(&t), 0);
    EXPECT_EQ(text_next(&t), 0);
    EXPECT_EQ(text_prev(&t), 0);
    EXPECT_EQ(text_move(&t, 5), 0);
    EXPECT_EQ(text_move_top(&t), 0);
    EXPECT_EQ(line_visible_length(&t), 0);
    EXPECT_EQ(line_indent(&t), 0);
    // With no current line there is nothing to indent, and the call must leave the text as it is.
    line_set_indent(&t, 4);
    // The buffer starts with other text to show that line_get empties it even when it returns 0,
    // so a caller that ignores the result does not read an old line.
    char chars[256] = "junk";
    EXPECT_EQ(line_get(&t, chars, work_line.attrs), 0);
    EXPECT_STREQ(chars, "");
    EXPECT_EQ(line_get_stored(&t, chars), 0);
    EXPECT_STREQ(chars, "");
    expect_consistent(&t);
}

TEST_F(TextStore, InitDefaults) {
    // Overwriting the structure loses nothing, because the text is still empty and owns no lines.
    // After it, a field that text_init leaves out cannot pass for a default.
    std::memset(&t, 0xAB, sizeof t);
    text_init(&t);
    EXPECT_EQ(t.tag, TEXT_TAG);
    EXPECT_EQ(t.flags, TEXT_DOC_MODE | TEXT_JUSTIFY | TEXT_HYPHENATE);
    EXPECT_EQ(t.page_height, 60);
    EXPECT_EQ(t.right_margin, 62);
    EXPECT_EQ(t.first_indent, 5);
    EXPECT_EQ(t.line_spacing, 15);
    EXPECT_EQ(t.first_page, 1);
    EXPECT_EQ(t.cur_line, nullptr);
    EXPECT_EQ(t.block_offset, 0);
    EXPECT_EQ(t.left_margin, 0);
}

void fill(TextBuffer* t, int n) {
    for (int i = n - 1; i >= 0; --i) line_insert_stored(t, 0, ("line " + std::to_string(i)).c_str());
}

TEST_F(TextStore, MovingKeepsTheInvariants) {
    fill(&t, 10);
    // The offset is noted after fill, as inserting lines can shift it. The moves below add up to 7
    // - 7 + 10 - 6 - 4 = 0, so it has to come back to this value.
    const int32_t start_offset = t.block_offset;
    EXPECT_EQ(text_line_count(&t), 10);
    EXPECT_EQ(text_line_no(&t), 0);
    EXPECT_EQ(text_move(&t, 7), 7);
    EXPECT_STREQ(t.cur_line->text, "line 7");
    EXPECT_EQ(t.row, 7);
    expect_consistent(&t);
    EXPECT_EQ(text_move_top(&t), -7);
    EXPECT_EQ(text_line_no(&t), 0);
    EXPECT_EQ(t.row, 0);
    EXPECT_EQ(text_goto(&t, 25), 10);          // stops past the last line
    EXPECT_EQ(text_line_no(&t), 10);
    EXPECT_EQ(text_has_line(&t), 0);
    EXPECT_EQ(text_has_prev(&t), 1);
    expect_consistent(&t);
    // The place after the last line is the furthest the cursor goes, so a further move down covers
    // no lines and returns 0.
    EXPECT_EQ(text_move(&t, 3), 0);
    EXPECT_EQ(text_goto(&t, 4), -6);
    EXPECT_STREQ(t.cur_line->text, "line 4");
    EXPECT_EQ(text_move(&t, -100), -4);
    EXPECT_EQ(t.block_offset, start_offset);   // back where it started
    expect_consistent(&t);
}

TEST_F(TextStore, InsertKeepsTheBlockAnchorOnItsLine) {
    fill(&t, 6);
    // Anchor below the cursor: cursor on line 1, anchor on line 4.
    text_goto(&t, 4);
    t.block_offset = 0;
    text_goto(&t, 1);
    EXPECT_EQ(t.block_offset, -3);
    line_insert_stored(&t, 0, "new");
    EXPECT_EQ(t.block_offset, -4);
    EXPECT_EQ(text_goto(&t, 5), 4);
    EXPECT_EQ(t.block_offset, 0);
    EXPECT_STREQ(t.cur_line->text, "line 4");
    // Anchor above the cursor: inserting at the cursor leaves it alone.
    text_goto(&t, 2);
    EXPECT_EQ(t.block_offset, -3);
    t.block_offset = 2;                        // anchor on line 0
    line_insert_stored(&t, 0, "above?");
    EXPECT_EQ(t.block_offset, 2);
    EXPECT_EQ(text_line_no(&t), 2);
    EXPECT_STREQ(t.cur_line->text, "above?");
    expect_consistent(&t);
}

TEST_F(TextStore, InsertPastTheEndAppends) {
    fill(&t, 2);
    text_goto(&t, 2);
    line_insert_stored(&t, 1, "tail");
    EXPECT_EQ(text_line_no(&t), 2);
    EXPECT_EQ(text_line_count(&t), 3);
    expect_consistent(&t);
    EXPECT_EQ(lines_of(&t), (std::vector<std::string>{"0|line 0", "0|line 1", "1|tail"}));
}

TEST_F(TextStore, ReplaceReusesOrRelinks) {
    fill(&t, 3);
    text_goto(&t, 1);
    LineNode* before = t.cur_line;
    line_replace_stored(&t, 0, "LINE X");          // same length
    EXPECT_EQ(t.cur_line, before);
    EXPECT_STREQ(t.cur_line->text, "LINE X");
    line_replace_stored(&t, 3, "  a much longer line");
    EXPECT_EQ(line_indent(&t), 5);
    LineNode* fresh = t.cur_line;
    // Replacing a node means mending three places: the next link of the line before, the back link
    // of the line after, and prev_line of the text, which has to agree with the new node.
    EXPECT_EQ(fresh->prev->next, fresh);
    EXPECT_EQ(fresh->next->prev, fresh);
    EXPECT_EQ(t.prev_line, fresh->prev);
    EXPECT_EQ(text_line_count(&t), 3);
    EXPECT_EQ(text_line_no(&t), 1);
    expect_consistent(&t);
    // The new text may come from the line itself.
    line_replace_stored(&t, 0, t.cur_line->text + 2);
    EXPECT_STREQ(t.cur_line->text, "much longer line");
    line_replace_stored(&t, 0, t.cur_line->text + 1);
    EXPECT_STREQ(t.cur_line->text, "uch longer line");
    // Past the end it inserts.
    text_goto(&t, 3);
    line_replace_stored(&t, 0, "end");
    EXPECT_EQ(text_line_count(&t), 4);
    EXPECT_EQ(lines_of(&t), (std::vector<std::string>{"0|line 0", "0|uch longer line",
                                                       "0|line 2", "0|end"}));
}

TEST_F(TextStore, InsertAndReplaceFromALineBuffer) {
    std::strcpy(work_line.chars, "   bold");
    // Seven attributes cover the three blanks and "bold". The blanks become indent, 1 + 3 = 4, and
    // lose their attribute, so the font escape stands directly before the 'b'.
    std::memset(work_line.attrs, 2, 7);
    line_insert(&t, 1, work_line.chars, work_line.attrs);
    EXPECT_EQ(line_indent(&t), 4);
    EXPECT_STREQ(t.cur_line->text, "\xFF" "2bold");
    LineBuffer back;
    ASSERT_EQ(line_get(&t, back.chars, back.attrs), 1);
    EXPECT_STREQ(back.chars, "bold");
    EXPECT_EQ(back.attrs[0], 2);
    EXPECT_EQ(line_visible_length(&t), 4);
    // The blanks at the end go although they are underlined, and no escape to end the underline is
    // left behind them.
    std::strcpy(work_line.chars, "x  ");
    std::memset(work_line.attrs, U, 3);
    line_replace(&t, 0, work_line.chars, work_line.attrs);
    EXPECT_STREQ(t.cur_line->text, "\xFF_x");
    EXPECT_EQ(text_line_count(&t), 1);
}

TEST_F(TextStore, CloneCopiesLinesNotSettings) {
    t.right_margin = 40;
    fill(&t, 5);
    line_set_indent(&t, 3);
    text_goto(&t, 2);
    // The row is set apart from the line number, so the check after cloning shows that the walk
    // over the source has put its cursor and row back.
    t.row = 1;
    TextBuffer* c = text_clone(&t);
    EXPECT_EQ(lines_of(c), lines_of(&t));
    EXPECT_EQ(text_line_no(c), 2);
    EXPECT_EQ(text_line_no(&t), 2);
    EXPECT_EQ(t.row, 1);
    EXPECT_EQ(c->right_margin, 62);
    // The clone has nodes of its own. Sharing them would free the same lines twice, once in
    // text_free and once in TearDown.
    EXPECT_NE(c->cur_line, t.cur_line);
    expect_consistent(c);
    text_free(c);
}

TEST_F(TextStore, NewTextWithAFirstLine) {
    // The first line goes through the same normalising as an inserted one, with base 0: the two
    // spaces become the indent. A null argument gives a text without lines, and text_free accepts
    // null.
    TextBuffer* a = text_new("  one");
    EXPECT_EQ(a->tag, TEXT_TAG);
    EXPECT_EQ(text_line_count(a), 1);
    EXPECT_EQ(line_indent(a), 2);
    EXPECT_STREQ(a->cur_line->text, "one");
    TextBuffer* b = text_new(nullptr);
    EXPECT_EQ(text_line_count(b), 0);
    text_free(a);
    text_free(b);
    text_free(nullptr);
}

TEST_F(TextStore, ClearKeepsSettingsAndFreesLines) {
    fill(&t, 4);
    t.left_margin = 7;
    t.block_mode = 1;
    text_goto(&t, 3);
    t.column = 9;
    // The cursor fields are reset along with the lines, since they would otherwise point at freed
    // nodes, while margins and block mode stay. TearDown clears the text a second time, so
    // clearing an empty text has to work as well.
    text_clear(&t);
    EXPECT_EQ(heap_stats().used_blocks, 0u);
    EXPECT_EQ(text_line_count(&t), 0);
    EXPECT_EQ(text_line_no(&t), 0);
    EXPECT_EQ(t.cur_line, nullptr);
    EXPECT_EQ(t.prev_line, nullptr);
    EXPECT_EQ(t.column, 0);
    EXPECT_EQ(t.row, 0);
    EXPECT_EQ(t.left_margin, 7);
    EXPECT_EQ(t.block_mode, 1);
}

// When memory runs out part-way, the text keeps every line completed before.
TEST_F(TextStore, NoMemoryLeavesTheTextConsistent) {
    fill(&t, 3);
    // The limit is set relative to what is in use now, so the endless loop below runs out of
    // memory after a modest number of lines.
    dos_mem_set_limit(dos_mem_in_use() + 64 * 1024);
    int code = 0;
    int32_t lines_before_error = 0;
    try {
        ErrorFrame frame;
        for (;;) {
            // Noted before each insert, the count is the one that must still hold when that insert
            // fails.
            lines_before_error = text_line_count(&t);
            line_insert_stored(&t, 0, std::string(200, 'm').c_str());
        }
    } catch (const ErrorRaised& e) {
        code = e.code;
    }
    EXPECT_EQ(code, ERR_NO_MEMORY);
    EXPECT_EQ(text_line_count(&t), lines_before_error);
    expect_consistent(&t);
    // Reset so that the second check cannot pass on the code of the first error.
    code = 0;
    try {
        ErrorFrame frame;
        text_move_top(&t);
        // 240 characters do not fit the node of the 200 character line, so the replacement needs
        // new memory. The old line must not be given up before that memory is there, which the
        // check of its text confirms.
        line_replace_stored(&t, 0, std::string(240, 'r').c_str());
    } catch (const ErrorRaised& e) {
        code = e.code;
    }
    EXPECT_EQ(code, ERR_NO_MEMORY);
    EXPECT_EQ(std::string(t.cur_line->text), std::string(200, 'm'));
    expect_consistent(&t);
    // The limit outlives this test and is therefore raised again, or later tests would run short
    // of memory.
    dos_mem_set_limit(256ull << 20);
}

struct Visible {
    const char* stored;
    int length;
};

// Only decoded characters count. Escapes and the indent of 4 add nothing, and a doubled 0xFF is
// one character.
TEST_F(TextStore, VisibleLength) {
    const Visible cases[] = {
        {"abc", 3},
        {"\xFF" "1a\xFF_b\xFF.", 2},
        {"\xFF\xFF" "5", 2},
        {"\xFFx", 2},
        {"x\xFF", 2},
    };
    for (const Visible& c : cases) {
        line_insert_stored(&t, 4, c.stored);
        EXPECT_EQ(line_visible_length(&t), c.length) << c.stored;
    }
}

TEST_F(TextStore, VisibleLengthOver255IsReported) {
    // 256 characters are one more than a line buffer holds. The insert still accepts them, because
    // they are within the encoding limit, so the fault is noticed only when the length is asked
    // for.
    line_insert_stored(&t, 0, std::string(256, 'v').c_str());
    bios_key_reset();
    // The key has to be queued before the call, as the report waits for one and the test would
    // hang without it.
    bios_key_push(Keystroke{28, 13, 0});   // the key the report waits for
    testing::internal::CaptureStderr();
    int code = 0;
    try {
        ErrorFrame frame;
        line_visible_length(&t);
    } catch (const ErrorRaised& e) {
        code = e.code;
    }
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, ERR_CHECK);
    EXPECT_NE(report.find("TX"), std::string::npos);
}

// ------------------------------------------------------------ characters

TEST(TextStoreChars, ClassesOverTheCodePage) {
    for (int c = 0; c < 256; ++c) {
        bool latin = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        bool cyr = (c >= 0x80 && c <= 0xAF) || (c >= 0xE0 && c <= 0xEF) || c == 0xF1;
        bool digit = c >= '0' && c <= '9';
        EXPECT_EQ(char_is_digit(c), digit) << c;
        EXPECT_EQ(char_is_cyrillic(c), cyr) << c;
        // 0xF0 is named separately because it is a letter for char_is_letter but lies outside what
        // char_is_cyrillic accepts, unlike its small form 0xF1.
        EXPECT_EQ(char_is_letter(c), latin || cyr || c == 0xF0) << c;
        EXPECT_EQ(char_is_alnum(c), latin || cyr || c == 0xF0 || digit) << c;
        int up = char_upper(c), low = char_lower(c);
        if (char_is_letter(c)) {
            // Every letter has both cases and they map onto each other.
            EXPECT_EQ(char_lower(char_upper(c)), char_lower(c)) << c;
            EXPECT_EQ(char_upper(char_lower(c)), char_upper(c)) << c;
            EXPECT_TRUE(up == c || low == c) << c;
        } else {
            EXPECT_EQ(up, c) << c;
            EXPECT_EQ(low, c) << c;
        }
    }
}

// The small Cyrillic letters lie in two separate ranges with different distances to their
// capitals: 0xA0 to 0xAF are 0x20 above them and 0xE0 to 0xEF are 0x50 above. The pairs test both
// ends of each range.
TEST(TextStoreChars, CasePairs) {
    const int pairs[][2] = {{0xA0, 0x80}, {0xAF, 0x8F}, {0xE0, 0x90}, {0xEF, 0x9F},
                            {0xF1, 0xF0}, {'a', 'A'}, {'z', 'Z'}};
    for (auto& p : pairs) {
        EXPECT_EQ(char_upper(p[0]), p[1]);
        EXPECT_EQ(char_lower(p[1]), p[0]);
    }
    EXPECT_EQ(char_is_cyrillic(0xF0), 0);   // Ё
    EXPECT_EQ(char_is_cyrillic(0xF1), 1);   // ё
}

// As signed characters, bytes from 0x80 up would be negative and sort before Latin letters; here
// 0xA0 comes after 'z'. The result is exactly -1, 0 or 1, and a string that is the beginning of
// another sorts first.
TEST(TextStoreChars, CompareAsUnsignedBytes) {
    struct Case { const char* a; const char* b; int result; };
    const Case cases[] = {
        {"", "", 0}, {"abc", "abc", 0}, {"ab", "abc", -1}, {"abd", "abc", 1},
        {"\xA0", "z", 1}, {"z", "\xFF", -1}, {"", "\x80", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(string_compare(c.a, c.b), c.result) << c.a << "|" << c.b;
    EXPECT_EQ(min_short(-3, 2), -3);
    EXPECT_EQ(max_short(-3, 2), 2);
}

}  // namespace
