// The spelling checker: loading the grammar and the dictionaries (good,
// missing, damaged), the packed code streams and the block cache, the word
// check with its morphology rules, and the working dictionary.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "spelling_fixture.h"
#include "machine_reset.h"
#include "platform/pc.h"
#include "spelling/dict_build.h"
#include "spelling/dictionary.h"
#include "spelling/spell_menu.h"
#include "spelling/word_check.h"
#include "spelling/work_dict.h"
#include "text/text_store.h"

namespace {

// A small grammar and dictionary that shows each rule of the check.
const char* kSource = R"(
highest 300
class 256 10 800000      # capitalised only
class 257 110 400000     # takes не
empty 5
ending -   1 10:24 85 86 110:23
ending а   1 10:24
ending у   1 10:24
ending ом  1
ending ами 1
ending ый  70 70:19 110:23
ending ого 70
ending и   85:20 86 5
ending ю   120:1 121
ending ть  120:1 121
word дом 1
word кот 1
word москв 256
word добр 70
word русск 85
word немецк 86
word красив 257
word мо 120
word по 121
word абвгдежзийклмнопрстуфхцчшщъыьэю 1
)";

// Words stand as UTF-8 in this source, while the checker and its files work on CP866 bytes, one
// byte to a letter. Everything handed to the checker goes through this conversion first.
std::string cp(const char* utf8) { return e2e_cp866(utf8); }

// The bytes of the grammar file, the block file and the index file, kept in memory so that a test
// can damage or shorten them before writing them out.
struct Built {
    std::string gram, voc, vmp;
};

// Runs the source through the real builder, so the tests follow any change of the file format. A
// failure is reported by EXPECT and does not stop the test, so the strings returned may then be
// empty.
Built build(const std::string& source) {
    BuildGrammar g;
    std::vector<BuildStem> stems;
    std::string error;
    EXPECT_TRUE(dict_parse_source(source, g, stems, &error)) << error;
    Built b;
    b.gram = dict_build_grammar(g, &error);
    EXPECT_FALSE(b.gram.empty()) << error;
    long dropped = 0;
    EXPECT_TRUE(dict_build_dictionary(stems, b.voc, b.vmp, &error, &dropped)) << error;
    return b;
}

// Runs in a scratch directory with no data directory, so that only the
// files put there are found.
class SpellingFiles : public SpellingScratch {
protected:
    // Writes the same dictionary under the resident names, the disk names or both, and the grammar
    // in either case. With only one flag set, the answers can come from that dictionary alone.
    void put_all(const Built& b, bool resident, bool disk) {
        dir.write("SKR-GRAM.DAT", b.gram);
        if (resident) {
            dir.write("SKR-RES.VOC", b.voc);
            dir.write("SKR-RES.VMP", b.vmp);
        }
        if (disk) {
            dir.write("SKR-RUS.VOC", b.voc);
            dir.write("SKR-RUS.VMP", b.vmp);
        }
    }
    // Returns the result of the disk dictionary only. The resident load may fail, as it does in
    // tests that put only the disk files, and they still expect 1 here.
    int load_both() {
        dictionary_load_main("SKR-RES.VOC", "SKR-RES.VMP");
        return dictionary_load_second("SKR-RUS.VOC", "SKR-RUS.VMP");
    }
};

TEST_F(SpellingFiles, LoadsGoodFilesAndAcceptsTheirWords) {
    put_all(build(kSource), true, true);
    EXPECT_EQ(dictionary_load_main("SKR-RES.VOC", "SKR-RES.VMP"), 1);
    EXPECT_EQ(dictionary_load_second("SKR-RUS.VOC", "SKR-RUS.VMP"), 1);
    EXPECT_NE(spell_check_word(cp("дом").c_str()), 0);
    EXPECT_EQ(spell_check_word(cp("дим").c_str()), 0);
}

TEST_F(SpellingFiles, GrammarIsReadOnce) {
    put_all(build(kSource), true, true);
    ASSERT_EQ(grammar_load(), 1);
    dir.write("SKR-GRAM.DAT", "");  // a second read would now fail
    EXPECT_EQ(grammar_load(), 1);
    // Loading the dictionaries must also make do with the grammar in memory, since its file is
    // empty by now.
    EXPECT_EQ(load_both(), 1);
}

TEST_F(SpellingFiles, MissingOrDamagedFilesTurnSpellingOff) {
    Built b = build(kSource);
    std::string claims_more = b.vmp;
    // Raises the first byte of the index by 5 and leaves the file length as it was, so the index
    // promises more than follows. The cast makes the sum start from an unsigned byte where char is
    // signed.
    claims_more[0] = char(uint8_t(claims_more[0]) + 5);
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        // The results expected from the two load calls, 1 for loaded and 0 for refused. They are
        // separate because one dictionary can fail while the other still serves.
        int main, second;
    } cases[] = {
        {"no grammar", {{"SKR-RES.VOC", b.voc}, {"SKR-RES.VMP", b.vmp}, {"SKR-RUS.VOC", b.voc}, {"SKR-RUS.VMP", b.vmp}}, 0, 0},
        {"short grammar", {{"SKR-GRAM.DAT", b.gram.substr(0, b.gram.size() - 3)}, {"SKR-RUS.VOC", b.voc}, {"SKR-RUS.VMP", b.vmp}}, 0, 0},
        {"grammar header only", {{"SKR-GRAM.DAT", b.gram.substr(0, 5)}, {"SKR-RUS.VOC", b.voc}, {"SKR-RUS.VMP", b.vmp}}, 0, 0},
        {"disk index claims more", {{"SKR-GRAM.DAT", b.gram}, {"SKR-RUS.VOC", b.voc}, {"SKR-RUS.VMP", claims_more}}, 0, 0},
        {"no disk index", {{"SKR-GRAM.DAT", b.gram}, {"SKR-RES.VOC", b.voc}, {"SKR-RES.VMP", b.vmp}, {"SKR-RUS.VOC", b.voc}}, 1, 0},
        {"resident index claims more", {{"SKR-GRAM.DAT", b.gram}, {"SKR-RES.VOC", b.voc}, {"SKR-RES.VMP", claims_more}, {"SKR-RUS.VOC", b.voc}, {"SKR-RUS.VMP", b.vmp}}, 0, 1},
        {"resident blocks missing", {{"SKR-GRAM.DAT", b.gram}, {"SKR-RES.VOC", b.voc.substr(0, 100)}, {"SKR-RES.VMP", b.vmp}, {"SKR-RUS.VOC", b.voc}, {"SKR-RUS.VMP", b.vmp}}, 0, 1},
        {"only the disk dictionary", {{"SKR-GRAM.DAT", b.gram}, {"SKR-RUS.VOC", b.voc}, {"SKR-RUS.VMP", b.vmp}}, 0, 1},
    };
    for (const Case& c : cases) {
        // A fresh directory for each case, so that a file left by the case before cannot stand in
        // for one that this case leaves out.
        E2eDir scratch;
        ASSERT_EQ(dos_chdir(scratch.path.c_str()), 0);
        for (auto& [name, bytes] : c.files) scratch.write(name, bytes);
        // What an earlier case loaded stays in memory until it is unloaded, and would answer in
        // place of this case's files.
        dictionary_unload_all();
        EXPECT_EQ(dictionary_load_main("SKR-RES.VOC", "SKR-RES.VMP"), c.main) << c.what;
        EXPECT_EQ(dictionary_load_second("SKR-RUS.VOC", "SKR-RUS.VMP"), c.second) << c.what;
        if (!c.main) {
            EXPECT_EQ(resident_dictionary.index, nullptr) << c.what;
        }
        // The disk dictionary has a file handle besides its index. A load that fails halfway, as
        // in "no disk index" where the block file is there, must leave neither behind.
        if (!c.second) {
            EXPECT_EQ(disk_dictionary.index, nullptr) << c.what;
            EXPECT_EQ(disk_dictionary.handle, -1) << c.what;
        }
        // Whatever loaded answers; what did not load finds nothing.
        EXPECT_EQ(spell_check_word(cp("дом").c_str()) != 0, c.main || c.second) << c.what;
        // Steps out of the case's directory before its object is destroyed at the end of the
        // round.
        ASSERT_EQ(dos_chdir(dir.path.c_str()), 0);
    }
}

TEST_F(SpellingFiles, GarbageFilesNeverCrashTheCheck) {
    // The fixed seed gives the same damage in every run, so a failing round can be repeated.
    std::mt19937 rng(7);
    Built b = build(kSource);
    for (int round = 0; round < 200; ++round) {
        std::string gram = b.gram, voc = b.voc, vmp = b.vmp;
        // The rounds take turns: 0, 3, 6 damage the grammar, 1, 4, 7 the blocks and 2, 5, 8 the
        // index. The other two files stay good, so that the damage is met behind loads that
        // succeed.
        std::string* target = round % 3 == 0 ? &gram : round % 3 == 1 ? &voc : &vmp;
        // In the block file the bytes before the first block are left alone. The positions drawn
        // run from start to the last byte, so the file must be longer than start; the same place
        // may be hit twice.
        size_t start = round % 3 == 1 ? DICT_FIRST_BLOCK_OFFSET : 0;
        for (int k = 0; k < 6; ++k)
            (*target)[start + rng() % (target->size() - start)] = char(rng());
        put_all({gram, voc, vmp}, true, true);
        dictionary_unload_all();
        // The result is not looked at, because a damaged file may be refused or may load. The
        // words after it then take different ways through the check: plain, with an ending,
        // capitalised, with «не», reflexive, with «по-» and doubled.
        load_both();
        for (const char* w : {"дом", "домами", "Москва", "некрасивый", "моюсь", "по-русски", "добрый-предобрый"})
            spell_check_word(cp(w).c_str());
    }
}

TEST(SpellingCodes, PutThenGetLeavesTheNeighboursAlone) {
    for (int k = 0; k < 40; ++k) {
        // All bits clear, all bits set, and the two alternating patterns 10101 and 01010, so that
        // each of the five bits is written both as 0 and as 1.
        for (uint8_t code : {uint8_t(0), uint8_t(31), uint8_t(0x15), uint8_t(0x0A)}) {
            // 40 bytes hold 64 codes of five bits. The highest one touched is number 40, the right
            // neighbour of code 39, which ends in byte 25.
            uint8_t stream[40];
            for (int i = 0; i < 40; ++i) stream[i] = uint8_t(i * 37 + 11);
            // Code 0 has no left neighbour; the 0 put in its place is not compared later.
            uint8_t before = k ? packed_code_get(stream, k - 1) : 0, after = packed_code_get(stream, k + 1);
            packed_code_put(stream, k, code);
            EXPECT_EQ(packed_code_get(stream, k), code) << k;
            if (k) {
                EXPECT_EQ(packed_code_get(stream, k - 1), before) << k;
            }
            EXPECT_EQ(packed_code_get(stream, k + 1), after) << k;
        }
    }
    // Most significant bit first: codes 1, 2 are 00001 00010.
    uint8_t s[4] = {};
    packed_code_put(s, 0, 1);
    packed_code_put(s, 1, 2);
    // The ten bits 0000100010 fall into bytes as 00001000 and 10 followed by zeros, which is 0x08
    // and 0x80. The second code crosses the byte border, three bits before it and two behind.
    EXPECT_EQ(s[0], 0x08);
    EXPECT_EQ(s[1], 0x80);
}

TEST_F(SpellingFiles, BlockCacheReadsARangeOnceAndWideRangesBlockByBlock) {
    // One group of stems long enough for many blocks.
    std::string source = "ending - 1\n";
    for (int i = 0; i < 700; ++i) {
        std::string w = cp("до");
        for (int v = i, k = 0; k < 3; ++k, v /= 20) w += char(0xA0 + v % 16 + (v % 20 >= 16 ? 0x40 : 0));
        source += "word " + e2e_utf8(w) + " 1\n";
    }
    put_all(build(source), false, true);
    ASSERT_EQ(load_both(), 1);
    // The small cache alone, as when the heap has no room for the pieces.
    block_cache.keep = false;
    uint32_t reads = block_cache.reads;
    dictionary_block_fetch(disk_dictionary, 2, 5, 10);
    EXPECT_EQ(block_cache.reads, reads + 1);
    EXPECT_EQ(block_cache.first, 2u);
    EXPECT_EQ(block_cache.count, 9u);
    dictionary_block_fetch(disk_dictionary, 2, 9, 10);
    dictionary_block_fetch(disk_dictionary, 2, 2, 2);
    EXPECT_EQ(block_cache.reads, reads + 1);
    dictionary_block_fetch(disk_dictionary, 0, 40, 32);
    EXPECT_EQ(block_cache.reads, reads + 2);
    EXPECT_EQ(block_cache.first, 40u);
    EXPECT_EQ(block_cache.count, 1u);
    // Every stem of the group is found through the index and the blocks.
    for (int i = 0; i < 700; i += 37) {
        std::string w = cp("до");
        for (int v = i, k = 0; k < 3; ++k, v /= 20) w += char(0xA0 + v % 16 + (v % 20 >= 16 ? 0x40 : 0));
        EXPECT_NE(spell_check_word(w.c_str()), 0) << i;
        w += char(0xE0);
        EXPECT_EQ(spell_check_word(w.c_str()), 0) << i;
    }
    block_cache.keep = true;
}

TEST_F(SpellingFiles, MorphologyRules) {
    put_all(build(kSource), false, true);
    ASSERT_EQ(load_both(), 1);
    std::string long80(80, char(0xA0)), long81(81, char(0xA0));
    struct Case {
        std::string word;
        bool accepted;
        bool looked_up;
    } cases[] = {
        {cp("дом"), true, true},
        {cp("домами"), true, true},
        {cp("домы"), false, true},
        {cp("кое-что"), true, false},
        {cp("кто-нибудь"), true, false},
        {cp("что-либо"), true, false},
        {cp("где-то"), true, false},
        {cp("кое-стол"), false, false},
        {cp("стол-то"), false, false},
        {cp("добрый-предобрый"), true, true},
        {cp("добрый-презлой"), false, false},
        {cp("дом-предом"), false, true},      // the doubled word needs a class of 67..100
        {cp("по-русски"), true, true},
        {cp("по-немецки"), false, true},      // «немецки» takes no «по-»
        {cp("немецки"), true, true},
        {cp("добрый-дом"), true, true},       // compound: first part 67..100
        {cp("дом-кот"), true, true},          // compound: both words known
        {cp("дом-дим"), false, true},
        {cp("МОСКВА"), true, true},
        {cp("Москва"), true, true},
        {cp("москва"), false, true},          // capitalised only
        {cp("моСква"), true, false},
        {cp("ДОМ"), true, true},
        {cp("ёлка"), true, false},
        {cp("Ёлка"), true, false},
        {long81, true, false},
        {long80, false, true},
        {cp("некрасивый"), true, true},       // the class takes не
        {cp("недом"), false, true},
        {cp("моюсь"), true, true},            // reflexive form of 120
        {cp("поюсь"), false, true},           // 121 has none
        {cp("поюсь") + "x", true, false},     // Latin letters: not checked
        {cp("5-го"), true, false},
        {cp("5-ого"), true, false},
        {cp("5-ий"), true, false},
        {cp("5-дом"), false, false},
        {cp("А.Москва"), true, true},         // an initial is passed over
        {cp("дом."), true, true},
        {cp("-дом"), true, false},
        {cp("до--м"), true, false},
        {cp("дом,"), true, false},
        {cp("и"), true, true},                // all ending: the empty-stem classes
        // A stem is looked up cut to 29 letters.
        {cp("абвгдежзийклмнопрстуфхцчшщъыьэю"), true, true},
        {cp("абвгдежзийклмнопрстуфхцчшщъыьяя"), true, true},
        {cp("абвгдежзийклмнопрстуфхцчшщъыаа"), false, true},
    };
    for (const Case& c : cases) {
        uint32_t before = word_check_state.lookup_count;
        EXPECT_EQ(spell_check_word(c.word.c_str()) != 0, c.accepted) << e2e_utf8(c.word);
        EXPECT_EQ(word_check_state.lookup_count != before, c.looked_up) << e2e_utf8(c.word);
    }
}

// A stem of 16 or more classes stores their count in an extra code (the
// header's high nibble 0); the check reads all its classes and steps over
// it to the stems behind it in the block.
TEST_F(SpellingFiles, StemsWithManyClasses) {
    std::string source = "ending - 1\nending ом 1\nending ами 2\n";
    std::string many;
    // Adds the classes 3 to 22, twenty of them. Classes 1 and 2, the only ones with endings here,
    // are left out, so these twenty never match by themselves.
    for (int k = 3; k <= 22; ++k) many += " " + std::to_string(k);
    source += "word кот" + many + " 1\n";      // 21 classes, the matching one last
    source += "word кон" + many + "\n";        // 20 classes, none matching
    source += "word кор 2\nword костер 1\n";  // after them in the same block
    put_all(build(source), false, true);
    ASSERT_EQ(load_both(), 1);
    // «котами» fails because «ами» belongs to class 2, which «кот» lacks, and «кором» because
    // «кор» has class 2 only. «копом» has no stem at all.
    struct Case { const char* word; bool accepted; } cases[] = {
        {"котом", true}, {"котами", false}, {"коном", false}, {"корами", true},
        {"кором", false}, {"костером", true}, {"копом", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spell_check_word(cp(c.word).c_str()) != 0, c.accepted) << c.word;
}

// The check starts at the cursor and a key typed ahead asks whether to
// stop; ESC stops with the cursor behind the word just read.  Both count
// characters, although a font switch stands before them in the line.
TEST_F(SpellingFiles, AKeyTypedAheadStopsTheCheck) {
    put_all(build(kSource), false, true);
    ASSERT_EQ(load_both(), 1);
    machine_reset_for_test(nullptr);
    TextBuffer t{};
    text_init(&t);
    // The literal is split after \xFF because a hex escape takes in all hex digits that follow,
    // and the 1 would become part of it. The switch is two stored bytes but no character.
    line_insert_stored(&t, 1, ("\xFF" "1" + cp("дом кот дим")).c_str());
    text_move_top(&t);
    // Columns count from 1: «дом» is 1 to 3, the space 4, and «кот» starts at 5.
    t.column = 1 + 4;   // on «кот»
    ASSERT_TRUE(pc_keys_script("{ESC}"));
    // This is the key found waiting, which brings up the question; the scripted ESC above is the
    // answer to it.
    bios_key_push(Keystroke{30, 'a', 0});
    EXPECT_EQ(spell_check_text(&t), 1);
    // The key script is not part of the fixture, so it is taken away here and cannot feed a later
    // test.
    pc_keys_script(nullptr);
    EXPECT_EQ(t.line_no, 0);
    EXPECT_EQ(t.column, 1 + 7);   // behind «кот», the first word read
    text_clear(&t);
}

TEST_F(SpellingFiles, CandidatesOfShortAndLongWords) {
    put_all(build(kSource), false, true);
    ASSERT_EQ(load_both(), 1);
    struct Case { const char* word; uint16_t mark; bool expected; } cases[] = {
        {"моюсь", MARK_SJA_REFLEXIVE, true},
        {"юсь", MARK_SJA_REFLEXIVE, false},   // three letters: only the plain walk
        {"мылся", MARK_SJA_REFLEXIVE, true},
        {"бойся", MARK_SJA_AFTER, true},
        {"йся", MARK_SJA_AFTER, false},
        {"некот", MARK_NE, true},
        {"нет", MARK_NE, false},
    };
    for (const Case& c : cases) {
        candidates_collect(cp(c.word).c_str(), 0);
        bool found = false;
        for (int i = 0; i < word_check_state.candidate_count; ++i) found = found || (word_check_state.candidates[i].marks & c.mark);
        EXPECT_EQ(found, c.expected) << c.word;
    }
}

TEST_F(SpellingFiles, WorkingDictionaryKeepsSortedCapitals) {
    // Before the first Load nothing is kept.
    work_dictionary_insert(cp("дом").c_str());
    EXPECT_EQ(work_dictionary_contains(cp("дом").c_str()), 0);
    work_dictionary_load("NOSUCH.TXT");  // creates the empty block all the same
    ASSERT_NE(work_dictionary.text, nullptr);
    EXPECT_EQ(work_dictionary.used, 0);
    work_dictionary_insert(cp("Б").c_str());
    work_dictionary_insert(cp("а").c_str());
    work_dictionary_insert(cp("В").c_str());
    EXPECT_EQ(std::string(work_dictionary.text, work_dictionary.used), cp("А") + '\0' + cp("Б") + '\0' + cp("В") + '\0');
    work_dictionary_clear();
    work_dictionary_insert(cp("дом").c_str());
    work_dictionary_insert(cp("ДОМ").c_str());
    EXPECT_EQ(std::string(work_dictionary.text, work_dictionary.used), cp("ДОМ") + '\0');
    EXPECT_EQ(work_dictionary_contains(cp("Дом").c_str()), 1);
    work_dictionary_delete(cp("кот").c_str());
    EXPECT_EQ(std::string(work_dictionary.text, work_dictionary.used), cp("ДОМ") + '\0');
    work_dictionary_delete(cp("дОм").c_str());
    EXPECT_EQ(work_dictionary.used, 0);
}

TEST_F(SpellingFiles, WorkingDictionaryAgreesWithASortedSet) {
    work_dictionary_load("NOSUCH.TXT");
    std::mt19937 rng(3);
    std::set<std::string> model;
    for (int i = 0; i < 3000; ++i) {
        std::string w;
        for (int n = 1 + int(rng() % 6); n > 0; --n) w += char(0x80 + rng() % 8);
        switch (rng() % 3) {
        case 0:
        case 1:
            work_dictionary_insert(w.c_str());
            model.insert(w);
            break;
        case 2:
            work_dictionary_delete(w.c_str());
            model.erase(w);
            break;
        }
        std::string probe;
        for (int n = 1 + int(rng() % 6); n > 0; --n) probe += char(0x80 + rng() % 8);
        ASSERT_EQ(work_dictionary_contains(probe.c_str()), int(model.count(probe))) << i;
    }
    std::string expected;
    for (auto& w : model) expected += w + '\0';
    EXPECT_EQ(std::string(work_dictionary.text, work_dictionary.used), expected);
}

TEST_F(SpellingFiles, WorkingDictionaryFilesAndItsLimit) {
    dir.write("WORDS.TXT", cp("кот\r\n\r\nдом\r\nКот\r\n"));
    work_dictionary_save("OUT.TXT");  // no block yet: nothing written
    EXPECT_FALSE(dir.exists("OUT.TXT"));
    work_dictionary_load("WORDS.TXT");
    work_dictionary_load("WORDS.TXT");  // no duplicates
    work_dictionary_save("OUT.TXT");
    EXPECT_EQ(dir.read("OUT.TXT"), cp("ДОМ\r\nКОТ\r\n"));
    work_dictionary_save("/nonexistent/dir/OUT.TXT");  // silently nothing
    // A full block refuses further words.
    work_dictionary_clear();
    std::string w(199, char(0x80));
    for (int i = 0; i < 300; ++i) {
        w[0] = char(0x80 + i % 32);
        w[1] = char(0x80 + i / 32);
        work_dictionary_insert(w.c_str());
    }
    EXPECT_LE(work_dictionary.used, WORK_DICT_SIZE);
    EXPECT_EQ(work_dictionary.used, 204 * 200);
}

}  // namespace
