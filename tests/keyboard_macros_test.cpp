// Key macros: slots, playback through get_key on a scripted keyboard, the
// nesting limit, and reading KEYMACRO.SKR.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>
#include "keyboard_script.h"
#include "base/data_files.h"
#include "base/errors.h"
#include "text/text_store.h"

namespace {

// A text of stored lines (each may begin with blanks: they become the indent).
TextBuffer* make_text(const std::vector<std::string>& lines) {
    TextBuffer* t = text_new(nullptr);
    for (const std::string& l : lines) {
        line_insert_stored(t, 0, l.c_str());
        // Steps past the line just inserted, so that the next one follows it.
        text_next(t);
    }
    return t;
}

void define(uint8_t key, const std::vector<std::string>& lines) {
    TextBuffer* t = make_text(lines);
    // The slot gets a copy, so the text made here still belongs to this function and is freed at
    // once.
    macro_define(key, t);
    text_free(t);
}

// The stored lines of a slot's text, each with its indent as blanks.
std::vector<std::string> slot_lines(int scan) {
    std::vector<std::string> out;
    const TextBuffer* slot = macro_slot_text(scan);
    if (!slot) return out;
    // The text's position may stand behind the last line, where cur_line is null; prev_line then
    // gives a way in, and the walk back finds the first line.
    const LineNode* first = slot->cur_line ? slot->cur_line : slot->prev_line;
    while (first && first->prev) first = first->prev;
    for (const LineNode* n = first; n; n = n->next)
        out.push_back(std::string(n->indent, ' ') + n->text);
    return out;
}

// get_key until the macro has ended (KEY_MACRO_END included), at most 200 keys.
std::vector<KeyCode> play_to_end() {
    std::vector<KeyCode> keys;
    // The limit turns a macro that does not end into a failed comparison instead of an endless
    // loop.
    for (int i = 0; i < 200; ++i) {
        KeyCode k = get_key();
        keys.push_back(k);
        if (k == KEY_MACRO_END) break;
    }
    return keys;
}

class KeyboardMacros : public KeyboardFixture {};

TEST_F(KeyboardMacros, SlotsOfKeyCharacters) {
    // A character leads to the scan code of its key in either layout, so 'x' and 0xE7 share slot
    // 45. One found nowhere gives 16, the slot of 'q'. 0xED sits on keys 40 and 43, and the first
    // is taken.
    struct Slot { uint8_t ch; int scan; };
    const Slot slots[] = {
        {'q', 16}, {'Q', 16}, {'a', 30}, {'b', 48}, {'m', 50}, {'z', 44},
        {'x', 45}, {'X', 45}, {0xE7, 45}, {0x97, 45},    // ч Ч
        {0xE5, 26}, {0x95, 26},                          // х Х: the start-up slot
        {0xA9, 16}, {0xEA, 41}, {0xED, 40}, {0xF1, 27},  // й ъ э (first found) ё
        {0xEE, 52}, {'/', 53}, {'?', 53},                // ю / ?
        {'1', 16}, {'[', 16}, {0, 16}, {0xFF, 16},       // found nowhere
    };
    for (const Slot& s : slots) EXPECT_EQ(key_slot_of_char(s.ch), s.scan) << int(s.ch);
}

TEST_F(KeyboardMacros, DefineCopiesAndTheLaterDefinitionWins) {
    define(0xE7, {"first"});  // ч
    define('x', {"second"});
    EXPECT_EQ(slot_lines(45), std::vector<std::string>{"second"});

    TextBuffer* copy = macro_text_of('X');
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(text_line_count(copy), 1);
    EXPECT_EQ(text_line_no(copy), 0);
    EXPECT_NE(copy, macro_slot_text(45));
    text_free(copy);

    // A text without lines empties the slot instead of storing an empty macro; null is accepted
    // too.
    TextBuffer* empty = text_new(nullptr);
    macro_define('x', empty);
    EXPECT_EQ(macro_slot_text(45), nullptr);
    macro_define('x', nullptr);
    EXPECT_EQ(macro_slot_text(45), nullptr);
    text_free(empty);

    // For an empty slot the caller still gets a text, with no lines, and not null. As with a bound
    // slot, the caller must free it.
    TextBuffer* none = macro_text_of('x');
    EXPECT_EQ(text_line_count(none), 0);
    text_free(none);
}

TEST_F(KeyboardMacros, AltLetterPlaysTheTextAndLineEndsGiveNothing) {
    define('d', {"abc", "   {ENTER}"});
    ScriptedKeys::push(32, 0);  // ALT-D
    // The request that reads the ALT key just starts the macro and returns 0; the first character
    // comes with the next request.
    EXPECT_EQ(get_key(), 0);
    EXPECT_TRUE(macro_playing());
    // A playing macro does not count as pending input: this test looks at the keyboard, whose
    // queue is empty.
    EXPECT_EQ(input_pending_none(), 1);
    // The 0 is the end of the first line. The last line's end gives none, as KEY_MACRO_END follows
    // directly, and the three blanks of indent are not played.
    std::vector<KeyCode> want = {'a', 'b', 'c', 0, KEY_ENTER, KEY_MACRO_END};
    EXPECT_EQ(play_to_end(), want);
    EXPECT_FALSE(macro_playing());
    EXPECT_EQ(macro_depth(), 0);
    // Played from a copy: the slot is still there and plays again.
    ScriptedKeys::push(32, 0);
    EXPECT_EQ(get_key(), 0);
    EXPECT_EQ(play_to_end(), want);
}

TEST_F(KeyboardMacros, OnlyLetterKeysUpToCommaStartMacros) {
    define(0xEE, {"x"});  // ю: the "." key, scan 52
    ScriptedKeys::push(52, 0);
    EXPECT_EQ(get_key(), 0);
    EXPECT_FALSE(macro_playing());
    // Scan 51 is the last key that starts a macro. ALT with 52 also returns 0, so macro_playing is
    // what tells the two apart.
    define(0xA1, {"y"});  // б: the "," key, scan 51
    ScriptedKeys::push(51, 0);
    EXPECT_EQ(get_key(), 0);
    EXPECT_TRUE(macro_playing());
}

TEST_F(KeyboardMacros, BraceFormsInPlayback) {
    define('b', {"{-59}{59}{enter}{\x82\x82\x8E\x84}{{}{ }}",
                 "{ENTER",                           // no end: the line end stays
                 "{ABCDEFGHIJKLMNOPQRSTU}",          // 18 bytes at most after '{'
                 "{SHIFT-F3}"});
    ScriptedKeys::push(48, 0);
    ASSERT_EQ(get_key(), 0);
    // In the first line {enter} is an unknown name and gives 0, the last '}' stands for itself,
    // and the line end adds a 0. The unclosed {ENTER gives one 0 for the form and one for the line
    // end. In the third line '{' and the 18 bytes A to R are consumed as one bad form, a single 0,
    // and playback goes on with S, T, U and '}'.
    std::vector<KeyCode> want = {KEY_F1, ';', 0, KEY_ENTER, '{', ' ', '}', 0,
                                 0, 0,
                                 0, 'S', 'T', 'U', '}', 0,
                                 KEY_SHIFT_F3, KEY_MACRO_END};
    EXPECT_EQ(play_to_end(), want);
}

TEST_F(KeyboardMacros, WaitDiscardsAKeyAndKeyPassesItOn) {
    define('w', {"a{WAIT}b{KEY}c{\x8A\x8B\x80\x82\x88\x98\x80}"});  // ...{КЛАВИША}
    ScriptedKeys::push(17, 0);       // ALT-W
    ScriptedKeys::push(30, 'a');     // eaten by WAIT
    ScriptedKeys::push(61, 0);       // F3 for KEY
    ScriptedKeys::push(32, 0);       // ALT-D for the second KEY: starts nothing
    // Bound so that a wrong start by the second {KEY} would show up as 'z' keys in the playback.
    define('d', {"zzz"});
    ASSERT_EQ(get_key(), 0);
    // {WAIT} gives 0 for the key it ate, the first {KEY} gives KEY_F3 and the second 0 for the ALT
    // letter. Each of the three reads raises wait_key by one.
    std::vector<KeyCode> want = {'a', 0, 'b', KEY_F3, 'c', 0, KEY_MACRO_END};
    EXPECT_EQ(play_to_end(), want);
    EXPECT_EQ(keyboard_note_counts.wait_key, 3);
    EXPECT_TRUE(ScriptedKeys::queue().empty());
    EXPECT_FALSE(macro_playing());
}

TEST_F(KeyboardMacros, LayoutKeysReadByWaitOrKeyRedrawTheIndicator) {
    struct Case { const char* body; uint8_t scan; KeyCode expect; int16_t latin; bool alternative; };
    const Case cases[] = {
        {"{WAIT}", 67, 0, 1, false},              // F9 eaten, the layout switched all the same
        {"{WAIT}", 102, 0, 0, true},              // CTRL-F9
        {"{KEY}", 67, 0, 1, false},               // own driver: F9 reaches no command
        {"{KEY}", 102, KEY_CTRL_F9, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.body) + " " + std::to_string(c.scan));
        // Each case switches the layout or the pair, so both are put back along with the counts;
        // otherwise the next case would start from the result of the last.
        settings.latin_layout = 0;
        layout_pair_select(false);
        keyboard_note_counts = {};
        define('w', {c.body});
        ScriptedKeys::push(17, 0);    // ALT-W
        ScriptedKeys::push(c.scan, 0);
        ASSERT_EQ(get_key(), 0);
        EXPECT_EQ(get_key(), c.expect);
        EXPECT_EQ(settings.latin_layout, c.latin);
        EXPECT_EQ(layout_alternative_active(), c.alternative);
        EXPECT_EQ(keyboard_note_counts.layout, 1);
        EXPECT_EQ(keyboard_note_counts.wait_key, 1);
        EXPECT_EQ(get_key(), KEY_MACRO_END);
    }
    layout_pair_select(false);
}

TEST_F(KeyboardMacros, LayoutKeysInPlayback) {
    define('f', {"{F9}q{CTRL-F9}{F9}"});
    ScriptedKeys::push(33, 0);
    ASSERT_EQ(get_key(), 0);
    EXPECT_EQ(get_key(), 0);  // own driver: F9 reaches no command
    EXPECT_EQ(settings.latin_layout, 1);
    EXPECT_EQ(get_key(), 'q');  // a macro's characters are not translated
    EXPECT_EQ(get_key(), KEY_CTRL_F9);
    EXPECT_TRUE(layout_alternative_active());
    // Turning the own driver off in the middle of playback lets the last {F9} through as KEY_F9;
    // it still inverts latin_layout, from 1 back to 0.
    settings.own_keyboard_driver = 0;
    EXPECT_EQ(get_key(), KEY_F9);
    EXPECT_EQ(settings.latin_layout, 0);
    EXPECT_EQ(keyboard_note_counts.layout, 3);
}

TEST_F(KeyboardMacros, TheStartUpMacroStartsOnceByItself) {
    define(0x95, {"hi"});  // Х
    // There is no leading 0: no ALT key was read, so the first request already returns 'h'.
    std::vector<KeyCode> want = {'h', 'i', KEY_MACRO_END};
    EXPECT_EQ(play_to_end(), want);
    ScriptedKeys::push(30, 'a');
    EXPECT_EQ(get_key(), 0xE4);  // ф
    // ALT with its key plays it like any other.
    ScriptedKeys::push(26, 0);
    EXPECT_EQ(get_key(), 0);
    EXPECT_EQ(play_to_end(), want);
}

TEST_F(KeyboardMacros, TheStartUpCheckWaitsForAMacro) {
    // A request that finds the start-up slot empty does not use up the check; it is still due when
    // a macro is bound.
    ScriptedKeys::push(30, 'a');
    EXPECT_EQ(get_key(), 0xE4);  // ф
    define(0xE5, {"x"});  // bound later: the next request starts it
    EXPECT_EQ(get_key(), 'x');
    EXPECT_EQ(get_key(), KEY_MACRO_END);
}

TEST_F(KeyboardMacros, TheTwentiethNestedPlaybackRaises808) {
    TextBuffer* t = make_text({"x"});
    for (int i = 0; i < MACRO_DEPTH_MAX; ++i) macro_push(t);
    EXPECT_EQ(macro_depth(), MACRO_DEPTH_MAX);
    int code = 0;
    try {
        ErrorFrame frame;
        macro_push(t);
    } catch (const ErrorRaised& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 808);
    // The refused push must leave the depth as it was, so that the playbacks already running can
    // still end in order.
    EXPECT_EQ(macro_depth(), MACRO_DEPTH_MAX);
    // The inner playbacks end one after the other, the top first.
    EXPECT_EQ(get_key(), 'x');
    EXPECT_EQ(get_key(), KEY_MACRO_END);
    EXPECT_EQ(macro_depth(), MACRO_DEPTH_MAX - 1);
    text_free(t);
}

TEST_F(KeyboardMacros, FlushInputEndsAllPlayback) {
    TextBuffer* t = make_text({"abc"});
    macro_push(t);
    macro_push(t);
    // Playback runs from copies: the text is freed before the first key is asked for.
    text_free(t);
    ScriptedKeys::push(30, 'a');
    ScriptedKeys::push(31, 's');
    EXPECT_EQ(get_key(), 'a');
    EXPECT_EQ(flush_input(), 1);
    EXPECT_FALSE(macro_playing());
    EXPECT_EQ(macro_depth(), 0);
    EXPECT_TRUE(ScriptedKeys::queue().empty());
    // The macro's 'a' came untranslated; 0xE4 shows that this one was read from the keyboard.
    ScriptedKeys::push(30, 'a');
    EXPECT_EQ(get_key(), 0xE4);  // ф
}

// ------------------------------------------------------------ KEYMACRO.SKR

class KeyboardMacroFile : public KeyboardFixture {
protected:
    void load(const std::string& content) {
        // The process id keeps test processes that run side by side from sharing one file.
        path_ = std::filesystem::temp_directory_path() /
                ("skr_keymacro_" + std::to_string(getpid()) + ".skr");
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Written by size, so that zero bytes in the content reach the file too.
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
        DataStream* s = data_open_path(path_.c_str());
        ASSERT_NE(s, nullptr);
        keymacro_read(s);
        data_close(s);
        std::filesystem::remove(path_);
    }
    std::filesystem::path path_;
};

TEST_F(KeyboardMacroFile, BindsTheMacrosOfTheFile) {
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::pair<int, std::vector<std::string>>> slots;  // scan -> lines
    };
    const std::string long_line(300, 'L');
    std::string binary = "MACRO a\n \x01\x02\x7F\x80\n ";
    // A string made from a literal ends at its first zero byte, so the zero is appended on its
    // own. The body line holding it should come back empty, with zz dropped, and the header after
    // it should still be found.
    binary += '\0';
    binary += "zz\nMACRO b\n y\n";
    // Body lines start with a blank; a line without one must be a header, or loading stops there,
    // as at foo. A line is cut at 255 characters, indent included: one blank and 300 L leave the
    // blank and 254 L, and the remainder is not taken for another line.
    const Case cases[] = {
        {"one macro", "MACRO d\n {HOME}{SHIFT-DEL}\n", {{32, {" {HOME}{SHIFT-DEL}"}}}},
        {"rest of the header ignored, trailing blanks dropped",
         "MACRO a whatever\n abc\n    def  \n", {{30, {" abc", "    def"}}}},
        {"Russian header and key", "\x8C\x80\x8A\x90\x8E \xA7\n z\n", {{25, {" z"}}}},  // МАКРО з
        {"CR LF lines", "MACRO a\r\n x\r\nMACRO b\r\n y\r\n", {{30, {" x"}}, {48, {" y"}}}},
        {"no line end at the end", "MACRO a\n xy", {{30, {" xy"}}}},
        {"ч and x name one key, the later wins", "MACRO \xE7\n one\nMACRO x\n two\n",
         {{45, {" two"}}}},
        {"a line that is no header ends the macros",
         "MACRO a\n x\nfoo\nMACRO b\n y\n", {{30, {" x"}}, {48, {}}}},
        {"an empty line ends them too", "MACRO a\n x\n\nMACRO b\n y\n", {{30, {" x"}}, {48, {}}}},
        {"a key found nowhere names slot 16", "MACRO 1\n q\n", {{16, {" q"}}}},
        {"a header without key binds nothing", "MACRO \n q\nMACRO b\n y\n",
         {{16, {}}, {48, {" y"}}}},
        {"lower-case header is no header", "macro a\n x\n", {{30, {}}}},
        {"long lines are cut at 255 characters",
         "MACRO a\n" + std::string(" ") + long_line + "\nMACRO b\n y\n",
         {{30, {" " + std::string(254, 'L')}}, {48, {" y"}}}},
        {"a long header", "MACRO c" + long_line + "\n z\nMACRO b\n y\n",
         {{46, {" z"}}, {48, {" y"}}}},
        {"binary bytes", binary, {{30, {" \x01\x02\x7F\x80", ""}}, {48, {" y"}}}},
        {"0x1A ends the file", "MACRO a\n x\n\x1AMACRO b\n y\n", {{30, {" x"}}, {48, {}}}},
        {"empty file", "", {{30, {}}}},
    };
    for (const Case& c : cases) {
        // Clears the slots of the case before; an old macro could otherwise satisfy this one or
        // fill a slot expected to be empty.
        macro_reset();
        load(c.file);
        for (const auto& [scan, lines] : c.slots)
            EXPECT_EQ(slot_lines(scan), lines) << c.what << " slot " << scan;
    }
}

TEST_F(KeyboardMacroFile, AHeaderWithoutBodyClearsItsSlotAndEndsLoading) {
    define('a', {"old"});
    define('b', {"old"});
    load("MACRO a\n");
    // The header alone was enough to drop the old macro of a, while b, which the file does not
    // name, keeps its own.
    EXPECT_EQ(macro_slot_text(30), nullptr);
    EXPECT_NE(macro_slot_text(48), nullptr);
    load("MACRO b\nMACRO c\n x\n");  // b's body is empty, c follows
    EXPECT_EQ(macro_slot_text(48), nullptr);
    EXPECT_EQ(slot_lines(46), std::vector<std::string>{" x"});
}

TEST_F(KeyboardMacroFile, BodyTextIsPlayedWithoutItsIndent) {
    load("MACRO a\n   ab\n {ENTER}\n");
    ScriptedKeys::push(30, 0);
    ASSERT_EQ(get_key(), 0);
    // The indents of three blanks and one leave no key; the 0 between 'b' and KEY_ENTER is the
    // line end.
    std::vector<KeyCode> want = {'a', 'b', 0, KEY_ENTER, KEY_MACRO_END};
    EXPECT_EQ(play_to_end(), want);
}

}  // namespace
