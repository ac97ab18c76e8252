// Paragraph formatting on small texts: exact lines with and without
// justification and hyphenation, margins, paragraph selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "format_util.h"
#include "platform/pc.h"
#include "base/errors.h"
#include "text/heap.h"
#include "text/pages.h"
#include "text/para.h"

using namespace fmt_test;
using Lines = std::vector<std::string>;

namespace {

// 0xFF escape pairs written in UTF-8 (0xFF is the no-break space U+00A0).
std::string esc(char c) { return std::string("\u00A0") + c; }

struct ParaFormat : ::testing::Test, TextFixture {
    void margins(int left, int first, int right) {
        t.left_margin = uint8_t(left);
        t.first_indent = int8_t(first);
        t.right_margin = uint8_t(right);
    }
    void flags(bool justify, bool hyphenate) {
        t.flags = uint8_t(TEXT_DOC_MODE | (justify ? TEXT_JUSTIFY : 0) |
                          (hyphenate ? TEXT_HYPHENATE : 0));
    }
    // Marks all lines and formats them as a block with the text's margins.
    int32_t format_all(const Lines& src) {
        text_fill(&t, src);
        block_mark_lines(&t, 0, int32_t(src.size()) - 1);
        return para_format_here(&t, 1);
    }
};

const Lines kShort = {"one two, three four five six",
                      "seven nine ten abc def ghij klmno pq rs tuvwxyzab"};

TEST_F(ParaFormat, FillsWithoutJustification) {
    margins(0, 0, 20);
    flags(false, false);
    EXPECT_EQ(format_all(kShort), 5);
    EXPECT_EQ(text_lines(&t), (Lines{"one two, three four", "five six seven nine",
                                     "ten abc def ghij", "klmno pq rs", "tuvwxyzab"}));
    EXPECT_EQ(t.block_mode, 0);
    EXPECT_EQ(t.line_no, 0);     // kept on the first line
}

// Line 1: the punctuation gap gets the only space and the first gap of the
// paragraph keeps one.  Line 2 (odd line number) fills from the left, line 3
// (even) from the right, line 4 from the left again.  The last is not widened.
TEST_F(ParaFormat, JustifiesPunctuationFirstAndFromAlternatingSides) {
    margins(0, 0, 20);
    flags(true, false);
    EXPECT_EQ(format_all(kShort), 5);
    EXPECT_EQ(text_lines(&t), (Lines{"one two,  three four", "five  six seven nine",
                                     "ten  abc  def   ghij", "klmno      pq     rs",
                                     "tuvwxyzab"}));
}

TEST_F(ParaFormat, FirstLineIndentAndRightMargin) {
    margins(0, 5, 62);
    flags(false, false);
    Lines src;
    for (int i = 0; i < 12; ++i) src.push_back("a bb ccc dddd eeeee ffffff");
    int32_t n = format_all(src);
    Lines out = text_lines(&t);
    ASSERT_EQ(int32_t(out.size()), n);
    ASSERT_GE(n, 4);
    EXPECT_EQ(out[0].rfind("     a bb", 0), 0u) << out[0];
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_LE(out[i].size(), 62u) << i;
        if (i > 0) {
            EXPECT_NE(out[i][0], ' ') << i;
        }
        if (i + 1 < out.size()) {
            EXPECT_GE(out[i].size(), 56u) << i;   // else a word of 6 would fit
        }
    }

    // Justified: every line but the last ends at column 61.
    flags(true, false);
    n = format_all(src);
    out = text_lines(&t);
    for (size_t i = 0; i + 1 < out.size(); ++i) EXPECT_EQ(out[i].size(), 62u) << i;
    EXPECT_LT(out.back().size(), 62u);
}

TEST_F(ParaFormat, HyphenatesRussianWordsInTheLowerFonts) {
    margins(0, 0, 18);
    flags(false, true);
    format_all({"Это проверка переноса слов"});
    EXPECT_EQ(text_lines(&t), (Lines{"Это проверка пере-", "носа слов"}));

    // The word in font 4 is not broken; its font stays with it.
    format_all({"Это проверка " + esc('4') + "переноса" + esc('0') + " слов"});
    EXPECT_EQ(text_lines(&t), (Lines{"Это проверка", "переноса слов"}));
    // The gap after a word takes the word's attribute.
    EXPECT_EQ(text_stored(&t)[1], esc('4') + "переноса " + esc('0') + "слов");

    // Without hyphenation the word moves whole.
    flags(false, false);
    format_all({"Это проверка переноса слов"});
    EXPECT_EQ(text_lines(&t), (Lines{"Это проверка", "переноса слов"}));
}

TEST_F(ParaFormat, RejoinsWordsHyphenatedBefore) {
    margins(0, 0, 62);
    flags(false, true);
    format_all({"Это пере-", "носа и hyph-", "enation слов пере-"});
    // A Cyrillic word is joined again; a Latin one keeps its hyphen; the
    // block's last line keeps its hyphen too.
    EXPECT_EQ(text_lines(&t), (Lines{"Это переноса и hyph- enation слов пере-"}));
}

TEST_F(ParaFormat, EmptyLineEndsAMarkedBlock) {
    margins(0, 0, 62);
    flags(true, true);
    text_fill(&t, {"a b", "c d", "", "e  f", "g"});
    block_mark_lines(&t, 0, 4);
    EXPECT_EQ(para_format_here(&t, 0), 1);
    EXPECT_EQ(text_lines(&t), (Lines{"a b c d", "e  f", "g"}));
    EXPECT_EQ(t.line_no, 1);      // on the line after the new one
    EXPECT_EQ(t.block_mode, 0);
}

TEST_F(ParaFormat, LongWordsAreCutWhereTheLineIsFull) {
    margins(0, 0, 20);
    flags(true, false);
    std::string longword(45, 'x');
    format_all({"ab " + longword + " cd"});
    // The word does not fit after "ab" and is cut on the lines that follow.
    EXPECT_EQ(text_lines(&t), (Lines{"ab", std::string(19, 'x') + "-",
                                     std::string(19, 'x') + "-", std::string(7, 'x') + " cd"}));
    for (const std::string& l : text_lines(&t)) EXPECT_LE(l.size(), 20u);
}

TEST_F(ParaFormat, SelectedParagraphKeepsItsOwnIndents) {
    margins(10, 3, 40);
    flags(false, false);
    text_fill(&t, {"  first line of the paragraph that goes on",
                   "    and on beyond the margin of forty columns",
                   "", "next"});
    t.block_mode = 0;
    EXPECT_EQ(para_format_here(&t, 1), 3);
    EXPECT_EQ(text_lines(&t), (Lines{"  first line of the paragraph that goes",
                                     "    on and on beyond the margin of forty",
                                     "    columns", "", "next"}));
    // A marked block takes the margins instead.
    text_fill(&t, {"  first line of the paragraph that goes on"});
    block_mark_lines(&t, 0, 0);
    para_format_here(&t, 1);
    EXPECT_EQ(text_lines(&t), (Lines{"             first line of the paragraph",
                                     "          that goes on"}));
}

TEST_F(ParaFormat, ParagraphSelectStopsAtIndentDotAndEmptyLines) {
    text_fill(&t, {"     Start", "of it", "and more", "  other indent", "x"});
    paragraph_select(&t);
    EXPECT_EQ(t.block_mode, 1);
    EXPECT_EQ(t.line_no, 0);
    EXPECT_EQ(t.block_offset, -2);

    text_fill(&t, {"Start", "more", ".dot line", "x"});
    paragraph_select(&t);
    EXPECT_EQ(t.block_offset, -1);

    text_fill(&t, {"", "x"});
    t.block_mode = 1;
    paragraph_select(&t);
    EXPECT_EQ(t.block_mode, 0);

    // On a page delimiter (a hard or soft break, its number and header
    // lines) no paragraph starts: CTRL-F8 there leaves the delimiter and
    // the paragraph after it as they are.  A line like a number line
    // elsewhere is text.
    std::strcpy(page_settings.header, "Head");
    struct OnBreak { Lines text; int32_t line; bool formats; };
    const OnBreak on_break[] = {
        {{"first", ".\f", "Next para", "more words"}, 1, false},
        {{"first", "\f", "Next para", "more words"}, 1, false},
        {{"first", "\f", "- 2 -", "Next para", "more words"}, 2, false},
        {{"first", "\f", "- 2 -", "Head", "Next para", "more words"}, 3, false},
        {{"first", "- 2 -", "Next para", "more words"}, 1, true},
        {{"first", "Head", "Next para", "more words"}, 1, true},
    };
    for (const OnBreak& c : on_break) {
        text_fill(&t, c.text);
        text_goto(&t, c.line);
        EXPECT_EQ(para_format_here(&t, 1) != 0, c.formats) << c.line << " " << c.text[c.line];
        EXPECT_EQ(t.block_mode, 0);
        if (!c.formats) {
            EXPECT_EQ(text_lines(&t), c.text);
        }
    }
    page_settings.header[0] = 0;

    // A soft page delimiter inside the paragraph goes away.
    text_fill(&t, {"Start", "\f", "- 2 -", "more", "", "x"});
    paragraph_select(&t);
    EXPECT_EQ(t.block_offset, -1);
    EXPECT_EQ(text_lines(&t), (Lines{"Start", "more", "", "x"}));
}

TEST_F(ParaFormat, FormatBelowSkipsPageBreaksAndLinesEndingInColon) {
    margins(0, 0, 30);
    flags(false, false);
    text_fill(&t, {"Title line:", "with words", "", "A paragraph of", "some words",
                   "in three lines", "", "\f", "- 2 -", "1) list item", "continued here"});
    text_goto(&t, 0);
    t.row = 4;
    para_format_below(&t);
    // "- 2 -" may start a paragraph but the line after it may not continue
    // one, so the list item is formatted from its own line on.
    EXPECT_EQ(text_lines(&t), (Lines{"Title line:", "with words", "",
                                     "A paragraph of some words in", "three lines", "",
                                     "\f", "- 2 -", "1) list item continued here"}));
    EXPECT_EQ(t.line_no, 0);
    EXPECT_EQ(t.row, 4);
}

// A delimiter with the page header: inside a paragraph it goes whole, and
// where a page begins with an empty line its number and header lines are
// not taken for a paragraph and filled in among the words that follow.
TEST_F(ParaFormat, FormatBelowKeepsPageDelimitersOutOfParagraphs) {
    margins(0, 0, 40);
    flags(false, false);
    std::strcpy(page_settings.header, "My Header");
    const std::string number2(28, ' '), number3(28, ' '), header(27, ' ');
    text_fill(&t, {"Para one", "goes on", "\f", number2 + "- 2 -", header + "My Header",
                   "and ends.", "", "\f", number3 + "- 3 -", header + "My Header",
                   "Second paragraph", "goes on here."});
    para_format_below(&t);
    EXPECT_EQ(text_lines(&t), (Lines{"Para one goes on and ends.", "", "\f", number3 + "- 3 -",
                                     header + "My Header", "Second paragraph goes on here."}));
    // Started on the number line, the walk steps over it and the header.
    text_fill(&t, {"\f", number2 + "- 2 -", header + "My Header", "Last", "words"});
    text_goto(&t, 1);
    para_format_below(&t);
    page_settings.header[0] = 0;
    EXPECT_EQ(text_lines(&t), (Lines{"\f", number2 + "- 2 -", header + "My Header", "Last words"}));
    EXPECT_EQ(t.line_no, 1);
}

// The formatter tells whether it changed a line: a text formatted once is
// unchanged by a second run, as is one the formatting leaves alone; a
// moved word, an indent or a dropped page break is a change.  The cursor
// comes back to its line, from the top and from below it.
TEST_F(ParaFormat, FormatBelowTellsWhetherItChangedTheText) {
    margins(0, 0, 30);
    flags(false, false);
    struct Case { const char* name; Lines text; int32_t from; int changed; };
    const std::vector<Case> cases = {
        {"words to move", {"A paragraph of", "some words", "in three lines", "", "x y"}, 0, 1},
        {"already formatted", {"A paragraph of some words in", "three lines", "", "x y"}, 0, 0},
        {"no paragraph at all", {"", "1.", "", ""}, 0, 0},
        {"a line with another indent", {"Words in a line", "  and more"}, 0, 1},
        {"a page break inside", {"Start", "goes on", "\f", "- 2 -", "more"}, 0, 1},
        {"only below the cursor", {"A paragraph of", "some words", "", "One line"}, 3, 0},
        {"below the cursor", {"One line", "", "A paragraph of", "some words"}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        text_fill(&t, c.text);
        text_goto(&t, c.from);
        t.row = 3;
        EXPECT_EQ(para_format_below(&t), c.changed);
        EXPECT_EQ(t.line_no, c.from);
        EXPECT_EQ(t.row, 3);
        if (c.from > 0) {
            EXPECT_EQ(text_lines(&t)[size_t(c.from - 1)], c.text[size_t(c.from - 1)]);
        }
        Lines once = text_lines(&t);
        text_goto(&t, c.from);
        EXPECT_EQ(para_format_below(&t), 0) << "a second run changed it";
        EXPECT_EQ(text_lines(&t), once);
    }
}

struct ClampCase { int left, first, right, mm; int want_left, want_first, want_right; };

TEST_F(ParaFormat, MarginsClamp) {
    const ClampCase cases[] = {
        {0, 5, 3, 0, 0, 0, 5},        // right margin 3 becomes 5, the indent goes
        {60, 0, 62, 0, 57, 0, 62},
        {0, 5, 62, 0, 0, 5, 62},
        {10, 50, 62, 0, 10, 0, 62},   // the first line would start beyond 57
        {0, 0, 255, 0, 0, 0, 250},
        {20, -5, 62, 0, 20, -5, 62},  // a hanging indent stays
    };
    for (const ClampCase& c : cases) {
        margins(c.left, c.first, c.right);
        t.print_width_mm = int16_t(c.mm);
        margins_clamp(&t);
        EXPECT_EQ(t.left_margin, c.want_left) << c.right;
        EXPECT_EQ(t.first_indent, c.want_first) << c.right;
        EXPECT_EQ(t.right_margin, c.want_right) << c.right;
    }
}

// A width in millimetres follows the margins, and taking the right margin
// back from it gives the same column.
TEST_F(ParaFormat, PrintWidthFollowsTheMarginsStably) {
    for (int left : {0, 7}) {
        for (int right : {20, 62, 63, 100, 250}) {
            margins(left, 0, right);
            t.print_width_mm = 1;
            margins_clamp(&t);
            EXPECT_GT(t.print_width_mm, 1);
            int16_t mm = t.print_width_mm;
            margin_from_print_width(&t);
            EXPECT_EQ(t.right_margin, right) << left << " " << right;
            margins_clamp(&t);
            EXPECT_EQ(t.print_width_mm, mm);
        }
    }
    margins(0, 0, 62);
    t.print_width_mm = 100;             // 39 symbols
    margin_from_print_width(&t);
    EXPECT_EQ(t.right_margin, 38);
    t.print_width_mm = 0;
    margin_from_print_width(&t);
    EXPECT_EQ(t.right_margin, 38);
}

TEST_F(ParaFormat, MarginsFromParagraph) {
    text_fill(&t, {"   First line here", " second"});
    margins_from_paragraph(&t);
    EXPECT_EQ(t.right_margin, 18);
    EXPECT_EQ(t.left_margin, 1);
    EXPECT_EQ(t.first_indent, 2);
}

TEST_F(ParaFormat, ParaStart) {
    struct { const char* s; int digit; int want; } cases[] = {
        {"Word", 0, 1}, {"\"q", 0, 1}, {"(a", 0, 1}, {"[a", 0, 1}, {"{a", 0, 1},
        {"1 a", 0, 0}, {"1 a", 1, 1}, {"- a", 1, 1}, {"- a", 0, 0}, {".x", 1, 0},
        {"\xFF" "1\xFF_Word", 0, 1}, {"", 1, 0},
    };
    for (auto& c : cases) EXPECT_EQ(para_start(c.s, c.digit), c.want) << c.s;
}

// Breaks allowed before the marked letter (|) of Russian words.
TEST(ParaHyphen, BreakPoints) {
    struct { const char* word; int font; int want; } cases[] = {
        {"пере|носа", 0, 1},   // vowel, consonant, vowel
        {"боль|шой", 0, 1},    // soft sign and consonant
        {"под|ъезд", 0, 0},    // never before a hard sign
        {"подъ|езд", 0, 1},    // two vowels after a consonant
        {"ма|ма", 3, 1},
        {"ма|ма", 4, 0},       // the upper fonts are never hyphenated
        {"м|ама", 0, 0},       // a letter must stay before the break...
        {"мам|а", 0, 0},       // ...and two after it
        {"мас|тер", 0, 1},
        {"ма|стер", 0, 0},
        {"вз|гляд", 0, 0},     // no vowel before the break
        {"mu|sic", 0, 0},      // Latin words are not hyphenated
    };
    for (auto& c : cases) {
        std::string w = c.word;
        size_t bar = w.find('|');
        std::string left = cp866_from_utf8(w.substr(0, bar));
        std::string word = "   " + left + cp866_from_utf8(w.substr(bar + 1)) + "  ";
        std::vector<uint8_t> attrs(word.size(), uint8_t(c.font));
        EXPECT_EQ(hyphen_break_allowed(word.c_str(), attrs.data(), int(3 + left.size())), c.want)
            << c.word;
    }
}

TEST(ParaHyphen, LetterClasses) {
    const std::string vowels = cp866_from_utf8("аеиоуыэюяёЁАЪЬъь");
    for (char c : vowels) EXPECT_TRUE(hyphen_is_vowel(uint8_t(c))) << int(uint8_t(c));
    const std::string cons = cp866_from_utf8("бвгджзйклмнпрстфхцчшщЪЬ");
    for (char c : cons) EXPECT_TRUE(hyphen_is_consonant(uint8_t(c))) << int(uint8_t(c));
    EXPECT_FALSE(hyphen_is_consonant(uint8_t(cp866_from_utf8("Ё")[0])));
    EXPECT_FALSE(hyphen_is_consonant('b'));
    EXPECT_FALSE(hyphen_is_vowel('a'));
    EXPECT_FALSE(hyphen_is_full_letter(uint8_t(cp866_from_utf8("ь")[0])));
    EXPECT_FALSE(hyphen_is_full_letter(uint8_t(cp866_from_utf8("Ё")[0])));
    EXPECT_TRUE(hyphen_is_full_letter(uint8_t(cp866_from_utf8("ё")[0])));
}

}  // namespace

namespace {

// The characters of a text other than spaces and hyphens, with their
// attributes: formatting moves them between lines but never changes them.
std::vector<std::pair<char, uint8_t>> letters_of(TextBuffer* t, int32_t* longest) {
    std::vector<std::pair<char, uint8_t>> v;
    *longest = 0;
    int32_t back = text_move_top(t);
    for (LineNode* n = t->cur_line; n; n = n->next) {
        LineBuffer b;
        line_decode(n->text, b.chars, b.attrs);
        int32_t len = int32_t(std::strlen(b.chars));
        *longest = std::max(*longest, n->indent + len);
        for (int32_t i = 0; i < len; ++i)
            if (b.chars[i] != ' ' && b.chars[i] != '-') v.push_back({b.chars[i], b.attrs[i]});
    }
    text_move(t, -back);
    return v;
}

TEST_F(ParaFormat, RandomTextsKeepTheirCharacters) {
    const std::string ru = cp866_from_utf8("абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВ");
    unsigned seed = 12345;
    auto rnd = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int round = 0; round < 300; ++round) {
        text_clear(&t);
        int lines = 1 + int(rnd(12));
        for (int l = 0; l < lines; ++l) {
            std::string s(rnd(4) == 0 ? rnd(8) : 0, ' ');
            int words = int(rnd(14));
            for (int k = 0; k < words; ++k) {
                if (rnd(6) == 0) s += "\xFF" + std::string(1, char('0' + rnd(8)));
                if (rnd(9) == 0) s += rnd(2) ? "\xFF_" : "\xFF.";
                int len = rnd(20) == 0 ? 40 + int(rnd(120)) : 1 + int(rnd(12));
                for (int c = 0; c < len && s.size() < 240; ++c)
                    s += rnd(3) ? ru[rnd(unsigned(ru.size()))] : char('a' + rnd(26));
                if (rnd(7) == 0) s += ",.:;-"[rnd(5)];
                s += ' ';
            }
            if (s.size() > 245) s.resize(245);
            line_insert_stored(&t, 0, s.c_str());
            text_next(&t);
        }
        text_move_top(&t);
        t.right_margin = uint8_t(5 + rnd(246));
        t.left_margin = uint8_t(rnd(t.right_margin));
        t.first_indent = int8_t(int(rnd(30)) - 10);
        margins_clamp(&t);
        t.flags = uint8_t(rnd(8));
        int32_t longest;
        auto before = letters_of(&t, &longest);
        Lines source = text_stored(&t);
        int32_t count = t.line_count;
        if (rnd(2)) {
            t.row = 9;
            para_format_below(&t);
            EXPECT_EQ(t.line_no, 0) << "round " << round;
            EXPECT_EQ(t.row, 9) << "round " << round;
        } else {
            // The cursor ends after the new lines; the row moved on by the
            // lines read and the lines made.
            block_mark_lines(&t, 0, count - 1);
            t.row = 0;
            int32_t made = para_format(&t, int16_t(rnd(20)), int16_t(t.left_margin));
            int32_t read = count - (t.line_count - made);
            EXPECT_EQ(t.line_no, made) << "round " << round;
            EXPECT_EQ(t.row, read + made) << "round " << round;
        }
        auto after = letters_of(&t, &longest);
        if (after != before) {
            size_t d = 0;
            while (d < after.size() && d < before.size() && after[d] == before[d]) ++d;
            std::string msg = "round " + std::to_string(round) + ", first difference at " +
                              std::to_string(d) + ", margins " + std::to_string(t.left_margin) +
                              " " + std::to_string(t.first_indent) + " " +
                              std::to_string(t.right_margin) + " flags " + std::to_string(t.flags);
            for (size_t k = d; k < d + 6; ++k) {
                if (k < before.size())
                    msg += " <" + utf8_from_cp866(std::string(1, before[k].first)) + "/" +
                           std::to_string(before[k].second);
                if (k < after.size())
                    msg += " >" + utf8_from_cp866(std::string(1, after[k].first)) + "/" +
                           std::to_string(after[k].second);
            }
            for (const std::string& l : source) msg += "\n< " + l;
            for (const std::string& l : text_stored(&t)) msg += "\n> " + l;
            FAIL() << msg;
        }
        EXPECT_LE(longest, 250) << "round " << round;
        EXPECT_EQ(t.block_mode, 0);
        int32_t n = 0;
        text_move_top(&t);
        while (text_has_line(&t) && text_next(&t)) ++n;
        EXPECT_EQ(n, t.line_count) << "round " << round;
    }
}

}  // namespace

namespace {
// Running out of memory in the middle of a paragraph: the error reaches the
// caller's frame, and every word is still in the text once, in its order.
// Texts of many sizes meet the limit at many places of the run.
TEST_F(ParaFormat, RunningOutOfMemoryKeepsEveryWord) {
    margins(0, 0, 30);
    flags(true, true);
    const uint64_t limit = dos_mem_limit();
    heap_isolate();
    int failed_runs = 0;
    for (int count = 1; count <= 90 && !HasFailure(); ++count) {
        Lines src;
        for (int i = 0; i < count; ++i)
            src.push_back("слово" + std::to_string(i) + " переносы words " +
                          std::to_string(i * 7) + " и ещё немного текста" +
                          std::string(i % 3 ? ", длиннее" : ""));
        dos_mem_set_limit(limit);
        text_fill(&t, src);
        block_mark_lines(&t, 0, count - 1);
        int32_t longest;
        auto before = letters_of(&t, &longest);
        dos_mem_set_limit(dos_mem_in_use());
        bool failed = false;
        {
            ErrorFrame frame;
            try {
                para_format_here(&t, 1);
            } catch (const ErrorRaised& e) {
                failed = true;
                EXPECT_EQ(e.code, 7);
            }
        }
        dos_mem_set_limit(limit);
        failed_runs += failed;
        std::string note = std::to_string(count) + " lines";
        EXPECT_EQ(t.block_mode, 0) << note;
        EXPECT_EQ(letters_of(&t, &longest), before) << note;
        EXPECT_LE(longest, 250) << note;
        for (const std::string& l : text_lines(&t)) EXPECT_NE(l, "") << note;
        EXPECT_EQ(error_frames_in_use(), 0);
        const char* why = nullptr;
        EXPECT_TRUE(heap_check(&why)) << (why ? why : "");
    }
    EXPECT_GT(failed_runs, 10);
    text_clear(&t);
    heap_restore();
}
}  // namespace
