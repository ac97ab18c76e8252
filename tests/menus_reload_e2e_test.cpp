// The window's encoding and line ends on its frame, and the Text menu's
// Reload, which reads the window's file again in another encoding, in
// headless runs of the real program.
#include <gtest/gtest.h>

#include <iconv.h>

#include <string>
#include <vector>

#include "e2e_util.h"
#include "editor/window_frames.h"

namespace {

// UTF-8 text in another encoding (glibc's converter).
std::string encoded(const std::string& utf8, const char* code) {
    iconv_t cd = iconv_open(code, "UTF-8");
    if (cd == (iconv_t)-1) return "";
    std::string out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t in_left = utf8.size();
    char* o = out.data();
    size_t out_left = out.size();
    size_t rc = iconv(cd, &in, &in_left, &o, &out_left);
    iconv_close(cd);
    if (rc == (size_t)-1) return "";
    out.resize(out.size() - out_left);
    return out;
}

const std::string kProse = "Привет, мир! Это проверка кодировки текста.\nВторая строка русского текста для статистики.\n";

std::string with_crlf(const std::string& lf) {
    std::string s;
    for (char c : lf) {
        if (c == '\n') s += '\r';
        s += c;
    }
    return s;
}

E2eRun run(const std::string& keys, const std::string& bytes, const std::vector<std::string>& options = {}) {
    E2eOptions o;
    o.keys = keys;
    o.files = {{"A.TXT", bytes}};
    o.args = options;
    o.args.push_back("A.TXT");
    return e2e_run(o);
}

// The Text menu's Reload item, then the encoding bar on its first item (866).
const std::string kReload = "{F10}т{END}{LEFT}{ENTER}{HOME}";
// The items of the encoding bar after its first.
std::string item(int n) {
    std::string k;
    for (int i = 0; i < n; ++i) k += "{RIGHT}";
    return k + "{ENTER}";
}
enum { ITEM_866, ITEM_UTF8, ITEM_1251, ITEM_KOI8, ITEM_AUTO };

TEST(ReloadE2e, TheFrameShowsTheEncodingAndLineEnds) {
    const struct { std::string bytes, label; } cases[] = {
        {with_crlf(encoded(kProse, "CP866")), "══866 CRLF"},
        {kProse, "══UTF-8 LF"},
        {with_crlf(encoded(kProse, "CP1251")), "══1251 CRLF"},
        {encoded(kProse, "KOI8-R"), "══KOI8 LF"},
    };
    for (const auto& c : cases) {
        E2eRun r = run("", c.bytes);
        ASSERT_TRUE(r.screen.valid) << c.label;
        EXPECT_NE(r.screen.row(24).find("A.TXT" + c.label), std::string::npos) << r.screen.text();
        EXPECT_NE(r.screen.row(3).find("Привет, мир!"), std::string::npos) << c.label;
        // the status line is as it was: the note whole after the name
        EXPECT_NE(r.screen.row(2).find("A.TXT  (2 1,1 ШР0)"), std::string::npos) << r.screen.row(2);
    }
}

TEST(ReloadE2e, TheFormStaysWithItsWindow) {
    E2eOptions o;
    o.files = {{"A.TXT", kProse}, {"B.TXT", with_crlf(encoded(kProse, "CP1251"))}};
    o.args = {"A.TXT", "B.TXT"};
    o.keys = "{ALT-2}";
    E2eRun two = e2e_run(o);
    EXPECT_NE(two.screen.text().find("B.TXT══1251 CRLF"), std::string::npos) << two.screen.text();
    o.keys = "{ALT-2}{ALT-1}";
    E2eRun one = e2e_run(o);
    EXPECT_NE(one.screen.row(24).find("A.TXT══UTF-8 LF"), std::string::npos) << one.screen.text();
}

TEST(ReloadE2e, ALongNameGivesWayToTheForm) {
    std::string name(100, 'n');
    std::string title = window_frame_title(0, name.c_str(), "UTF-8 LF", 78);
    EXPECT_EQ(title.size(), 76u) << "the frame holds the title";
    EXPECT_EQ(title.substr(title.size() - 12), "nn\xCD\xCDUTF-8 LF");
    EXPECT_EQ(title.substr(0, 5), "1\xCD\xCDnn");
    EXPECT_EQ(window_frame_title(2, "A.TXT", "866 CRLF", 78), "3\xCD\xCD" "A.TXT\xCD\xCD" "866 CRLF");
    // narrow frames: the encoding alone, then the title without a form
    EXPECT_EQ(window_frame_title(0, "", "UTF-8 LF", 12), "1\xCD\xCD\xCD\xCD" "UTF-8");
    EXPECT_EQ(window_frame_title(0, "", "UTF-8 LF", 9), "1\xCD\xCD");
}

// A KOI8-R file read as CP866 (the option) is read again as KOI8-R; a save
// after an edit writes KOI8-R with its own line ends.
TEST(ReloadE2e, ReloadInAnotherEncodingThenSave) {
    const std::string koi8 = encoded(kProse, "KOI8-R");
    const struct { std::string keys; int expect; } cases[] = {
        {kReload + item(ITEM_KOI8), ITEM_KOI8},
        {kReload + item(ITEM_AUTO), ITEM_AUTO},   // the guess, not the option
    };
    for (const auto& c : cases) {
        E2eRun shown = run(c.keys, koi8, {"--encoding=cp866"});
        EXPECT_NE(shown.screen.row(3).find("Привет, мир!"), std::string::npos) << shown.screen.text();
        EXPECT_NE(shown.screen.row(24).find("A.TXT══KOI8 LF"), std::string::npos) << shown.screen.row(24);
        EXPECT_EQ(shown.screen.row(0).find("не был сохранен"), std::string::npos) << "an unchanged text is not asked about";
        E2eRun saved = run(c.keys + "{HOME}ж{F10}тс", koi8, {"--encoding=cp866"});
        EXPECT_EQ(saved.file("A.TXT"), encoded("ж" + kProse, "KOI8-R"));
    }
    // the bar offers the encodings, the window's own first
    E2eRun bar = run("{F10}т{END}{LEFT}{ENTER}", koi8, {"--encoding=cp866"});
    EXPECT_EQ(bar.screen.cells(1, 0, 27), "866 UTF-8 1251 KOI8-R Авто ");
    EXPECT_EQ(bar.screen.row(0).find("Кодировка CP866"), 0u) << bar.screen.row(0);
}

// A changed text is reloaded only when the user says so; undo brings it back
// with its encoding, and a save then writes that encoding.
TEST(ReloadE2e, ChangedTextAsksAndUndoBringsItBack) {
    const std::string cp1251 = with_crlf(encoded(kProse, "CP1251"));
    E2eRun asked = run("ж" + kReload + item(ITEM_866), cp1251);
    EXPECT_EQ(asked.screen.row(0).find("Текст не был сохранен. ВВОД-считать файл заново, ESC-не считывать"), 0u)
        << asked.screen.row(0);
    E2eRun kept = run("ж" + kReload + item(ITEM_866) + "{ESC}", cp1251);
    EXPECT_NE(kept.screen.row(3).find("жПривет"), std::string::npos) << kept.screen.text();
    EXPECT_NE(kept.screen.row(24).find("══1251 CRLF"), std::string::npos);
    E2eRun reread = run("ж" + kReload + item(ITEM_866) + "{ENTER}", cp1251);
    EXPECT_EQ(reread.screen.row(3).find("жПривет"), std::string::npos) << reread.screen.text();
    EXPECT_NE(reread.screen.row(24).find("══866 CRLF"), std::string::npos) << reread.screen.row(24);
    E2eRun undone = run("ж" + kReload + item(ITEM_866) + "{ENTER}{CTRL-Z}", cp1251);
    EXPECT_NE(undone.screen.row(3).find("жПривет"), std::string::npos) << undone.screen.text();
    EXPECT_NE(undone.screen.row(24).find("══1251 CRLF"), std::string::npos) << undone.screen.row(24);
    E2eRun saved = run("ж" + kReload + item(ITEM_866) + "{ENTER}{CTRL-Z}{F10}тс", cp1251);
    EXPECT_EQ(saved.file("A.TXT"), with_crlf(encoded("ж" + kProse, "CP1251")));
    // redo reads it as CP866 again
    E2eRun redone = run("ж" + kReload + item(ITEM_866) + "{ENTER}{CTRL-Z}{CTRL-Y}", cp1251);
    EXPECT_NE(redone.screen.row(24).find("══866 CRLF"), std::string::npos) << redone.screen.row(24);
}

TEST(ReloadE2e, AWindowWithoutFileHasNothingToReload) {
    E2eOptions o;
    o.keys = "{F10}т{END}{LEFT}{ENTER}";
    E2eRun r = e2e_run(o);
    EXPECT_EQ(r.screen.row(0).find("У текста в окне нет файла"), 0u) << r.screen.row(0);
    // English labels
    o.keys = "{F10}тка{F9}{F10}t{END}{LEFT}";
    E2eRun en = e2e_run(o);
    EXPECT_EQ(en.screen.row(1).find("Save Load Erase WriteTo Configuration Macro Reload as Print "), 0u)
        << en.screen.row(1);
}

}  // namespace
