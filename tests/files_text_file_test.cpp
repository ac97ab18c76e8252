// Text files: the reader's tolerance, the writer's exact bytes, the stamps,
// the names of the backup and the temporary, failures that must leave the
// disk as it was, and random round trips.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "file_bytes.h"
#include "keyboard/keyboard.h"
#include "platform/cp866.h"
#include "platform/pc.h"
#include "shell/config.h"
#include "base/settings.h"
#include "shell/program_reset.h"
#include "platform/safe_files.h"
#include "text/file_guard.h"
#include "text/text_file.h"
#include "text/text_store.h"

namespace {

using Lines = std::vector<std::pair<int, std::string>>;   // indent, stored form

// lstat does not follow links, so a link whose target is gone still counts as existing.
bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The only way to the lines here is the buffer's own cursor, so the walk notes the line number
// first and goes back to it at the end. Tests can therefore call this and still check where a load
// or save left the cursor line.
Lines lines_of(TextBuffer* t) {
    Lines out;
    int32_t keep = text_line_no(t);
    text_move_top(t);
    static char stored[ENCODE_BUFFER_SIZE + 8];
    while (text_has_line(t)) {
        // Cleared for each line, so text of the line before cannot show up again if nothing is
        // written into the buffer.
        stored[0] = 0;
        line_get_stored(t, stored);
        out.emplace_back(line_indent(t), stored);
        text_next(t);
    }
    text_goto(t, keep);
    return out;
}

// Each line as indent ":" and every character followed by 'a' + its attribute.
std::vector<std::string> decoded_lines(TextBuffer* t, bool drop_trailing_blanks = false) {
    std::vector<std::string> out;
    int32_t keep = text_line_no(t);
    text_move_top(t);
    while (text_has_line(t)) {
        // Both arrays start as zeros, so the loop below finds a NUL after the last character and
        // unset attributes read as 0.
        char chars[256] = {0};
        uint8_t attrs[256] = {0};
        line_get(t, chars, attrs);
        // Only the characters are cut; the attributes behind them stay, but the printing loop
        // stops at the new NUL and does not reach them.
        if (drop_trailing_blanks)
            for (int n = (int)std::strlen(chars); n > 0 && chars[n - 1] == ' ';) chars[--n] = 0;
        std::string line = std::to_string(line_indent(t)) + ":";
        for (int i = 0; chars[i]; i++) {
            line += chars[i];
            // Attribute 0 prints as 'a' and 15 as 'p', so a plain "xy" with indent 3 becomes
            // "3:xaya". Two lines are equal only if indent, characters and attributes all agree.
            line += (char)('a' + attrs[i]);
        }
        out.push_back(line);
        text_next(t);
    }
    text_goto(t, keep);
    return out;
}

// Puts stored lines straight into the buffer without going through the file reader. The step after
// each insertion moves the cursor past the new line, which keeps the given order; the cursor ends
// on the first line.
void fill(TextBuffer* t, const Lines& lines) {
    text_clear(t);
    for (const auto& [indent, s] : lines) {
        line_insert_stored(t, indent, s.c_str());
        text_next(t);
    }
    text_move_top(t);
}

// Answers every message: a blank comes after a few looks at the keyboard
// (keys typed ahead are thrown away by the message, so none waits at once).
struct PatientKeys {
    static int& polls() { static int n = 0; return n; }
    static int& answered() { static int n = 0; return n; }
    static Keystroke& answer() { static Keystroke k{0x39, ' ', 0}; return k; }
    static Keystroke read() { ++answered(); return answer(); }
    static bool available() { return ++polls() % 3 == 0; }
    static uint8_t shift_flags() { return 0; }
    static const KeySource* source() {
        static const KeySource s = {read, available, shift_flags};
        return &s;
    }
};

class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        program_reset();
        char tmpl[] = "/tmp/skr_textfile_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        text_init(&text);
        saved_ruler = settings.tab_ruler;
        std::memset(settings.tab_ruler, 0, sizeof settings.tab_ruler);
        saved_language = settings.message_language;
        saved_startup = run_state.startup_done;
        run_state.startup_done = 0;
        dos_faults() = DosFaults{};
        keyboard_set_source(PatientKeys::source());
        PatientKeys::answered() = 0;
        PatientKeys::answer() = Keystroke{0x39, ' ', 0};
    }
    void TearDown() override {
        dos_faults() = DosFaults{};
        keyboard_set_source(nullptr);
        text_clear(&text);
        std::memset(settings.tab_ruler, 0, sizeof settings.tab_ruler);
        std::strncpy(settings.tab_ruler, saved_ruler.c_str(), TAB_RULER_SIZE - 1);
        settings.message_language = saved_language;
        run_state.startup_done = saved_startup;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string at(const std::string& name) const { return dir + "/" + name; }
    Lines load_bytes(const std::string& bytes) {
        spit(at("in.txt"), bytes);
        EXPECT_EQ(text_load(&text, at("in.txt").c_str()), 1);
        return lines_of(&text);
    }

    std::string dir;
    TextBuffer text;
    std::string saved_ruler;
    int16_t saved_language = 1;
    int16_t saved_startup = 0;
};

// ------------------------------------------------------------ reading
struct LoadCase {
    const char* name;
    std::string bytes;
    // Copied into tab_ruler, where '!' marks a stop at its own index: four blanks and '!' take a
    // tab at column 0 to column 4. If the stop is further off than 8 columns, the tab goes only 8
    // on, so "ab", tab, "c" puts the c in column 10.
    const char* ruler;
    Lines expected;
};

TEST_F(TextFileTest, ReaderToleratesWhatDosToolsWrite) {
    std::string l1024 = "";
    for (int i = 0; i < 10; i++) l1024 += std::string(100, 'a') + "\r\n";
    std::string exactly1024 = l1024 + "bcd\x1A";
    std::string short1023 = l1024 + "bc\x1A";
    Lines ten_a;
    for (int i = 0; i < 10; i++) ten_a.emplace_back(0, std::string(100, 'a'));
    Lines with_sub = ten_a, with_end = ten_a;
    with_sub.emplace_back(0, "bcd\x1A");
    with_end.emplace_back(0, "bc");

    const std::vector<LoadCase> cases = {
        {"crlf and indent", "ab\r\n   cd\r\n", "", {{0, "ab"}, {3, "cd"}}},
        {"empty lines are lone CRs", "a\r\n\r\n\r\nb\r\n", "", {{0, "a"}, {0, ""}, {0, ""}, {0, "b"}}},
        {"empty file", "", "", {}},
        // the host's own text files end their lines in LF alone
        {"LF alone ends a line", "ab\ncd\n", "", {{0, "ab"}, {0, "cd"}}},
        {"empty lines of LFs", "a\n\n\nb", "", {{0, "a"}, {0, ""}, {0, ""}, {0, "b"}}},
        {"CR LF, CR and LF mixed", "a\r\nb\rc\nd\r\r\ne", "", {{0, "a"}, {0, "b"}, {0, "c"}, {0, "d"}, {0, ""}, {0, "e"}}},
        {"NUL between CR and LF", std::string("a\r\0\nb\r\n", 7), "", {{0, "a"}, {0, "b"}}},
        {"last line without CR", "ab\r\ncd", "", {{0, "ab"}, {0, "cd"}}},
        {"lone CR ends a line", "a\rb\r", "", {{0, "a"}, {0, "b"}}},
        {"NUL is skipped", std::string("a\0b\r\n", 5), "", {{0, "ab"}}},
        {"trailing blanks dropped", "ab   \r\n", "", {{0, "ab"}}},
        {"0x1A ends a short file", "ab\x1A", "", {{0, "ab"}}},
        {"0x1A of a full first read stays", exactly1024, "", with_sub},
        {"0x1A of a short read", short1023, "", with_end},
        {"tab to the ruler stop", "\tx\r\n", "    !", {{4, "x"}}},
        {"tab without stops: 8 blanks", "\tx\r\n", "", {{8, "x"}}},
        {"tab in a line", "ab\tc\r\n", "", {{0, "ab        c"}}},
        {"tab stops at most 8 on", "ab\tc\r\n", "            !", {{0, "ab        c"}}},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(settings.tab_ruler, 0, sizeof settings.tab_ruler);
        std::strcpy(settings.tab_ruler, c.ruler);
        EXPECT_EQ(load_bytes(c.bytes), c.expected);
        EXPECT_EQ(text.line_no, 0);
        EXPECT_EQ(text.column, 0);
        EXPECT_EQ(text.row, 0);
    }
}

TEST_F(TextFileTest, LongLinesAreCutWithoutLosingAByte) {
    // 600 characters without a line end: 250, 250 and 100.
    Lines l = load_bytes(std::string(600, 'q'));
    // Fatal, because the next checks index the lines directly.
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].second, std::string(250, 'q'));
    EXPECT_EQ(l[1].second, std::string(250, 'q'));
    EXPECT_EQ(l[2].second, std::string(100, 'q'));

    // An escape pair is never split; the pair after the last character that
    // fits goes on with the rest.
    l = load_bytes(std::string(250, 'a') + "\xFF" "1bc\r\n");
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].second, std::string(250, 'a'));
    // The literal is written in two pieces because a hex escape swallows all hex digits after it:
    // "\xFF1bc" would be read as one oversized number.
    EXPECT_EQ(l[1].second, "\xFF" "1bc");

    // The rest of a cut line keeps the font and underline in force.
    l = load_bytes(std::string(10, 'a') + "\xFF" "2\xFF_" + std::string(300, 'b') + "\r\n");
    ASSERT_EQ(l.size(), 2u);
    // Escape pairs do not count towards the 250 characters: 10 a's and 240 b's fill the first line
    // and 60 b's are left. The second line opens with both pairs again, since it could not show
    // font 2 and underline without them.
    EXPECT_EQ(l[1].second, "\xFF" "2\xFF_" + std::string(60, 'b'));

    // A doubled 0xFF is one character and stays whole at the cut.
    l = load_bytes(std::string(249, 'a') + "\xFF\xFF" "1x\r\n");
    ASSERT_EQ(l.size(), 2u);
    // 249 a's and the doubled 0xFF are 250 characters in 251 bytes. As the pair is used up here,
    // the 1 that follows is plain text and begins the next line.
    EXPECT_EQ(l[0].second, std::string(249, 'a') + "\xFF\xFF");
    EXPECT_EQ(l[1].second, "1x");

    // A font change at every character: the line is cut where its stored
    // form would pass what a line may hold, and every character comes back
    // in its font.
    std::string fonts, chars;
    // Every character carries its own font pair, so 250 characters take 750 bytes in the file. The
    // fonts alternate between 1 and 2, which leaves no pair that could be dropped as having no
    // effect.
    for (int i = 0; i < 250; i++) {
        char c = (char)('a' + i % 26);
        fonts += "\xFF";
        fonts += (char)('1' + i % 2);
        fonts += c;
        chars += c;
    }
    l = load_bytes(fonts + "\r\n");
    // Where exactly the cut falls is left open; the checks only ask that each piece fits the
    // buffer and that the pieces joined give back all characters and fonts.
    ASSERT_GE(l.size(), 2u);
    std::string again, font_of;
    char font = '0';
    for (const auto& line : l) {
        EXPECT_LT(line.second.size(), ENCODE_BUFFER_SIZE);
        for (size_t i = 0; i < line.second.size(); i++) {
            // An 0xFF is taken together with the digit after it and sets the font for what
            // follows. The input has no doubled 0xFF, so a pair here is not a character.
            if (line.second[i] == '\xFF') { font = line.second[++i]; continue; }
            again += line.second[i];
            font_of += font;
        }
    }
    EXPECT_EQ(again, chars);
    for (int i = 0; i < 250; i++) EXPECT_EQ(font_of[(size_t)i], (char)('1' + i % 2)) << i;
}

// The file is read a kilobyte at a time: a line comes out the same wherever
// its bytes fall against the kilobyte boundaries (an escape pair, a doubled
// 0xFF or a CR LF split between two kilobytes, a line cut after it crossed).
TEST_F(TextFileTest, LinesComeOutTheSameAcrossKilobyteBoundaries) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"escape pair", "abc\xFF" "1def\xFF" "0g\r\n"},
        {"doubled 0xFF", "ab\xFF\xFF" "cd\r\n"},
        {"lone 0xFF", "ab\xFFzq\r\n"},
        {"CR LF", "abc\r\nnext\r\n"},
        {"bare LF and empty line", "x\n\ny\r\n"},
        {"blanks", "   lead  trail   \r\n"},
        {"tab", "a\tb\r\n"},
        {"cut line", std::string(300, 'w') + "\r\n"},
        {"cut with fonts", std::string(240, 'v') + "\xFF" "2" + std::string(30, 'u') + "\r\n"},
        {"several kilobytes", std::string(2500, 'k') + "\r\nz\r\n"},
    };
    for (const auto& [name, bytes] : cases) {
        // The case loaded on its own begins at byte 0 and serves as the expected result, so this
        // test needs no list of its own and checks only that the position in the file makes no
        // difference.
        const Lines alone = load_bytes(bytes);
        for (int shift = 0; shift <= 60; shift++) {
            // Nine lines of 102 bytes and one of 44..104: the case starts
            // 0..60 bytes before the first kilobyte ends.
            std::string filler;
            for (int i = 0; i < 9; i++) filler += std::string(100, 'p') + "\r\n";
            // 918 bytes of full lines, 104 - shift q's and CR LF end at byte 1024 - shift. With
            // shift 4 the first case has "abc\xFF" as the last bytes of the first kilobyte, and
            // the 1 that completes the escape opens the second.
            filler += std::string(size_t(104 - shift), 'q') + "\r\n";
            Lines l = load_bytes(filler + bytes);
            // The filler gives ten lines, so the case begins at index 10; without them the range
            // built on the next line would start past the end.
            ASSERT_GE(l.size(), 10u) << name << " " << shift;
            EXPECT_EQ(Lines(l.begin() + 10, l.end()), alone) << name << " at shift " << shift;
        }
    }
}

// A 0xFF not followed by an escape code or a second 0xFF is the character
// itself; whatever is stored after it must not pair with it, and a line
// ends in its last character that is not a blank.
TEST_F(TextFileTest, LoneFFAndLineEndsAreStoredAsTheStoreHoldsThem) {
    // stored is the line as the buffer holds it, shown is the same line in the form of
    // decoded_lines. An empty shown means that the decoded form is not checked for that case.
    struct Case { const char* name; std::string bytes; Lines stored; std::vector<std::string> shown; };
    const std::string a249(249, 'a');
    // A lone 0xFF is doubled only where the next stored byte would pair with it: before 7 it
    // becomes 0xFF 0xFF 7, before b or at the line end it stays a single byte. Without the
    // doubling, skipping the NUL would turn two plain characters into a font change.
    const std::vector<Case> cases = {
        {"NUL skipped between a lone 0xFF and an escape", std::string("x\xFF\0\xFF.y\r\n", 7),
         {{0, "x\xFF\xFF\xFF.y"}}, {"0:xa\xFF" "aya"}},
        {"NUL skipped before a digit", std::string("x\xFF\0" "7\r\n", 6), {{0, "x\xFF\xFF" "7"}},
         {"0:xa\xFF" "a7a"}},
        {"an LF alone ends the line before a digit", "x\xFF\n7\r\n", {{0, "x\xFF"}, {0, "7"}},
         {"0:xa\xFF" "a", "0:7a"}},
        {"a lone 0xFF before a letter stays one byte", "a\xFF" "b\r\n", {{0, "a\xFF" "b"}},
         {"0:aa\xFF" "aba"}},
        {"0xFF and 8 are two characters", "a\xFF" "8b\r\n", {{0, "a\xFF\xFF" "8b"}},
         {"0:aa\xFF" "a8aba"}},
        {"a doubled 0xFF in the file stays as it is", "a\xFF\xFF" "b\r\n", {{0, "a\xFF\xFF" "b"}},
         {"0:aa\xFF" "aba"}},
        {"a lone 0xFF at the line end", "a\xFF\r\n", {{0, "a\xFF"}}, {"0:aa\xFF" "a"}},
        {"a blank and then a dangling escape", "plain \xFF" "1\r\n", {{0, "plain"}},
         {"0:palaaaiana"}},
        {"blanks and escapes after the last character", "ab \xFF" "1 \xFF_ \r\n", {{0, "ab"}},
         {"0:aaba"}},
        {"a line of blanks and escapes is empty", "  \xFF" "1  \r\n", {{0, ""}}, {"0:"}},
        {"a 250th character that is a lone 0xFF", a249 + std::string("\xFF\0\xFF.\r\n", 5),
         {{0, a249 + "\xFF"}}, {}},
        {"a lone 0xFF as the 251st character begins the next line", a249 + "b\xFF" "9\r\n",
         {{0, a249 + "b"}, {0, "\xFF\xFF" "9"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(load_bytes(c.bytes), c.stored);
        if (!c.shown.empty()) {
            EXPECT_EQ(decoded_lines(&text), c.shown);
        }
        text_move_top(&text);
        while (text_has_line(&text)) {
            // Doubled bytes and escapes make the stored form longer than what is seen, so the
            // limit is checked on indent plus visible characters.
            EXPECT_LE(line_indent(&text) + line_visible_length(&text), LINE_MAX_CHARS);
            text_next(&text);
        }
        // Saved and loaded again: the same lines, byte for byte.
        ASSERT_EQ(text_save(&text, at("again.txt").c_str()), 1);
        // A second, fresh buffer takes the reload, so the result can come only from the file. It
        // is emptied at the end of the case because the fixture clears only its own text.
        TextBuffer back;
        text_init(&back);
        ASSERT_EQ(text_load(&back, at("again.txt").c_str()), 1);
        EXPECT_EQ(lines_of(&back), c.stored);
        text_clear(&back);
    }
}

TEST_F(TextFileTest, BinaryInputLoadsWithoutHarm) {
    // A fixed seed: mt19937 gives the same sequence on every platform, so a failure can be
    // repeated with the same bytes.
    std::mt19937 rng(7);
    std::string bytes;
    for (int i = 0; i < 20000; i++) bytes += (char)(rng() & 0xFF);
    bytes += std::string(5000, '\xFF');          // escapes without characters
    bytes += std::string(3000, '\t');
    spit(at("bin"), bytes);
    // Taken before the load and compared afterwards: reading must not change the file, whatever is
    // in it.
    std::string before = slurp(at("bin"));
    EXPECT_EQ(text_load(&text, at("bin").c_str()), 1);
    for (const auto& [indent, s] : lines_of(&text)) {
        EXPECT_LE(indent, LINE_MAX_CHARS);
        EXPECT_LE(s.size(), (size_t)ENCODE_LIMIT + 8);
    }
    EXPECT_EQ(slurp(at("bin")), before);
}

TEST_F(TextFileTest, LoadFailuresKeepTheText) {
    fill(&text, {{0, "keep"}});
    mkdir(at("adir").c_str(), 0755);
    spit(at("secret"), "x\r\n");
    chmod(at("secret").c_str(), 0);
    // A device is no text: /dev/zero would be read for ever.
    for (const std::string& name : {at("missing"), at("adir"), std::string(""), std::string("/dev/zero")}) {
        SCOPED_TRACE(name);
        // Set back for each name, so the check below means exactly one message for this failure
        // and not a sum over the loop.
        PatientKeys::answered() = 0;
        EXPECT_EQ(text_load(&text, name.c_str()), 0);
        EXPECT_EQ(PatientKeys::answered(), 1);
        EXPECT_EQ(lines_of(&text), (Lines{{0, "keep"}}));
    }
    // The superuser may open a file whatever its permission bits say, so with that user id the
    // load would succeed and the check would mean nothing.
    if (geteuid() != 0) {
        EXPECT_EQ(text_load(&text, at("secret").c_str()), 0);
        EXPECT_EQ(lines_of(&text), (Lines{{0, "keep"}}));
    }
}

// A block marked in the old lines does not outlive them: it would point
// past the end of the loaded text.  A load that fails to open keeps both.
TEST_F(TextFileTest, LoadingUnmarksTheBlockOfTheOldLines) {
    for (uint8_t mode : {uint8_t(1), uint8_t(2)}) {
        SCOPED_TRACE(int(mode));
        Lines ten;
        for (int i = 0; i < 10; i++) ten.emplace_back(0, "old " + std::to_string(i));
        fill(&text, ten);
        // The offset is counted back from the cursor line: 8 - (-1) = 9, the last of the ten old
        // lines. The file loaded below has two lines, so the same mark would point at nothing
        // there.
        text_goto(&text, 8);
        text.block_mode = mode;
        text.block_offset = -1;   // the anchor on line 9
        text.block_column = 3;
        // The failed open comes first, while the block is still marked, to show that unmarking
        // belongs to a load that really replaces the lines.
        EXPECT_EQ(text_load(&text, at("missing").c_str()), 0);
        EXPECT_EQ(text.block_mode, mode);
        EXPECT_EQ(text.block_offset, -1);
        EXPECT_EQ(load_bytes("one\r\ntwo\r\n"), (Lines{{0, "one"}, {0, "two"}}));
        EXPECT_EQ(text.block_mode, 0);
    }
}

TEST_F(TextFileTest, NoMemoryLeavesAnEmptyWindowAndTheFileUntouched) {
    std::string big;
    // About 1.3 million bytes in 40000 lines, far more than a buffer could take in without asking
    // for memory.
    for (int i = 0; i < 40000; i++) big += "line number " + std::to_string(i) + " of a long text\r\n";
    spit(at("big"), big);
    fill(&text, {{0, "old"}});
    // Both a new allocation and the resizing of an old one are made to fail, with a count so high
    // that repeated attempts do not use it up.
    dos_faults().mem_alloc_fail = 1 << 30;
    dos_faults().mem_resize_fail = 1 << 30;
    EXPECT_EQ(text_load(&text, at("big").c_str()), 0);
    dos_faults() = DosFaults{};
    // Unlike a file that cannot be opened, running out of memory comes too late to keep the old
    // line: the window ends up empty and not half filled.
    EXPECT_EQ(text_line_count(&text), 0);
    EXPECT_EQ(slurp(at("big")), big);
}

// ------------------------------------------------------------ writing
TEST_F(TextFileTest, WriterBytes) {
    struct Case { const char* name; Lines lines; std::string bytes; };
    // Every line gets its CR LF, the last one too. A text without lines therefore gives 0 bytes,
    // while a single empty line would give 2. The two stamp cases differ from the full patterns in
    // length, so they are written as typed.
    const std::vector<Case> cases = {
        {"indent and text", {{3, "ab"}}, "   ab\r\n"},
        {"empty text is an empty file", {}, ""},
        {"empty line", {{0, "a"}, {0, ""}, {0, "b"}}, "a\r\n\r\nb\r\n"},
        {"escapes as they are", {{0, "\xFF" "1it\xFF" "0 \xFF_u"}}, "\xFF" "1it\xFF" "0 \xFF_u\r\n"},
        {"time stamp at another offset stays", {{0, "<1:00:00>"}}, "<1:00:00>\r\n"},
        {"stamp cut by the line end stays", {{0, "<xx-xxx-xx"}}, "<xx-xxx-xx\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill(&text, c.lines);
        ASSERT_EQ(text_save(&text, at("out.txt").c_str()), 1);
        EXPECT_EQ(slurp(at("out.txt")), c.bytes);
    }
}

// Load a file, edit nothing, save it: what lands on disk.
TEST_F(TextFileTest, LoadThenSaveGivesTheseBytes) {
    struct Case { const char* name; std::string in, out; };
    std::string a600(600, 'a');
    const std::vector<Case> cases = {
        {"well-formed text stays byte for byte",
         "first\r\n   indented\r\n\r\n\xFF" "1italic\xFF" "0 and \xFF_under\xFF.more\r\n\x0C page\r\n",
         "first\r\n   indented\r\n\r\n\xFF" "1italic\xFF" "0 and \xFF_under\xFF.more\r\n\x0C page\r\n"},
        {"an escape pair at the line end has no effect and goes", "\xFF_u\xFF.\r\n", "\xFF_u\r\n"},
        {"Russian text", "\x8F\xE0\xA8\xA2\xA5\xE2\r\n", "\x8F\xE0\xA8\xA2\xA5\xE2\r\n"},
        // Lines the user has not edited keep their bytes, whatever the
        // store made of them.
        {"LF-only lines come back with LF", "ab\ncd\n", "ab\ncd\n"},
        {"lone CRs and no line end at the end", "a\rb", "a\rb"},
        {"final 0x1A", "a\r\nb\x1A", "a\r\nb\x1A"},
        {"NULs", std::string("a\0b\r\n", 5), std::string("a\0b\r\n", 5)},
        {"tabs", "\tx\r\n", "\tx\r\n"},
        {"600 characters", a600, a600},
        {"trailing blanks", "x  \r\n", "x  \r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spit(at("t.txt"), c.in);
        ASSERT_EQ(text_load(&text, at("t.txt").c_str()), 1);
        ASSERT_EQ(text_save(&text, at("t.txt").c_str()), 1);
        EXPECT_EQ(slurp(at("t.txt")), c.out);
        EXPECT_EQ(slurp(at("t.bak")), c.in);
    }
}

TEST_F(TextFileTest, StampsCarryTheDateAndTimeOfTheSave) {
    struct Case { int16_t language; const char* month_utf8[12]; };
    const Case cases[] = {
        {0, {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"}},
        {1, {"янв", "фев", "мар", "апр", "май", "июн", "июл", "фвг", "сен", "окт", "ноя", "дек"}},
    };
    for (const Case& c : cases) {
        settings.message_language = c.language;
        fill(&text, {{2, "on <xx-xxx-xxxx> at <12:00:00>."}});
        ASSERT_EQ(text_save(&text, at("s.txt").c_str()), 1);
        DosDateTime now = dos_get_datetime();
        char date[32], time[32];
        std::snprintf(date, sizeof date, "%2d-%3s-%4d", now.day, CP866(c.month_utf8[now.month - 1]),
                      now.year);
        std::snprintf(time, sizeof time, "%2d:%2d:%2d", now.hour, now.minute, now.second);
        std::string expected = std::string("  on <") + date + "> at <" + time + ">.\r\n";
        std::string got = slurp(at("s.txt"));
        // The clock may tick between the save and our look at it.
        EXPECT_EQ(got.substr(0, 19), expected.substr(0, 19));
        EXPECT_EQ(got.size(), expected.size());
        // The text in memory keeps what was typed.
        EXPECT_EQ(lines_of(&text), (Lines{{2, "on <xx-xxx-xxxx> at <12:00:00>."}}));
    }
}

TEST_F(TextFileTest, SaveNames) {
    struct Case { const char* path; const char* target; const char* backup; const char* temporary; };
    const Case cases[] = {
        // Host names keep their blanks.
        {"A DOC.TXT", "A DOC.TXT", "A DOC.bak", "A DOC.TXT."},
        {"../NOTES", "../NOTES", "../NOTES.bak", "../NOTES."},
        {"./x.txt", "./x.txt", "./x.bak", "./x.txt."},
        {"/d.x/f", "/d.x/f", "/d.x/f.bak", "/d.x/f."},
        {"/home/u/My Documents/a b.c d", "/home/u/My Documents/a b.c d", "/home/u/My Documents/a b.bak",
         "/home/u/My Documents/a b.c d."},
        {"/home/u/.profile", "/home/u/.profile", "/home/u/.profile.bak", "/home/u/.profile."},
        {"a.b.c", "a.b.c", "a.bak", "a.b.c."},
        // A file with a helper's name is not its own backup.
        {"old.bak", "old.bak", "old.bak.bak", "old.bak."},
        {"left.$$$", "left.$$$", "left.$$$.bak", "left.$$$."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        SaveNames n;
        ASSERT_TRUE(text_save_names(c.path, n));
        EXPECT_EQ(n.target, c.target);
        EXPECT_EQ(n.backup, c.backup);
        EXPECT_EQ(n.temporary, c.temporary);
    }
    SaveNames n;
    EXPECT_FALSE(text_save_names(std::string(5000, 'n').c_str(), n));
    EXPECT_TRUE(text_save_names(std::string(300, 'n').c_str(), n));   // longer than 8.3 allows
}

// The files of a directory that are neither `keep` nor lock files.
std::vector<std::string> dir_files(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name.rfind(".~", 0) == 0) continue;   // lock files
        out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(TextFileTest, SaveKeepsTheOldFileAsBackupAndTheCursor) {
    // A name with blanks is the file saved: an unrelated a_b.txt stays.
    spit(at("a b.txt"), "old\r\n");
    spit(at("a b.bak"), "older\r\n");
    spit(at("a_b.txt"), "unrelated\r\n");
    fill(&text, {{0, "one"}, {0, "two"}, {0, "three"}});
    text_goto(&text, 2);
    text.column = 3;
    ASSERT_EQ(text_save(&text, at("a b.txt").c_str()), 1);
    EXPECT_EQ(slurp(at("a b.txt")), "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(slurp(at("a b.bak")), "old\r\n");
    EXPECT_EQ(slurp(at("a_b.txt")), "unrelated\r\n");
    EXPECT_EQ(dir_files(dir), (std::vector<std::string>{"a b.bak", "a b.txt", "a_b.txt"}));
    EXPECT_EQ(text.line_no, 2);
    EXPECT_EQ(text.column, 3);

    // An empty text makes an empty file and still a backup.
    text_clear(&text);
    ASSERT_EQ(text_save(&text, at("a b.txt").c_str()), 1);
    EXPECT_EQ(slurp(at("a b.txt")), "");
    EXPECT_EQ(slurp(at("a b.bak")), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(TextFileTest, FailedSavesLeaveTheDiskAsItWas) {
    struct Case { const char* name; DosFaults faults; bool older_backup; };
    DosFaults create, full, rename, renames;
    create.create_fail = 1;
    full.write_fail_after = 1500;
    rename.rename_fail = 1;
    renames.rename_fail = 2;
    const Case cases[] = {
        {"temporary cannot be created", create, true},
        {"disk full", full, true},
        {"the new file cannot take its name", rename, true},
        {"renames fail", renames, true},
        {"the new file cannot take its name, no older backup", rename, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unlink(at("f.bak").c_str());
        spit(at("f.txt"), "old text\r\n");
        if (c.older_backup) spit(at("f.bak"), "old backup\r\n");
        Lines lines;
        for (int i = 0; i < 200; i++) lines.emplace_back(i % 5, "line " + std::to_string(i));
        fill(&text, lines);
        text_goto(&text, 17);
        dos_faults() = c.faults;
        PatientKeys::answered() = 0;
        EXPECT_EQ(text_save(&text, at("f.txt").c_str()), 0);
        EXPECT_EQ(PatientKeys::answered(), 1) << "one message, waiting for a key";
        dos_faults() = DosFaults{};
        EXPECT_EQ(slurp(at("f.txt")), "old text\r\n");
        if (c.older_backup) {
            EXPECT_EQ(slurp(at("f.bak")), "old backup\r\n");
        } else {
            EXPECT_FALSE(exists(at("f.bak")));
        }
        // No temporary file is left (a full disk is not left full).
        EXPECT_EQ(dir_files(dir), c.older_backup ? (std::vector<std::string>{"f.bak", "f.txt"})
                                                 : (std::vector<std::string>{"f.txt"}));
        EXPECT_EQ(text.line_no, 17);
        EXPECT_EQ(lines_of(&text), lines);
    }
}

// Saving a file whose name is that of a backup or a temporary file keeps
// it: the old one becomes its own backup, nothing is deleted on the way.
TEST_F(TextFileTest, FilesWithTheHelpersNamesAreSavedSafely) {
    for (const char* name : {"n.bak", "n.$$$"}) {
        SCOPED_TRACE(name);
        spit(at(name), "old\r\n");
        fill(&text, {{0, "new"}});
        ASSERT_EQ(text_save(&text, at(name).c_str()), 1);
        EXPECT_EQ(slurp(at(name)), "new\r\n");
        EXPECT_EQ(slurp(at(std::string(name) + ".bak")), "old\r\n");
        // A failure on the way keeps the file as it was.
        fill(&text, {{0, "newer"}});
        dos_faults().rename_fail = 1;
        EXPECT_EQ(text_save(&text, at(name).c_str()), 0);
        dos_faults() = DosFaults{};
        EXPECT_EQ(slurp(at(name)), "new\r\n");
        EXPECT_EQ(slurp(at(std::string(name) + ".bak")), "old\r\n");
    }
}

TEST_F(TextFileTest, BadTargetsAreRefused) {
    fill(&text, {{0, "x"}});
    mkdir(at("d").c_str(), 0755);
    // An existing directory, a directory that is not there, a name that is too long and an empty
    // name all end in a return of 0. The missing directories are not created on the way.
    EXPECT_EQ(text_save(&text, at("d").c_str()), 0);
    EXPECT_EQ(text_save(&text, at("no/such/dir/f").c_str()), 0);
    EXPECT_EQ(text_save(&text, std::string(5000, 'n').c_str()), 0);
    EXPECT_EQ(text_save(&text, ""), 0);
}

TEST_F(TextFileTest, SaveKeepsPermissionsAndWritesThroughLinks) {
    spit(at("private.txt"), "old\r\n");
    // The text is written to a temporary that then takes over the name, so the new file has to be
    // given the old permissions; otherwise a private file could become readable to others.
    chmod(at("private.txt").c_str(), 0600);
    fill(&text, {{0, "new"}});
    ASSERT_EQ(text_save(&text, at("private.txt").c_str()), 1);
    struct stat st;
    ASSERT_EQ(stat(at("private.txt").c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permission bits with setuid,
    // setgid and sticky.
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    mkdir(at("real").c_str(), 0755);
    spit(at("real/target.txt"), "old\r\n");
    // A relative link target is resolved from the directory of the link, not from the current one,
    // so this leads to real/target.txt beside the link.
    ASSERT_EQ(symlink("real/target.txt", at("link.txt").c_str()), 0);
    ASSERT_EQ(text_save(&text, at("link.txt").c_str()), 1);
    // lstat looks at the link itself. Had the temporary been renamed onto the link's name, a plain
    // file would be found here and the real target would still hold the old text.
    ASSERT_EQ(lstat(at("link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(slurp(at("link.txt")), "new\r\n");
    // The backup is made next to the file the link leads to, and under that file's name.
    EXPECT_EQ(slurp(at("real/target.bak")), "old\r\n");
    EXPECT_FALSE(exists(at("link.bak")));
}

// ------------------------------------------------------------ safe saving
const Keystroke kEnter{28, 13, 0};
const Keystroke kEsc{1, 27, 0};

// The mode, owner, inode and link count of a file.
struct stat stat_of(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st;
}

// A planted link where the save puts its temporary file (the old fixed
// name and the name beside the target) or its backup must not lead the
// save to another file; a link as the target itself that someone else
// planted is refused.
TEST_F(TextFileTest, PlantedLinksAreNeverFollowed) {
    spit(at("victim"), "precious\r\n");
    chmod(at("victim").c_str(), 0644);
    spit(at("f.txt"), "old\r\n");
    ASSERT_EQ(symlink(at("victim").c_str(), at("f.$$$").c_str()), 0);
    ASSERT_EQ(symlink(at("victim").c_str(), at("f.txt.$$$").c_str()), 0);
    ASSERT_EQ(symlink(at("victim").c_str(), at("f.bak").c_str()), 0);
    fill(&text, {{0, "new"}});
    ASSERT_EQ(text_save(&text, at("f.txt").c_str()), 1);
    EXPECT_EQ(slurp(at("f.txt")), "new\r\n");
    EXPECT_EQ(slurp(at("victim")), "precious\r\n");
    EXPECT_EQ(stat_of(at("victim")).st_mode & 07777, 0644u);
    // The backup is a file of its own now (the link was replaced, not followed).
    struct stat st;
    ASSERT_EQ(lstat(at("f.bak").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(slurp(at("f.bak")), "old\r\n");

    if (geteuid() != 0) GTEST_SKIP() << "another owner's link needs root to make";
    ASSERT_EQ(symlink(at("victim").c_str(), at("planted.txt").c_str()), 0);
    ASSERT_EQ(lchown(at("planted.txt").c_str(), 12345, 12345), 0);
    EXPECT_EQ(text_save(&text, at("planted.txt").c_str()), 0);
    EXPECT_EQ(slurp(at("victim")), "precious\r\n");
}

// The temporary file is the save's own from the start: private until it is
// whole, then the old file's mode (and, for root, its owner and group).
TEST_F(TextFileTest, TheNewFileGetsTheOldOnesModeAndOwner) {
    spit(at("shared.txt"), "old\r\n");
    chmod(at("shared.txt").c_str(), 0640);
    bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(at("shared.txt").c_str(), 12345, 23456), 0);
    }
    fill(&text, {{0, "new"}});
    ASSERT_EQ(text_save(&text, at("shared.txt").c_str()), 1);
    struct stat st = stat_of(at("shared.txt"));
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 12345u);
        EXPECT_EQ(st.st_gid, 23456u);
    }
    // A new file follows the umask.
    mode_t mask = umask(027);
    ASSERT_EQ(text_save(&text, at("fresh.txt").c_str()), 1);
    umask(mask);
    EXPECT_EQ(stat_of(at("fresh.txt")).st_mode & 07777, 0640u);
}

// A file with several names keeps them all: it is written in place after
// the backup was copied.
TEST_F(TextFileTest, AFileWithSeveralLinksKeepsThem) {
    spit(at("f.txt"), "old\r\n");
    ASSERT_EQ(link(at("f.txt").c_str(), at("other-name").c_str()), 0);
    ino_t inode = stat_of(at("f.txt")).st_ino;
    fill(&text, {{0, "new"}});
    ASSERT_EQ(text_save(&text, at("f.txt").c_str()), 1);
    EXPECT_EQ(slurp(at("f.txt")), "new\r\n");
    EXPECT_EQ(slurp(at("other-name")), "new\r\n");
    EXPECT_EQ(stat_of(at("f.txt")).st_ino, inode);
    EXPECT_EQ(stat_of(at("f.txt")).st_nlink, 2u);
    EXPECT_EQ(slurp(at("f.bak")), "old\r\n");
    EXPECT_EQ(dir_files(dir), (std::vector<std::string>{"f.bak", "f.txt", "other-name"}));
}

// A read-only file and a file that changed on disk since it was loaded are
// saved over only when ENTER says so.
TEST_F(TextFileTest, ReadOnlyAndChangedFilesAskFirst) {
    struct Case { const char* what; bool read_only; bool changed; };
    const Case cases[] = {
        {"read-only", true, false},
        {"changed on disk", false, true},
    };
    for (const Case& c : cases) {
        for (bool yes : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (yes ? ", ENTER" : ", ESC"));
            std::string path = at("q.txt");
            chmod(path.c_str(), 0644);
            spit(path, "on disk\r\n");
            ASSERT_EQ(text_load(&text, path.c_str()), 1);
            if (c.changed) {
                spit(path, "changed by someone else\r\n");
                struct timespec times[2] = {{0, UTIME_NOW}, {12345, 0}};
                utimensat(AT_FDCWD, path.c_str(), times, 0);
            }
            if (c.read_only) chmod(path.c_str(), 0444);
            std::string before = slurp(path);
            fill(&text, {{0, "mine"}});
            PatientKeys::answer() = yes ? kEnter : kEsc;
            PatientKeys::answered() = 0;
            EXPECT_EQ(text_save(&text, path.c_str()), yes ? 1 : 0);
            EXPECT_EQ(PatientKeys::answered(), 1) << "one question";
            EXPECT_EQ(slurp(path), yes ? "mine\r\n" : before);
            if (c.read_only) {
                EXPECT_EQ(stat_of(path).st_mode & 07777, 0444u);
            }
            // Saved once, the next save asks nothing.
            if (yes && !c.read_only) {
                PatientKeys::answered() = 0;
                EXPECT_EQ(text_save(&text, path.c_str()), 1);
                EXPECT_EQ(PatientKeys::answered(), 0);
            }
        }
    }
}

// The new text of a save that was killed part way is offered when the file
// is loaded, and is never truncated: taken (ENTER) it is the text, unsaved,
// and goes once the text is saved; refused (ESC) it stays as it was.
TEST_F(TextFileTest, ALeftoverOfAKilledSaveIsOfferedOnLoad) {
    for (bool take : {false, true}) {
        SCOPED_TRACE(take ? "taken" : "refused");
        spit(at("f.txt"), "old\r\n");
        spit(at("f.txt.Ab12Cd.$$$"), "newest\r\nversion\r\n");
        PatientKeys::answer() = take ? kEnter : kEsc;
        PatientKeys::answered() = 0;
        EXPECT_EQ(text_load(&text, at("f.txt").c_str()), take ? 2 : 1);
        EXPECT_EQ(PatientKeys::answered(), 1);
        EXPECT_EQ(lines_of(&text), take ? (Lines{{0, "newest"}, {0, "version"}}) : (Lines{{0, "old"}}));
        EXPECT_EQ(slurp(at("f.txt.Ab12Cd.$$$")), "newest\r\nversion\r\n");
        if (take) {
            ASSERT_EQ(text_save(&text, at("f.txt").c_str()), 1);
            EXPECT_EQ(slurp(at("f.txt")), "newest\r\nversion\r\n");
            EXPECT_EQ(dir_files(dir), (std::vector<std::string>{"f.bak", "f.txt"}));
        }
    }
    // Only names of our own making count.
    spit(at("g.txt"), "g\r\n");
    spit(at("g.txt.notours.$$$"), "x\r\n");
    PatientKeys::answered() = 0;
    EXPECT_EQ(text_load(&text, at("g.txt").c_str()), 1);
    EXPECT_EQ(PatientKeys::answered(), 0);
}

// A lock that cannot be written whole (a full disk, here a file size limit
// of 0) is not left behind: it could never be told from a stale one.
TEST_F(TextFileTest, ALockThatCannotBeWrittenIsNotLeftBehind) {
    std::string path = at("f.txt");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit none = {0, 0};
        setrlimit(RLIMIT_FSIZE, &none);
        long holder = 0;
        bool taken = dos_lock_take(path.c_str(), holder);
        bool left = access(dos_lock_name(path.c_str()).c_str(), F_OK) == 0;
        _exit(taken && !left ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the empty lock stayed";
}

// A lock file beside a loaded file tells a second instance; a stale one
// (its process gone) is taken over without a word, and the lock goes when
// the program ends.
TEST_F(TextFileTest, LockFilesTellOfAnotherInstance) {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    spit(at("f.txt"), "text\r\n");
    std::string lock = dos_lock_name(at("f.txt").c_str());
    EXPECT_EQ(lock, at(".~f.txt.lock"));
    // A live process of this host holds it (process 1 always lives).
    spit(lock, std::string("1 ") + host + "\n");
    PatientKeys::answered() = 0;
    ASSERT_EQ(text_load(&text, at("f.txt").c_str()), 1);
    EXPECT_EQ(PatientKeys::answered(), 1) << "the user is told";
    EXPECT_EQ(slurp(lock), std::string("1 ") + host + "\n");
    // A stale lock: its process is gone.
    spit(lock, std::string("2147483000 ") + host + "\n");
    PatientKeys::answered() = 0;
    ASSERT_EQ(text_load(&text, at("f.txt").c_str()), 1);
    EXPECT_EQ(PatientKeys::answered(), 0);
    EXPECT_EQ(slurp(lock), std::to_string(getpid()) + " " + host + "\n");
    file_guard_reset();
    EXPECT_FALSE(exists(lock));
}

// Date and time stamps are found among the characters: an escape pair takes
// no place in the pattern and stays, a doubled 0xFF is one character.
TEST_F(TextFileTest, StampsAreMatchedOnCharacters) {
    setenv("SKRIBAN_CLOCK", "1991-01-05 09:08:07", 1);
    settings.message_language = 0;
    struct Case { const char* what; std::string stored, written; };
    const Case cases[] = {
        {"a font escape where the digit would be is no time stamp", "<\xFF" "4:00:00>", "<\xFF" "4:00:00>"},
        {"an escape inside a time stamp stays", "<1\xFF" "12:00:00>", "< \xFF" "19: 8: 7>"},
        {"an escape inside a date stamp stays", "<xx-\xFF_xxx-xxxx>", "< 5-\xFF_jan-1991>"},
        {"a 0xFF character counts once", "<\xFF\xFFx-xxx-xxxx>", "< 5-jan-1991>"},
        {"an escape before the first colon stays", "<12\xFF" "0:00:00>", "< 9\xFF" "0: 8: 7>"},
        {"the bytes of a stamp with an escape in it are no stamp", "<\xFF" "1:00:00>", "<\xFF" "1:00:00>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill(&text, {{0, c.stored}});
        ASSERT_EQ(text_save(&text, at("s.txt").c_str()), 1);
        EXPECT_EQ(slurp(at("s.txt")), c.written + "\r\n");
    }
    unsetenv("SKRIBAN_CLOCK");
}

// ------------------------------------------------------------ round trips
// What the user sees of a text: indent, characters and their attributes.
// Trailing blanks are never stored (a line cut by the stored form's length
// limit may end in one in memory).
std::vector<std::string> decoded(TextBuffer* t) { return decoded_lines(t, true); }

TEST_F(TextFileTest, RandomTextsWithAttributesAndIndentsComeBackUnchanged) {
    std::mt19937 rng(1991);
    // 0xFF is in the pool together with 1, 0, '_' and '.', so plain characters often fall into the
    // shape of an escape pair and must come back as characters. Blanks are there to give gaps and
    // line ends to trim.
    const std::string pool = std::string("abcxyz019_.<>-: ") + "\xA0\xA1\xE0\xEF\x80\x9F\xFF\xF0";
    for (int round = 0; round < 30; round++) {
        SCOPED_TRACE(round);
        text_clear(&text);
        int lines = 1 + (int)(rng() % 60);
        for (int i = 0; i < lines; i++) {
            int indent = (int)(rng() % 40);
            // Indent and text share the limit of one line. The + 1 lets the remainder reach the
            // full length, and about a quarter of the lines are set to it outright.
            int len = (int)(rng() % (LINE_MAX_CHARS - indent + 1));
            if (rng() % 4 == 0) len = LINE_MAX_CHARS - indent;   // full lines too
            char chars[256] = {0};
            uint8_t attrs[256] = {0};
            for (int k = 0; k < len; k++) {
                chars[k] = pool[rng() % pool.size()];
                attrs[k] = (uint8_t)(rng() % 16);
            }
            // A line does not end in blanks, and a blank line has no indent
            // (the stored form keeps neither).
            while (len > 0 && chars[len - 1] == ' ') { chars[--len] = 0; attrs[len] = 0; }
            // Trimming can leave nothing, and then the indent goes too, since a line of blanks
            // alone comes back from the file as an empty line with indent 0.
            if (len == 0) indent = 0;
            line_insert(&text, indent, chars, attrs);
            text_next(&text);
        }
        std::vector<std::string> before = decoded(&text);
        ASSERT_EQ(text_save(&text, at("r.txt").c_str()), 1);
        TextBuffer back;
        text_init(&back);
        ASSERT_EQ(text_load(&back, at("r.txt").c_str()), 1);
        std::vector<std::string> after = decoded(&back);
        ASSERT_EQ(after.size(), before.size());
        // Fatal, so a round stops at its first differing line and does not report every line after
        // it.
        for (size_t i = 0; i < before.size(); i++) ASSERT_EQ(after[i], before[i]) << "line " << i;
        // From then on the bytes stay the same.
        ASSERT_EQ(text_save(&back, at("r2.txt").c_str()), 1);
        // The comparison starts with the second file: the first load may bring escapes into
        // another form that looks the same, and only what was saved after that has to repeat byte
        // for byte.
        std::string bytes = slurp(at("r2.txt"));
        ASSERT_EQ(text_load(&back, at("r2.txt").c_str()), 1);
        ASSERT_EQ(text_save(&back, at("r3.txt").c_str()), 1);
        EXPECT_EQ(slurp(at("r3.txt")), bytes);
        text_clear(&back);
    }
}

}  // namespace
