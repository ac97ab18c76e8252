// Prompts: the answer typed with the editor on row 1.
#include "editor_fixture.h"

#include <cstring>

#include "editor/prompt.h"
#include "screen/status.h"
#include "base/errors.h"

namespace {

// Runs prompts on scripted keys and checks the result code, the answer buffer and the screen.
// ask() copies the default into buffer, queues the keys and calls prompt_line(), which edits that
// same buffer, so it holds the answer afterwards or the old default after ESC. Two tests install a
// front end of their own with pc_set_front_end() to look at the screen or to raise an error in the
// middle of a prompt. Both pass ordinary reads on to fe and must put fe back before the next
// prompt.
class EditorPrompt : public EditorFixture {
protected:
    char buffer[256];
    int ask(const char* def, const std::string& script) {
        std::strcpy(buffer, def);
        keys(script);
        return prompt_line("Вопрос", "Question?", buffer);
    }
};

TEST_F(EditorPrompt, AnswersFromTheDefault) {
    struct Case {
        const char* what;
        const char* def;
        const char* keys;
        int result;
        const char* answer;
    };
    // The cursor starts at the end of the default: BACKSPACE takes the C of "TEXT.DOC" and X then
    // gives "TEXT.DOX".
    const Case cases[] = {
        {"a letter first replaces the default", "TEXT.DOC", "x{ENTER}", 1, "x"},
        {"an editing key first keeps it", "TEXT.DOC", "{BACKSPACE}X{ENTER}", 1, "TEXT.DOX"},
        {"RIGHT first keeps it", "abc", "{HOME}{RIGHT}-{ENTER}", 1, "a-bc"},
        {"ESC leaves the buffer as it was", "keep", "zzz{ESC}", 0, "keep"},
        {"an empty answer", "abc", "{BACKSPACE}{BACKSPACE}{BACKSPACE}{ENTER}", 1, ""},
        {"other keys that end the loop are ignored", "ab", "{F10}{ALT-3}c{ENTER}", 1, "abc"},
        {"UP and DOWN do nothing but keep the answer", "ab", "{DOWN}{UP}c{ENTER}", 1, "abc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ask(c.def, c.keys), c.result) << c.what;
        EXPECT_STREQ(buffer, c.answer) << c.what;
    }
}

TEST_F(EditorPrompt, QuestionOnRowZeroAnswerOnRowOne) {
    std::strcpy(buffer, "abc");
    keys("d");
    struct Peek : FrontEnd {
        EditorFrontEnd* inner;
        std::string row0, row1;
        void present() override {}
        bool key_ready() override { return inner->key_ready(); }
        Keystroke next_key() override {
            // The screen is read when the key after d is asked for, since d has been handled and
            // drawn by then. The test on row0 makes this happen once, and the prompt is ended with
            // an ENTER made here, as the script has none.
            if (inner->keys.empty() && row0.empty()) {
                row0 = EditorFixture::screen_row(0);
                row1 = EditorFixture::screen_row(1);
                return Keystroke{28, 13, 0};
            }
            return inner->next_key();
        }
        void idle(int ms) override { inner->idle(ms); }
        bool real_time() const override { return false; }
    } peek;
    peek.inner = &fe;
    pc_set_front_end(&peek);
    EXPECT_EQ(prompt_line("Вопрос", "Question?", buffer), 1);
    pc_set_front_end(&fe);
    EXPECT_EQ(peek.row0.substr(0, 9), "Question?");
    // The blank after d shows that the b of the replaced default is gone from the row too.
    EXPECT_EQ(peek.row1.substr(0, 2), "d ");
    EXPECT_STREQ(buffer, "d");
}

// An error that passes through a prompt (raised again while the edit
// loop's message waits for its key, as an exhausted heap does when that key
// starts a macro) reaches the outer frame with the prompt window closed:
// the drawing context it pushed is popped and the caller's window is back,
// so prompts after it still work and the save stack never fills up.
TEST_F(EditorPrompt, AnErrorPassingThroughThePromptClosesItsWindow) {
    struct Raise : FrontEnd {
        EditorFrontEnd* inner;
        int n = 0;
        void present() override {}
        bool key_ready() override { return inner->key_ready(); }
        Keystroke next_key() override {
            ++n;
            if (n == 2 || n == 3) raise_error(ERR_NO_MEMORY);
            return inner->next_key();
        }
        void idle(int ms) override { inner->idle(ms); }
        bool real_time() const override { return false; }
    };
    WindowState before;
    save_window_state(&before);
    uint8_t depth = status_rows.save_stack_depth;
    for (int round = 0; round < SAVE_STACK_LEVELS + 1; ++round) {
        SCOPED_TRACE(round);
        std::strcpy(buffer, "keep");
        keys("ab{ENTER}");
        Raise r;
        r.inner = &fe;
        pc_set_front_end(&r);
        int code = 0;
        try {
            ErrorFrame frame;
            prompt_line("Вопрос", "Question?", buffer);
        } catch (const ErrorRaised& e) {
            code = e.code;
        }
        pc_set_front_end(&fe);
        fe.keys.clear();
        EXPECT_EQ(code, ERR_NO_MEMORY);
        EXPECT_EQ(status_rows.save_stack_depth, depth);
        EXPECT_EQ(error_frames_in_use(), 0);
        EXPECT_STREQ(buffer, "keep");
        WindowState after;
        save_window_state(&after);
        EXPECT_EQ(after.origin_row, before.origin_row);
        EXPECT_EQ(after.height, before.height);
        EXPECT_EQ(after.inner_top, before.inner_top);
        EXPECT_EQ(after.outer_bottom, before.outer_bottom);
    }
    EXPECT_EQ(ask("x", "y{ENTER}"), 1);
    EXPECT_STREQ(buffer, "y");
}

TEST_F(EditorPrompt, TabRulerKeepsItsPositions) {
    std::strcpy(settings.tab_ruler, "     !   !");
    keys("{END}  !{ENTER}");
    EXPECT_EQ(prompt_line("", "Tabs", settings.tab_ruler), 1);
    EXPECT_STREQ(settings.tab_ruler, "     !   !  !");
}

// The cursor starts after the visible length of the default answer, its
// indent not counted: on a ruler whose first stop is at 5 it stands at 5.
TEST_F(EditorPrompt, CursorStartsAfterTheVisibleLength) {
    std::strcpy(settings.tab_ruler, "     !   !");
    keys("{BACKSPACE}{ENTER}");
    EXPECT_EQ(prompt_line("", "Tabs", settings.tab_ruler), 1);
    EXPECT_STREQ(settings.tab_ruler, "    !   !");
}

TEST_F(EditorPrompt, EditInPromptWindowClearsTheModeFlags) {
    TextBuffer p;
    text_init(&p);
    line_insert_stored(&p, 0, "word");
    keys("{END} more words to pass any margin at all{ENTER}");
    EXPECT_EQ(edit_in_prompt_window("Q", &p, 0, 1, 0, 1, 80), 1);
    EXPECT_EQ(p.flags & (TEXT_DOC_MODE | TEXT_JUSTIFY | TEXT_HYPHENATE), 0);
    // A wrap at a margin would have made a second line of the long answer.
    EXPECT_EQ(p.line_count, 1);
    text_clear(&p);
}

}  // namespace
