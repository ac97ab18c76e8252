// The save stack, the message and menu lines, the status line fields and
// the waits for a key.
#include <cstdlib>
#include <cstring>
#include <vector>
#include <deque>

#include "keyboard/keyboard.h"
#include "keyboard/layouts.h"
#include "keyboard/macros.h"
#include "menus/menu_hint.h"
#include "platform/cp866.h"
#include "screen_fixture.h"
#include "base/errors.h"
#include "base/messages.h"

namespace {

// Keys for the waits: `ahead` are typed before the wait and waiting at
// once; a `later` key is reported waiting only after `polls_before_key`
// polls, and every poll meanwhile records rows 0 and 1.
struct WaitKeys {
    // The queues and counters live in function-local statics because a KeySource holds plain
    // function pointers, which have no object to carry state. They outlive a test, so each test
    // has to start from clear().
    static std::deque<Keystroke>& ahead() { static std::deque<Keystroke> q; return q; }
    static std::deque<Keystroke>& later() { static std::deque<Keystroke> q; return q; }
    static int& polls() { static int n = 0; return n; }
    static int& polls_before_key() { static int n = 0; return n; }
    static std::string& row0_seen() { static std::string s; return s; }
    static std::string& row1_seen() { static std::string s; return s; }
    static int& on_polls() { static int n = 0; return n; }    // row 0 showed text
    static int& off_polls() { static int n = 0; return n; }
    static void clear() {
        on_polls() = off_polls() = 0;
        ahead().clear();
        later().clear();
        polls() = 0;
        polls_before_key() = 0;
        row0_seen().clear();
        row1_seen().clear();
    }
    // Drains the keys typed ahead before touching the later ones, and gives a zeroed Keystroke
    // when both queues are empty. It does not look at the poll count: a read without a preceding
    // available() takes a later key at once.
    static Keystroke read() {
        std::deque<Keystroke>& q = !ahead().empty() ? ahead() : later();
        if (q.empty()) return Keystroke{};
        Keystroke k = q.front();
        q.pop_front();
        return k;
    }
    // Polls are counted only when nothing is typed ahead and a later key exists. With
    // polls_before_key at 3, polls 1 to 3 record the screen and return false, and poll 4 reports
    // the key.
    static bool available() {
        if (!ahead().empty()) return true;
        if (later().empty()) return false;
        if (++polls() > polls_before_key()) return true;
        std::string r0, r1;
        for (int c = 0; c < 80; ++c) {
            r0 += char(video_cell_get(0, c).ch);
            r1 += char(video_cell_get(1, c).ch);
        }
        // Row 0 is kept only while it shows text, so the blank phase of a blink cannot wipe out
        // the message seen. Row 1 below is overwritten on every recorded poll.
        if (r0.find_first_not_of(' ') != std::string::npos) {
            row0_seen() = r0;
            ++on_polls();
        } else {
            ++off_polls();
        }
        row1_seen() = r1;
        return false;
    }
    static uint8_t shift() { return 0; }
    static const KeySource* source() {
        // Static, because its address is handed out and must stay valid after this function
        // returns.
        static const KeySource s = {read, available, shift};
        return &s;
    }
};

// Cuts trailing spaces only. A row of nothing but spaces gives npos, which has to be caught before
// the + 1 and becomes an empty string.
std::string trimmed(std::string s) {
    size_t e = s.find_last_not_of(' ');
    return e == std::string::npos ? "" : s.substr(0, e + 1);
}

}  // namespace

class ScreenStatus : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // Pins the clock, which is why the status line tests can expect 21 August and 9:05
        // literally.
        setenv("SKRIBAN_CLOCK", "2026-08-21 09:05:00", 1);
        start(ADAPTER_EGA, -1, 0);
        keyboard_set_source(WaitKeys::source());
        WaitKeys::clear();
        layout_pair_select(false);
    }
    void TearDown() override {
        keyboard_set_source(nullptr);
        // The environment belongs to the whole process, so the fixed clock would otherwise leak
        // into tests that run later.
        unsetenv("SKRIBAN_CLOCK");
        ScreenFixture::TearDown();
    }
};

// Status writes made in the middle of window output must put back the origin, clip, attribute and
// font. Underline is the exception: it goes in as 8 and comes back as 0.
TEST_F(ScreenStatus, AStatusWriteDuringAWindowLeavesItsContextAsItWas) {
    define_window("T", 6, 4, 1, 20, 78, 0x1E, 4, 1, 23, 78, 3, 0, 24, 79);
    enter_outer_clip();
    pen.underline = 8;
    select_font_number(5);
    status_show_title("NAME.TXT");
    show_message_line("hello");
    EXPECT_EQ(screen_window.origin_row, 4);
    EXPECT_EQ(screen_window.origin_col, 1);
    // These four are the outer clip of the window, not the inner one starting at row 4, and the
    // active flag must agree with them.
    EXPECT_EQ(pen.clip.top, 3);
    EXPECT_EQ(pen.clip.left, 0);
    EXPECT_EQ(pen.clip.bottom, 24);
    EXPECT_EQ(pen.clip.right, 79);
    EXPECT_TRUE(pen.outer_clip_active);
    EXPECT_EQ(pen.attribute, 0x1E);
    EXPECT_EQ(pen.font, 5);
    EXPECT_EQ(pen.font_bitmap, screen_font_bitmap(5));
    EXPECT_EQ(pen.underline, 0) << "underline is off afterwards";
    leave_outer_clip();
    // The inner clip must have survived the nested writes too, or leaving the outer clip would
    // bring back a wrong rectangle.
    EXPECT_EQ(pen.clip.top, 4);
    EXPECT_EQ(status_rows.save_stack_depth, 0);
}

TEST_F(ScreenStatus, ThreeNestedPushesWorkAndAFourthIsReported) {
    push_draw_context(0x07);
    push_draw_context(0x70);
    push_draw_context(0x07);
    EXPECT_EQ(status_rows.save_stack_depth, 3);
    bios_key_push(Keystroke{0x1C, 0x0D, 0});   // the key the report waits for
    int code = 0;
    try {
        // The frame is declared inside the try block, so unwinding destroys it before the handler
        // reads the code.
        ErrorFrame frame;
        push_draw_context(0x07);
    } catch (const ErrorRaised& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 1);
    // A refused push must not change the depth, otherwise the three pops below would not balance
    // the three pushes.
    EXPECT_EQ(status_rows.save_stack_depth, 3);
    pop_draw_context();
    pop_draw_context();
    pop_draw_context();
    bios_key_push(Keystroke{0x1C, 0x0D, 0});
    // Cleared so that the underflow check cannot pass on the code left by the overflow.
    code = 0;
    try {
        ErrorFrame frame;
        pop_draw_context();
    } catch (const ErrorRaised& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 1);
    EXPECT_EQ(status_rows.save_stack_depth, 0);
    bios_key_reset();
}

TEST_F(ScreenStatus, MessageAndMenuLines) {
    std::string hundred;
    for (int i = 0; i < 100; ++i) hundred += char('a' + i % 26);
    show_message_line(hundred.c_str());
    EXPECT_EQ(text(0), hundred.substr(0, 80));
    show_message_line(nullptr);
    EXPECT_EQ(text(0), std::string(80, ' '));
    show_menu_line("menu");
    EXPECT_EQ(trimmed(text(1)), "menu");
    // The text ends at column 3, so this shows that the attribute is laid over the whole row up to
    // the last column.
    EXPECT_EQ(at(1, 79), 0x07);
    // Language 0 picks the second text of each pair, language 1 the first.
    settings.message_language = 0;
    show_top_message("ru", "en");
    show_second_message("ru2", "en2");
    EXPECT_EQ(trimmed(text(0)), "en");
    EXPECT_EQ(trimmed(text(1)), "en2");
}

TEST_F(ScreenStatus, StatusLineInBothLanguagesWithTheFixedClock) {
    struct Case { int16_t language; std::string expect_utf8; };
    // The title starts at column 22 in both languages, hence the different padding after the mode
    // word: 7 + 15 and 5 + 17. Title and note take 14 cells and the spaces 25, which puts the
    // layout name at column 61.
    const std::string title_and_note = "TEXT.TXT(12:4)" + std::string(25, ' ');
    const Case cases[] = {
        {1, " ПРАВКА" + std::string(15, ' ') + title_and_note + "РУС   21 фвг  9:05 "},
        {0, " EDIT" + std::string(17, ' ') + title_and_note + "RUS   21 aug  9:05 "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.language);
        settings.message_language = k.language;
        status_show_mode_field(pick_message(CP866("ПРАВКА"), "EDIT"));
        status_show_title("TEXT.TXT");
        // The note follows the title directly: 22 + 8 characters = 30.
        EXPECT_EQ(status_rows.note_column, 30);
        status_show_note("12:4");
        status_show_indicators();
        EXPECT_EQ(utf8_screen_from_cp866(text(2)), k.expect_utf8);
        for (int c = 0; c < 80; ++c) {
            // The separators split the row into the mode field at 0-19, title and note at 21-58,
            // layout at 60-64 and the clock at 66-79.
            bool separator = c == 20 || c == 59 || c == 65;
            EXPECT_EQ(at(2, c), separator ? 0x07 : 0x70) << "column " << c;
        }
    }
}

TEST_F(ScreenStatus, ALongTitleIsCutAndLeavesNoRoomForTheNote) {
    std::string title(40, 'T');
    status_show_title(title.c_str());
    // The column counts the uncut title, 22 + 40 = 62, although only 38 characters are drawn, in
    // columns 22 to 59.
    EXPECT_EQ(status_rows.note_column, 62);
    status_show_note("1:1");
    EXPECT_EQ(text(2, 22, 38), std::string(38, 'T'));
    EXPECT_EQ(ch(2, 60), ' ');
    std::string path(300, 'p');
    status_show_title(path.c_str());
    // 22 + 300 = 322 is held at 255. Taken modulo 256 it would be 66, and the note would land in
    // the clock field.
    EXPECT_EQ(status_rows.note_column, 255) << "a very long title never wraps the note column";
    status_show_mode_field("MODE");
    status_show_note("1:1");
    EXPECT_EQ(text(2, 1, 4), "MODE");
}

TEST_F(ScreenStatus, LayoutIndicators) {
    // Without the own keyboard driver the layout is unknown and shows as stars whatever the other
    // settings are. With it, the alternative pair is told apart by lower case.
    struct Case { uint8_t own; bool alternative; int16_t latin; int16_t language; const char* expect; };
    const Case cases[] = {
        {1, false, 1, 0, " LAT "}, {1, false, 0, 0, " RUS "}, {1, true, 1, 0, " lat "},
        {1, true, 0, 1, " nat "}, {0, false, 1, 1, " *** "}, {0, true, 0, 0, " *** "},
    };
    for (const Case& k : cases) {
        settings.own_keyboard_driver = k.own;
        layout_pair_select(k.alternative);
        settings.latin_layout = k.latin;
        settings.message_language = k.language;
        EXPECT_STREQ(status_layout_indicator(), k.expect);
    }
    settings.own_keyboard_driver = 1;
    layout_pair_select(false);
    settings.latin_layout = 1;
    settings.message_language = 1;
    EXPECT_EQ(utf8_from_cp866(status_layout_indicator()), " ЛАТ ");
}

TEST_F(ScreenStatus, TwoColourGraphicsInvertsTheFieldsByCell) {
    reset_all();
    start(ADAPTER_CGA, -1, 1);
    status_show_mode_field("EDIT");
    status_show_indicators();
    // On two colours the fields are marked by the inverted flag of each cell instead of attribute
    // 0x70, and the separators at 20 and 65 stay uninverted.
    for (int c = 0; c <= 20; ++c)
        EXPECT_EQ(bool(video_cell_get(2, c).flags & CELL_INVERTED), c != 20) << c;
    EXPECT_TRUE(video_cell_get(2, 62).flags & CELL_INVERTED);
    EXPECT_FALSE(video_cell_get(2, 65).flags & CELL_INVERTED);
    EXPECT_EQ(video_cell_get(2, 1).ch, 'E');
}

TEST_F(ScreenStatus, MessageWaitKeyBlinksTheTextAndOnlyAFreshKeyAnswers) {
    struct Case { int16_t language; const char* row0; const char* row1; };
    const Case cases[] = {
        {1, "Файл не найден", "Нажмите любую клавишу для продолжения"},
        {0, "File not found", "Press any key"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.language);
        settings.message_language = k.language;
        WaitKeys::clear();
        WaitKeys::ahead().push_back(Keystroke{0x1E, 'a', 0});     // typed before: discarded
        WaitKeys::later().push_back(Keystroke{0x1C, 0x0D, 0});    // the answer
        // Three polls without a key give the recorder a chance to see the message while the wait
        // is still running; afterwards both rows are already overwritten.
        WaitKeys::polls_before_key() = 3;
        KeyCode key = message_wait_key(CP866("Файл не найден"), "File not found");
        EXPECT_EQ(key, KEY_ENTER);
        EXPECT_EQ(utf8_from_cp866(trimmed(WaitKeys::row0_seen())), k.row0);
        EXPECT_EQ(utf8_from_cp866(trimmed(WaitKeys::row1_seen())), k.row1);
        // Rows 0 and 1 are given back to the menu hint and the menu bar.
        std::string row0 = text(0), row1 = text(1);
        // Drawing the hint again must change nothing if the wait has already restored it. The
        // search for F10 below rules out two equally blank rows.
        show_menu_hint();
        EXPECT_EQ(row0, text(0)) << "rows 0 and 1 restored";
        EXPECT_EQ(row1, text(1));
        EXPECT_NE(row0.find("F10"), std::string::npos);
        EXPECT_EQ(status_rows.save_stack_depth, 0);
    }
}

TEST_F(ScreenStatus, BlinkKeepsTheOnOffRatio) {
    // the keyboard is looked at every 10 ms: on about 7.7 times as long as off
    WaitKeys::clear();
    WaitKeys::later().push_back(Keystroke{0x1C, 0x0D, 0});
    // At 10 ms a poll this stands for 61 seconds. A ratio of 7.7 splits 6100 polls into about 5400
    // on and 700 off, and the wide limits leave room for a cycle cut short at the end.
    WaitKeys::polls_before_key() = 6100;
    EXPECT_EQ(blink_message_until_key("blink"), KEY_ENTER);
    // Divided as doubles, since whole numbers would drop the fraction. If the text never went off,
    // the result is infinite and fails the upper limit.
    double ratio = double(WaitKeys::on_polls()) / double(WaitKeys::off_polls());
    EXPECT_GT(ratio, 6.5);
    EXPECT_LT(ratio, 9.0);
    EXPECT_EQ(text(0), std::string(80, ' ')) << "the text is off when the key came";
}

TEST_F(ScreenStatus, PromptWindowOpensOnTheMenuLineAndGivesTheWindowBack) {
    define_window("T", 6, 4, 1, 20, 78, 0x1E, 4, 1, 23, 78, 3, 0, 24, 79);
    select_font_number(2);
    WindowState caller;
    save_window_state(&caller);
    // One row of 80 cells at row 1, with the question itself on row 0 above it.
    prompt_window_open("Question?", 1, 0, 1, 80);
    EXPECT_EQ(trimmed(text(0)), "Question?");
    EXPECT_EQ(at(2, 61), 0x70) << "the indicators were drawn";
    EXPECT_EQ(screen_window.origin_row, 1);
    EXPECT_EQ(screen_window.flags, 0);
    EXPECT_EQ(pen.clip.top, 1);
    EXPECT_EQ(pen.clip.bottom, 1);
    EXPECT_EQ(pen.attribute, status_rows.menu_attribute);
    window_write_text(0, 0, "answer");
    // Window row 1 maps to screen row 2, below the clip that ends at row 1, so the status line
    // must stay untouched.
    window_write_text(1, 0, "below");   // outside the prompt window
    EXPECT_EQ(text(1, 0, 6), "answer");
    EXPECT_NE(text(2, 0, 5), "below");
    prompt_window_close();
    WindowState back;
    save_window_state(&back);
    // Flattens the numeric members into a list so that one comparison covers them all; the title
    // is compared separately.
    auto fields = [](const WindowState& w) {
        return std::vector<int>{w.flags, w.origin_row, w.origin_col, w.height, w.width, w.attribute,
                                w.inner_top, w.inner_left, w.inner_bottom, w.inner_right, w.outer_top,
                                w.outer_left, w.outer_bottom, w.outer_right, w.first_visible_row,
                                w.first_visible_col, w.visible_width, w.visible_height};
    };
    EXPECT_EQ(fields(back), fields(caller));
    EXPECT_EQ(back.title, caller.title);
    // The pen is checked as well as the window record, because later output goes by its clip,
    // attribute and font.
    EXPECT_EQ(pen.clip.top, 4);
    EXPECT_EQ(pen.attribute, 0x1E);
    EXPECT_EQ(pen.font, 2);
    EXPECT_EQ(status_rows.save_stack_depth, 0);
}

TEST(ScreenClock, DateAndTimeField) {
    settings.message_language = 0;
    char out[16];
    // The arguments are day, month, hour and minute. Day and hour are padded with a space and
    // minutes with a zero, so the field keeps its width.
    status_format_clock(out, 21, 8, 9, 5);
    EXPECT_STREQ(out, " 21 aug  9:05 ");
    status_format_clock(out, 1, 12, 23, 59);
    EXPECT_STREQ(out, "  1 dec 23:59 ");
    settings.message_language = 1;
    status_format_clock(out, 3, 5, 0, 0);
    EXPECT_EQ(utf8_from_cp866(out), "  3 май  0:00 ");
    // CP866 takes one byte per letter, so the Russian month keeps the field at 14 bytes, exactly
    // columns 66 to 79 of the status line.
    EXPECT_EQ(std::string(out).size(), 14u);
}
