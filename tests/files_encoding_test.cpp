// Texts in the encodings of the host: the guess, the round trips of real
// Russian files in four encodings with both line ends, characters CP866
// lacks kept in the line, the marks in UTF-8, the question before a save
// replaces characters, and what bad input loads as.
#include <gtest/gtest.h>

#include <dirent.h>
#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "base/settings.h"
#include "keyboard/keyboard.h"
#include "platform/pc.h"
#include "shell/program_reset.h"
#include "text/encoding.h"
#include "text/text_file.h"
#include "text/text_store.h"
#include "text/wide_chars.h"

namespace {

// iconv of a whole string; "" when it cannot be converted.
std::string convert(const std::string& in, const char* from, const char* to, bool* ok = nullptr) {
    // iconv_open takes the target encoding first, so the two names go in the reverse of this
    // function's parameters.
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1) { if (ok) *ok = false; return ""; }
    // Four bytes for each input byte, plus 16 so that an empty input still has a buffer. Three
    // bytes in give 28 bytes of room; if iconv writes 6 of them, ol ends at 22 and the resize
    // below cuts the string to 6. Output that did not fit would count as a failed conversion.
    std::string out(in.size() * 4 + 16, '\0');
    char* ip = const_cast<char*>(in.data());
    char* op = out.data();
    size_t il = in.size(), ol = out.size();
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    // Closed before the result is looked at, so the failure return below does not leak the
    // descriptor.
    iconv_close(cd);
    if (ok) *ok = r != (size_t)-1;
    // An empty input gives "" as well, so a caller that has to tell the two apart passes `ok`.
    if (r == (size_t)-1) return "";
    out.resize(out.size() - ol);
    return out;
}

// UTF-16 can hold any character valid UTF-8 can, so the conversion fails on the input's account, a
// sequence cut off at the end included. The converted text is thrown away; convert sets `ok` on
// each of its paths once it is given the pointer.
bool valid_utf8(const std::string& s) {
    bool ok;
    convert(s, "UTF-8", "UTF-16LE", &ok);
    return ok;
}

// Puts a CR before each LF without looking at what is there: "a\n" becomes "a\r\n", but "a\r\n"
// would become "a\r\r\n". Pass it text with bare LF ends.
std::string crlf(const std::string& lf) {
    std::string out;
    for (char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

const char kProse[] =
    "Мороз и солнце; день чудесный! Ещё ты дремлешь, друг прелестный.\n"
    "Пора, красавица, проснись: открой сомкнуты негой взоры навстречу\n"
    "северной Авроры, звездою севера явись! Вечор, ты помнишь, вьюга злилась,\n"
    "на мутном небе мгла носилась; луна, как бледное пятно, сквозь тучи мрачные желтела.\n";

// Answers every question with `answer`.
struct Answer {
    // One flag for the whole process, which SetUp does not reset: a test whose save may ask sets
    // it first.
    static bool& yes() { static bool y = false; return y; }
    // Scan code and character of ENTER for yes, of ESC for no.
    static Keystroke read() { return yes() ? Keystroke{28, 13, 0} : Keystroke{1, 27, 0}; }
    // True on each third call, so a loop that waits for a key and a loop that reads until there is
    // none both come to an end. The count runs on from test to test.
    static bool available() { static int n = 0; return ++n % 3 == 0; }
    static uint8_t shift_flags() { return 0; }
    // The table is static because keyboard_set_source is handed a bare pointer, which has to stay
    // good after this returns.
    static const KeySource* source() {
        static const KeySource s = {read, available, shift_flags};
        return &s;
    }
};

class Encoding : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first: the lines below then put their own values into the global state, which a
        // later reset could undo.
        program_reset();
        // In memory where there is a tmpfs: every save waits for its data
        // to reach the disk.
        std::string tmpl = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        tmpl += "/skr_encoding_XXXXXX";
        // mkdtemp writes the unique name over the X's in tmpl itself, so tmpl is the real path
        // from here on and can be copied to dir.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        text_init(&text);
        std::memset(settings.tab_ruler, 0, sizeof settings.tab_ruler);
        run_state.startup_done = 0;
        keyboard_set_source(Answer::source());
        // -1 forces no encoding, so text_load guesses from the bytes; "auto" parses to the same
        // value.
        encoding_state.forced = -1;
    }
    void TearDown() override {
        keyboard_set_source(nullptr);
        text_clear(&text);
        encoding_state.forced = -1;
        std::error_code ec;
        // The overload with an error code does not throw, so a directory that cannot be removed
        // does not fail the test.
        std::filesystem::remove_all(dir, ec);
    }
    std::string at(const std::string& name) const { return dir + "/" + name; }
    // Load `bytes`, save with no change, the bytes on disk.
    std::string round_trip(const std::string& bytes) {
        // The save goes over the file just loaded. A load or save that fails returns a marker text
        // instead of bytes, so the comparison in the caller fails and shows which step it was.
        spit(at("t.txt"), bytes);
        if (text_load(&text, at("t.txt").c_str()) != 1) return "<no load>";
        if (text_save(&text, at("t.txt").c_str()) != 1) return "<no save>";
        return slurp(at("t.txt"));
    }
    // The lines as the buffer stores them, marks included. The indent is kept apart from the
    // line's text, so it is put back as blanks: indent 2 and "x" give "  x". The walk moves the
    // current line, hence the number saved before it and the text_goto after it.
    std::vector<std::string> stored() {
        std::vector<std::string> out;
        int32_t keep = text_line_no(&text);
        text_move_top(&text);
        while (text_has_line(&text)) {
            out.push_back(std::string(line_indent(&text), ' ') + text.cur_line->text);
            text_next(&text);
        }
        text_goto(&text, keep);
        return out;
    }
    std::string dir;
    TextBuffer text{};
};

TEST_F(Encoding, TheGuess) {
    std::string utf8 = kProse;
    struct Case { const char* name; std::string bytes; TextEncoding expected; };
    // The stray byte stands between two copies of the prose: one bad sequence must not turn the
    // guess away from UTF-8. In the font case the literal is split after \xFF because the digit 1
    // would otherwise be read as part of the hex escape. The ASCII case depends on the locale of
    // the test run, which nothing here sets.
    const std::vector<Case> cases = {
        {"UTF-8", utf8, TextEncoding::utf8},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + utf8, TextEncoding::utf8},
        {"UTF-8 with a stray byte", utf8 + "\xE9\n" + utf8, TextEncoding::utf8},
        {"CP866", convert(utf8, "UTF-8", "CP866"), TextEncoding::cp866},
        {"CP1251", convert(utf8, "UTF-8", "CP1251"), TextEncoding::cp1251},
        {"KOI8-R", convert(utf8, "UTF-8", "KOI8-R"), TextEncoding::koi8r},
        {"CP1251, CR LF", crlf(convert(utf8, "UTF-8", "CP1251")), TextEncoding::cp1251},
        {"this program's own file with fonts", "\xFF" "1\x8F\xE0\xA8\xA2\xA5\xE2\xFF" "0 x\r\n", TextEncoding::cp866},
        {"too few letters to tell", "abc \xE0\xE1\n", TextEncoding::cp866},
        {"pure ASCII outside a UTF-8 locale", "plain text\r\n", TextEncoding::cp866},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encoding_detect((const unsigned char*)c.bytes.data(), c.bytes.size()), c.expected);
    }
}

TEST_F(Encoding, NamesOfTheOption) {
    struct Case { const char* name; bool ok; int value; };
    const Case cases[] = {
        {"utf-8", true, (int)TextEncoding::utf8}, {"UTF8", true, (int)TextEncoding::utf8},
        {"cp866", true, (int)TextEncoding::cp866}, {"cp1251", true, (int)TextEncoding::cp1251},
        {"windows-1251", true, (int)TextEncoding::cp1251}, {"koi8-r", true, (int)TextEncoding::koi8r},
        {"auto", true, -1}, {"latin1", false, 0}, {"", false, 0},
    };
    for (const Case& c : cases) {
        int v = 0;
        EXPECT_EQ(encoding_parse(c.name, v), c.ok) << c.name;
        // For a refused name the value in the table is a filler and is not compared.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.name;
        }
    }
}

// An unedited save gives the bytes that were read, whatever they hold.
TEST_F(Encoding, UneditedSaveGivesTheSameBytes) {
    std::string prose = kProse;
    // CP1251 has all of these characters, which the CP1251 case below relies on: convert gives ""
    // as soon as one is lacking.
    std::string wide = "«Ёлки» — это… “ёлки” ’ € §\n";
    std::string cyr300;
    // 600 bytes in UTF-8, well over the 256-byte line arrays the other tests use.
    for (int i = 0; i < 300; ++i) cyr300 += "ж";
    struct Case { const char* name; std::string bytes; };
    // No encoding is forced here, so each case goes through the guess as well. The mixed case has
    // CR LF, LF and a lone CR in one file: a single line end noted for the whole text would not
    // bring it back.
    const std::vector<Case> cases = {
        {"UTF-8, LF", prose},
        {"UTF-8, CR LF", crlf(prose)},
        {"UTF-8 with « » — … € and a mark", wide + prose},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + prose},
        {"UTF-8 with a stray byte", prose + "\xE9tude\n" + prose},
        {"UTF-8, trailing blanks and tabs", "ab  \n\tx\ty\n" + prose},
        {"UTF-8, 300 Cyrillic letters in one line", cyr300 + "\n" + prose},
        {"UTF-8, no line end at the end", prose + "конец"},
        {"UTF-8, mixed line ends", "раз\r\nдва\nтри\rчетыре\n" + prose},
        {"CP1251, LF", convert(prose, "UTF-8", "CP1251")},
        {"CP1251, CR LF, « » —", crlf(convert(wide + prose, "UTF-8", "CP1251"))},
        {"KOI8-R, LF", convert(prose, "UTF-8", "KOI8-R")},
        {"KOI8-R, CR LF", crlf(convert(prose, "UTF-8", "KOI8-R"))},
        {"CP866, LF", convert(prose, "UTF-8", "CP866")},
        {"CP866, CR LF", crlf(convert(prose, "UTF-8", "CP866"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip(c.bytes), c.bytes);
    }
}

// Every Russian manual page source, in UTF-8, CP1251, KOI8-R and CP866 with
// LF and with CR LF: load, save, the same bytes.  Pages that hold
// characters an 8-bit code page lacks are compared in UTF-8 only.
TEST_F(Encoding, ManualPagesComeBackByteForByte) {
    const char* root = "/usr/share/man/ru";
    if (!std::filesystem::exists(root)) GTEST_SKIP() << "manpages-ru is not installed";
    std::vector<std::string> pages;
    for (auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().extension() == ".gz") pages.push_back(e.path().string());
    // Directory order is unspecified. Sorted, the first mismatch, where the test stops, is the
    // same page on each run.
    std::sort(pages.begin(), pages.end());
    ASSERT_FALSE(pages.empty());
    int compared = 0;
    for (const std::string& page : pages) {
        std::string cmd = "gzip -dc '" + page + "'";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string src;
        char buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) src.append(buf, n);
        pclose(p);
        for (const char* enc : {"UTF-8", "CP1251", "KOI8-R", "CP866"}) {
            bool ok = true;
            // Without //TRANSLIT the conversion fails on a character the code page lacks, and `ok`
            // then skips this encoding for the page. The UTF-8 source is used as it is.
            std::string bytes = std::strcmp(enc, "UTF-8") ? convert(src, "UTF-8", enc, &ok) : src;
            if (!ok) continue;
            for (bool dos : {false, true}) {
                std::string in = dos ? crlf(bytes) : bytes;
                // A guess is made from the letters: the page is read in the
                // encoding it was written in.
                int forced = -1;
                encoding_parse(enc, forced);
                encoding_state.forced = forced;
                std::string out = round_trip(in);
                // Back to guessing before the assertion, which leaves the test on a mismatch.
                encoding_state.forced = -1;
                // Up to eight for a page: four encodings, each with two line ends.
                ++compared;
                // Compared as a bool so that a failure prints the page and the encoding, not two
                // whole pages.
                ASSERT_TRUE(out == in) << page << " in " << enc << (dos ? " CR LF" : " LF");
            }
        }
    }
    std::printf("[          ] %d files compared\n", compared);
}

// The guess on the same pages: a page converted to an 8-bit code page is
// read as that code page.
TEST_F(Encoding, ManualPagesAreGuessedRight) {
    const char* root = "/usr/share/man/ru/man1";
    if (!std::filesystem::exists(root)) GTEST_SKIP() << "manpages-ru is not installed";
    int wrong = 0, tried = 0;
    for (auto& e : std::filesystem::directory_iterator(root)) {
        // After 40 pages the rest are passed over unread. The order is the directory's own, so
        // which 40 are tried can differ between machines.
        if (!e.is_regular_file() || tried >= 40) continue;
        std::string cmd = "gzip -dc '" + e.path().string() + "'";
        FILE* p = popen(cmd.c_str(), "r");
        std::string src;
        char buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) src.append(buf, n);
        pclose(p);
        ++tried;
        // With //TRANSLIT iconv puts look-alikes for characters the code page lacks, so pages the
        // byte-for-byte test has to leave out can be tried here too.
        struct { const char* name; TextEncoding e; } encs[] = {
            {"UTF-8", TextEncoding::utf8}, {"CP1251//TRANSLIT", TextEncoding::cp1251},
            {"KOI8-R//TRANSLIT", TextEncoding::koi8r}, {"CP866//TRANSLIT", TextEncoding::cp866}};
        for (auto& x : encs) {
            std::string b = x.e == TextEncoding::utf8 ? src : convert(src, "UTF-8", x.name);
            // An empty page or a failed conversion leaves no letters to guess from.
            if (b.empty()) continue;
            if (encoding_detect((const unsigned char*)b.data(), b.size()) != x.e) {
                ++wrong;
                // Does not stop the test, so one run lists all the wrong guesses.
                ADD_FAILURE() << e.path() << " as " << x.name;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(Encoding, EditingOneLineChangesOnlyThatLine) {
    std::string file = "«Первая» строка — с тире\nвторая строка\n“третья” … строка\tс табуляцией  \n";
    spit(at("t.txt"), file);
    ASSERT_EQ(text_load(&text, at("t.txt").c_str()), 1);
    // Lines count from 0: this is the second one.
    text_goto(&text, 1);
    char chars[256];
    uint8_t attrs[256];
    line_get(&text, chars, attrs);
    std::strcat(chars, "!");
    // The added character needs an attribute of its own. "вторая строка" has 13 characters, so the
    // "!" is at index 13 and the new length is 14; 0 means no font and no wide slot.
    attrs[std::strlen(chars) - 1] = 0;
    line_replace(&text, line_indent(&text), chars, attrs);
    ASSERT_EQ(text_save(&text, at("t.txt").c_str()), 1);
    std::string out = slurp(at("t.txt"));
    // The unedited lines keep even what a rewrite could lose: the tab and the two trailing blanks.
    EXPECT_EQ(out, "«Первая» строка — с тире\nвторая строка!\n“третья” … строка\tс табуляцией  \n");
    EXPECT_TRUE(valid_utf8(out));
}

TEST_F(Encoding, CharactersCp866LacksAreOneCharacterEach) {
    spit(at("t.txt"), "«а» — б…\n");
    ASSERT_EQ(text_load(&text, at("t.txt").c_str()), 1);
    // Eight characters from 16 bytes of UTF-8; the dash and the ellipsis take three bytes each but
    // one place each.
    EXPECT_EQ(line_visible_length(&text), 8);
    char chars[256];
    uint8_t attrs[256];
    line_get(&text, chars, attrs);
    ASSERT_EQ(std::strlen(chars), 8u);
    // The class bytes the formatter and the search see.
    EXPECT_EQ(chars[0], '"');
    EXPECT_EQ((uint8_t)chars[1], 0xA0);   // а
    EXPECT_EQ(chars[4], '-');
    EXPECT_EQ(chars[7], '.');
    // A slot other than 0 marks a character CP866 lacks; an ordinary letter, as at index 1, has 0.
    EXPECT_NE(attr_wide_slot(attrs[0]), 0);
    EXPECT_NE(attr_wide_slot(attrs[2]), attr_wide_slot(attrs[0]));   // « and » are told apart
    EXPECT_EQ(attr_wide_slot(attrs[1]), 0);
    // Byte and slot are needed together: « and » share the byte '"', and the slot tells which one
    // it is. Code that copies chars without attrs loses the difference.
    EXPECT_EQ(wide_code_point((uint8_t)chars[0], attr_wide_slot(attrs[0])), 0xABu);
    // Font changes leave them what they are; encode and decode keep them.
    for (int i = 0; chars[i]; ++i) attrs[i] = (uint8_t)(attrs[i] | ATTR_BOLD);
    char stored[ENCODE_BUFFER_SIZE];
    line_encode(chars, attrs, stored);
    char chars2[256];
    uint8_t attrs2[256];
    line_decode(stored, chars2, attrs2);
    EXPECT_STREQ(chars2, chars);
    // Eight attributes, one for each character of the line.
    EXPECT_EQ(0, std::memcmp(attrs, attrs2, 8));
    // A copy of the text (the pocket, macros) keeps them too.
    line_replace_stored(&text, 0, stored);
    TextBuffer* copy = text_clone(&text);
    // The copy is put on its first line before its cur_line is read.
    text_move_top(copy);
    EXPECT_STREQ(copy->cur_line->text, stored);
    text_free(copy);
    ASSERT_EQ(text_save(&text, at("t.txt").c_str()), 1);
    EXPECT_EQ(slurp(at("t.txt")), "\xEE\x80\xB2«а» — б…\n");   // bold: font mark 2 in front
}

TEST_F(Encoding, MarksSurviveAUtf8SaveAndLoad) {
    text_form_set(&text, FileForm{TextEncoding::utf8, LineEnd::lf, false});
    text_clear(&text);
    // The indent of 2 is passed apart from the text and comes out as two blanks in the file.
    line_insert_stored(&text, 2, "\xFF" "1\xAA\xE3\xE0\xE1\xA8\xA2\xFF" "0 \xFF_under\xFF. plain");
    ASSERT_EQ(text_save(&text, at("m.txt").c_str()), 1);
    std::string out = slurp(at("m.txt"));
    EXPECT_TRUE(valid_utf8(out));
    // A mark is stored as \xFF and a character, and written as the code point 0xE000 plus that
    // character: '1' is 0x31, giving U+E031, in UTF-8 EE 80 B1. In the same way '_' gives U+E05F,
    // EE 81 9F.
    EXPECT_EQ(out, "  \xEE\x80\xB1курсив\xEE\x80\xB0 \xEE\x81\x9Funder\xEE\x80\xAE plain\n");
    // Taken before the load, which replaces the buffer's lines with those read from the file.
    std::vector<std::string> before = stored();
    ASSERT_EQ(text_load(&text, at("m.txt").c_str()), 1);
    EXPECT_EQ(stored(), before);
    // A text without marks is plain UTF-8.
    text_clear(&text);
    line_insert_stored(&text, 0, "\x8F\xE0\xA8\xA2\xA5\xE2");
    ASSERT_EQ(text_save(&text, at("m.txt").c_str()), 1);
    EXPECT_EQ(slurp(at("m.txt")), "Привет\n");
}

TEST_F(Encoding, ASaveThatWouldReplaceCharactersAsksFirst) {
    spit(at("t.txt"), "«ёлки» — да\n");
    ASSERT_EQ(text_load(&text, at("t.txt").c_str()), 1);
    FileForm f = text_form(&text);
    f.encoding = TextEncoding::cp866;
    f.line_end = LineEnd::crlf;
    // The text was read as UTF-8; changing its form changes what the next save writes, and CP866
    // lacks the quotes and the dash.
    text_form_set(&text, f);
    Answer::yes() = false;
    // Refused with ESC, the save returns 0 and must not leave even an empty file. The name is a
    // new one so that the check below can tell.
    EXPECT_EQ(text_save(&text, at("out.txt").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(at("out.txt")));
    Answer::yes() = true;
    ASSERT_EQ(text_save(&text, at("out.txt").c_str()), 1);
    // Once agreed to, the quotes become '"' and the dash '-', while the letters keep their CP866
    // bytes.
    EXPECT_EQ(slurp(at("out.txt")), "\"\xF1\xAB\xAA\xA8\" - \xA4\xA0\r\n");
    // CP1251 holds « » and —: nothing to ask.
    f.encoding = TextEncoding::cp1251;
    text_form_set(&text, f);
    // Set to no on purpose: if a question did come, ESC would make this save return 0 as it did
    // above.
    Answer::yes() = false;
    ASSERT_EQ(text_save(&text, at("out.txt").c_str()), 1);
    EXPECT_EQ(slurp(at("out.txt")), convert("«ёлки» — да\r\n", "UTF-8", "CP1251"));
}

TEST_F(Encoding, BadInputIsKeptAndShownAsAPlaceholder) {
    // \xFF is also the byte that starts a mark in a stored line, so a raw one from a file must not
    // be mistaken for a mark. The prose after it gives the guess plenty of valid UTF-8.
    std::string bad = "пло\xFFхой \xC3 байт\n" + std::string(kProse);
    spit(at("t.txt"), bad);
    ASSERT_EQ(text_load(&text, at("t.txt").c_str()), 1);
    char chars[256];
    uint8_t attrs[256];
    line_get(&text, chars, attrs);
    ASSERT_EQ(std::strlen(chars), 14u);   // each stray byte is one character
    // Index 3 is the \xFF after "пло". It is held like a character CP866 lacks, with a slot, and
    // drawn with the glyph checked below.
    EXPECT_NE(attr_wide_slot(attrs[3]), 0);
    EXPECT_EQ(wide_glyph((uint8_t)chars[3], attr_wide_slot(attrs[3])), 0xB1);
    // Edited, the line still carries its stray bytes back.
    line_replace(&text, 0, chars, attrs);
    ASSERT_EQ(text_save(&text, at("t.txt").c_str()), 1);
    // The replace was given just chars and attrs, so \xFF and \xC3 have to come back from those.
    EXPECT_EQ(slurp(at("t.txt")), bad);
}

}  // namespace
