// The status texts, the font commands and re-coding.
#include "editor_fixture.h"

#include "editor/fonts.h"
#include "editor/status_texts.h"

namespace {

// Checks the texts of the status line, the arithmetic of font attributes and the re-coding of
// stored bytes. The builders, font transforms and tables are called directly with chosen values;
// the commands are run as key scripts on the fixture's text, and their effect is read from
// typing_attribute, the stored line or the screen.
class EditorStatus : public EditorFixture {};

TEST_F(EditorStatus, ModeField) {
    struct Case {
        uint8_t flags;
        uint8_t insert;
        uint8_t attr;
        int language;
        const char* expected;
    };
    // Justification and hyphenation show in document mode alone: the fourth row sets both flags
    // without TEXT_DOC_MODE and their places stay blank. The underline bit does not reach the font
    // number.
    const Case cases[] = {
        {TEXT_DOC_MODE | TEXT_JUSTIFY | TEXT_HYPHENATE, 1, 0, 0, "DOC JUS HYP     FN0"},
        {0, 0, 0, 0, "TEXT        OVR FN0"},
        {TEXT_DOC_MODE, 1, 3 | ATTR_UNDERLINE, 0, "DOC             FN3"},
        {TEXT_JUSTIFY | TEXT_HYPHENATE, 1, 5, 0, "TEXT            FN5"},
        {TEXT_DOC_MODE | TEXT_HYPHENATE, 0, 7, 1, "ДОК     ПЕР ЗАМ ШР7"},
    };
    for (const Case& c : cases) {
        t.flags = c.flags;
        t.typing_attribute = c.attr;
        settings.insert_mode = c.insert;
        settings.message_language = int16_t(c.language);
        // The field is 19 characters wide in every row of the table, plus the terminator.
        char out[20];
        mode_field_build(&t, out);
        EXPECT_EQ(utf8_from_cp866(out), c.expected);
    }
    settings.message_language = 0;
}

TEST_F(EditorStatus, PositionNote) {
    char out[40];
    t.line_count = 120;
    t.line_no = 4;
    t.column = 11;
    // Line and column count from 0 inside and from 1 in the note, so 4 and 11 print as 5,12. An
    // attribute of -1 leaves the font out.
    position_note_build(&t, -1, out);
    EXPECT_STREQ(out, "120 5,12");
    position_note_build(&t, 2 | ATTR_UNDERLINE, out);
    EXPECT_STREQ(out, "120 5,12 FN2");
    // No line nodes stand behind the count of 120, so both counters return to 0 before anything
    // else uses the text.
    t.line_count = t.line_no = 0;
}

TEST_F(EditorStatus, NoteFollowsTheCursorOnTheStatusLine) {
    lines({"ab", "cd"});
    t.typing_attribute = 0;
    run("{DOWN}{RIGHT}");
    EXPECT_NE(screen_row(2).find("(2 2,2 FN0)"), std::string::npos) << screen_row(2);
    // END puts the cursor after the last character, where there is no font to show.
    run("{END}");
    EXPECT_NE(screen_row(2).find("(2 2,3)"), std::string::npos) << screen_row(2);
}

TEST(FontTransforms, Table) {
    struct Case {
        FontTransform tr;
        uint8_t attr;
        int a;
        uint8_t expected;
    };
    // In these rows italic flips bit 0 (7 to 6), bold flips bit 1 (6 to 4, 1 to 3), and both keep
    // the underline. FONT_SET replaces the whole attribute, underline included.
    const Case cases[] = {
        {FONT_SET, 3 | ATTR_UNDERLINE, 5, 5},
        {FONT_ITALIC, 7, 0, 6},
        {FONT_ITALIC, 6 | ATTR_UNDERLINE, 0, 7 | ATTR_UNDERLINE},
        {FONT_BOLD, 6, 0, 4},
        {FONT_BOLD, 1, 0, 3},
        {FONT_UNDERLINE, 2, 0, 2 | ATTR_UNDERLINE},
        {FONT_UNDERLINE, 2 | ATTR_UNDERLINE, 0, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(font_transform_apply(c.tr, c.attr, c.a), c.expected) << int(c.tr) << " " << int(c.attr);
    EXPECT_EQ(attr_alternative_group(6 | ATTR_UNDERLINE), 2 | ATTR_UNDERLINE);
    EXPECT_EQ(attr_alternative_group(1), 5);
}

class EditorFonts : public EditorFixture {};

TEST_F(EditorFonts, TypingAttributeCommands) {
    lines({""});
    t.typing_attribute = 3 | ATTR_UNDERLINE;
    run("{ALT-F1}5");
    EXPECT_EQ(t.typing_attribute, 5);
    run("{ALT-F1}8{ALT-F1}{ESC}");
    EXPECT_EQ(t.typing_attribute, 5);
    run("{ALT-F3}");
    EXPECT_EQ(t.typing_attribute, 4);
    run("{ALT-F4}{ALT-F2}");
    EXPECT_EQ(t.typing_attribute, 6 | ATTR_UNDERLINE);
    run("{CTRL-F9}");
    EXPECT_EQ(t.typing_attribute, 2 | ATTR_UNDERLINE);
    EXPECT_EQ(screen_row(2).substr(17, 3), "FN2");
    run("ab");
    EXPECT_EQ(attrs_of(0), std::vector<uint8_t>({2 | ATTR_UNDERLINE, 2 | ATTR_UNDERLINE}));
}

TEST_F(EditorFonts, RecodeTheLine) {
    lines({""});
    // The literal is split because a hex escape takes all hex digits that follow: the 1 would
    // otherwise join \xFF.
    line_replace_stored(&t, 0, "\x80 x\xFF" "1\xA0");
    run("{ALT-F10}{CTRL-F10}");
    char s[64];
    line_get_stored(&t, s);
    EXPECT_STREQ(s, "\x98 x\xFF" "1\xDC");   // the escape pair is left alone
    EXPECT_TRUE(edit_text_changed());
    run("{ALT-F10}{SHIFT-F10}");
    line_get_stored(&t, s);
    EXPECT_STREQ(s, "\x80 x\xFF" "1\xA0");
    // A key that names no re-coding is swallowed: x is not typed either, and this run counts as no
    // change.
    run("{ALT-F10}x");
    line_get_stored(&t, s);
    EXPECT_STREQ(s, "\x80 x\xFF" "1\xA0");
    EXPECT_FALSE(edit_text_changed());
}

TEST(RecodeTables, RoundTripOfTheLetters) {
    // Both tables start at code 0x80, hence the subtraction at each lookup. The two ranges hold 48
    // + 18 = 66 codes, the capital and small forms of 33 letters.
    for (int c = 0x80; c <= 0xAF; ++c)
        EXPECT_EQ(recode_to_alt[recode_to_euro[c - 0x80] - 0x80], c) << c;
    for (int c = 0xE0; c <= 0xF1; ++c)
        EXPECT_EQ(recode_to_alt[recode_to_euro[c - 0x80] - 0x80], c) << c;
}

}  // namespace
