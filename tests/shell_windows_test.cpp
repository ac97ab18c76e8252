// The file-name prompt of the window table: the name is typed in Latin
// letters, stored without leading blanks, and the keyboard layout comes back
// as it was on every way out.
#include "editor_fixture.h"

#include "base/errors.h"
#include "editor/window_frames.h"

namespace {

// Keys as typed by someone who waits; when they run out, every read raises
// error 7: the edit loop of the prompt catches the first, and the one raised
// while its message waits for a key passes the prompt on its way out.
struct FailingFrontEnd : EditorFrontEnd {
    Keystroke next_key() override {
        if (keys.empty()) raise_error(ERR_NO_MEMORY);
        return EditorFrontEnd::next_key();
    }
};

class ShellFileNamePrompt : public EditorFixture {
protected:
    FailingFrontEnd failing;
    void SetUp() override {
        EditorFixture::SetUp();
        window_slots_defaults();
        window_table.current = 0;
        pc_set_front_end(&failing);
    }
    void TearDown() override {
        window_slots_defaults();
        EditorFixture::TearDown();
    }
    void type(const std::string& script) {
        script_keys(failing.keys, script);
    }
};

TEST_F(ShellFileNamePrompt, TheNameIsTypedInLatinAndTheLayoutComesBack) {
    struct Case { const char* keys; int result; const char* name; };
    const Case cases[] = {
        {"new.txt{ENTER}", 1, "new.txt"},                 // a letter first replaces the default
        {"{HOME}   {ENTER}", 1, "OLD.TXT"},               // leading blanks go
        {"{BACKSPACE}X{ENTER}", 1, "OLD.TXX"},
        {"zzz{ESC}", 0, "keep"},                          // cancelled: the name stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::strcpy(window_table.slots[0].file_name, c.result ? "" : "keep");
        settings.latin_layout = 0;   // Cyrillic letters before and after
        type(c.keys);
        EXPECT_EQ(prompt_file_name("Имя", "Name", "OLD.TXT"), c.result);
        EXPECT_STREQ(window_table.slots[0].file_name, c.name);
        EXPECT_EQ(settings.latin_layout, 0);
    }
}

TEST_F(ShellFileNamePrompt, AnOfferedPathLongerThanThePromptStaysWhole) {
    std::string deep;
    while (deep.size() < 300) deep += "/directory";
    deep += "/letter.txt";
    type("{ENTER}");
    EXPECT_EQ(prompt_file_name("Имя", "Name", deep.c_str()), 1);
    EXPECT_EQ(std::string(window_table.slots[0].file_name), deep);
    // Changed in the prompt, the name is what the prompt shows.
    type("{END}{BACKSPACE}{ENTER}");
    EXPECT_EQ(prompt_file_name("Имя", "Name", deep.c_str()), 1);
    EXPECT_EQ(std::string(window_table.slots[0].file_name), deep.substr(0, 249));
}

TEST_F(ShellFileNamePrompt, AnErrorThroughThePromptPutsTheLayoutBack) {
    std::strcpy(window_table.slots[0].file_name, "keep");
    settings.latin_layout = 0;
    type("ab");   // then the keyboard fails
    int code = 0;
    try {
        ErrorFrame frame;
        prompt_file_name("Имя", "Name", "OLD.TXT");
    } catch (const ErrorRaised& e) {
        code = e.code;
    }
    EXPECT_EQ(code, ERR_NO_MEMORY);
    EXPECT_EQ(error_depth(), -1);
    EXPECT_EQ(settings.latin_layout, 0);
    EXPECT_STREQ(window_table.slots[0].file_name, "keep");
}

}  // namespace
