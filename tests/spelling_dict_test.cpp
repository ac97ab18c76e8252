// The spelling dictionaries as the builder lays them out and the check
// finds their stems, and as the build makes them from the Russian hunspell
// dictionary and the program ships them: the words a user writes, hyphenated
// ones among them, are accepted and misspellings are not.  Without
// hunspell-ru no dictionary is built and the tests of the shipped
// dictionaries are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "spelling_fixture.h"
#include "platform/pc.h"
#include "spelling/dict_build.h"
#include "spelling/dictionary.h"
#include "spelling/word_check.h"
#include "spelling/work_dict.h"

namespace {

// Stems of 12 letters take 9 bytes each with one class: 7 fill a block, 112
// a page.  The first block of a dictionary is the second of its page.
struct StemRun {
    const char* prefix;  // six letters (UTF-8)
    int stems;           // prefix + six letters counting up
    const char* extra;   // further stems of the run, space-separated ("" none)
};
struct Layout {
    const char* what;
    std::vector<StemRun> runs;
    bool left_out;  // more stems share six letters than two pages hold
};

// The 5-bit letters а..я as CP866 bytes.
char letter(int code) { return char(code < 16 ? 0xA0 + code : 0xE0 + code - 16); }

std::string counted_stem(const std::string& prefix, int k) {
    std::string s = prefix;
    for (int d = 5; d >= 0; --d) s += letter((k >> (5 * d)) & 31);
    return s;
}

// Builds the dictionary from a scratch directory with nothing else in it;
// the stems the disk dictionary leaves out go into a resident one.
class LaidOutDictionary : public SpellingScratch {};

TEST_F(LaidOutDictionary, EveryStemIsFoundWhereverItsRunFallsOnThePages) {
    const Layout layouts[] = {
        // 20 blocks of "элеват" reach into the second page; the 30 blocks of
        // "электр" after them would reach a third page if they went on there.
        {"a run that begins inside a page and needs two more",
         {{"элеват", 140, ""}, {"электр", 210, "элек элект электр электра электрон"}}, false},
        // The group opens the dictionary one block into its page: 32 blocks
        // need the whole page after it and the next.
        {"a run that opens its group and fills two whole pages", {{"электр", 223, "электр"}}, false},
        // Runs that end on a page's last block and open the next.
        {"runs that meet at a page's edge",
         {{"альфаб", 105, ""}, {"альфад", 112, ""}, {"альфаж", 224, ""}, {"альфак", 3, ""}}, false},
        // Three groups sharing pages, each with a run over a page's edge.
        {"groups after groups",
         {{"абажур", 60, "аб"}, {"вектор", 150, "ве век"}, {"вепрев", 5, ""}, {"гамма", 0, "га гам"},
          {"гаммаа", 200, ""}},
         false},
        // 40 blocks of one beginning: two pages take 32, the rest goes to
        // the resident dictionary.
        {"a run longer than two pages", {{"элеват", 140, ""}, {"электр", 280, ""}}, true},
        // Before "электр" stands "электп": no key lies between them, so the
        // run cannot open a page of its own and two pages hold less of it.
        {"a run with no key between it and the stems before it",
         {{"электп", 140, ""}, {"электр", 210, ""}, {"электс", 20, ""}},
         true},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.what);
        BuildGrammar g;
        g.endings.push_back({"", {{1, 0}}});
        std::vector<BuildStem> stems;
        std::set<std::string> words;
        for (const StemRun& r : layout.runs) {
            std::string prefix = e2e_cp866(r.prefix);
            for (int k = 0; k < r.stems; ++k) words.insert(counted_stem(prefix, k));
            std::string extra = e2e_cp866(r.extra);
            for (size_t at = 0; at < extra.size();) {
                size_t end = extra.find(' ', at);
                if (end == std::string::npos) end = extra.size();
                if (end > at) words.insert(extra.substr(at, end - at));
                at = end + 1;
            }
        }
        for (const std::string& w : words) stems.push_back({w, {1}});
        std::string error, voc, vmp, rvoc, rvmp;
        long dropped = -1;
        std::vector<BuildStem> left_out;
        dir.write("SKR-GRAM.DAT", dict_build_grammar(g, &error));
        ASSERT_TRUE(dict_build_dictionary(stems, voc, vmp, &error, &dropped, &left_out)) << error;
        EXPECT_EQ(dropped, long(left_out.size()));
        EXPECT_EQ(!left_out.empty(), layout.left_out);
        dir.write("SKR-RUS.VOC", voc);
        dir.write("SKR-RUS.VMP", vmp);
        dictionary_unload_all();
        if (!left_out.empty()) {
            std::vector<BuildStem> rest;
            ASSERT_TRUE(dict_build_dictionary(left_out, rvoc, rvmp, &error, &dropped, &rest)) << error;
            EXPECT_TRUE(rest.empty());
            dir.write("SKR-RES.VOC", rvoc);
            dir.write("SKR-RES.VMP", rvmp);
            ASSERT_EQ(dictionary_load_main("SKR-RES.VOC", "SKR-RES.VMP"), 1);
        }
        ASSERT_EQ(dictionary_load_second("SKR-RUS.VOC", "SKR-RUS.VMP"), 1);
        int missing = 0;
        for (const std::string& w : words)
            if (!spell_check_word(w.c_str()) && ++missing <= 5) ADD_FAILURE() << "not found: " << e2e_utf8(w);
        EXPECT_EQ(missing, 0);
        // Neighbours of the stems that are not among them stay unknown.
        for (const StemRun& r : layout.runs) {
            std::string prefix = e2e_cp866(r.prefix);
            for (const std::string& w : {counted_stem(prefix, r.stems), counted_stem(prefix, r.stems) + letter(0),
                                         prefix.substr(0, 5) + letter(31), prefix + letter(31)})
                if (!words.count(w)) {
                    EXPECT_EQ(spell_check_word(w.c_str()), 0) << e2e_utf8(w);
                }
        }
        dir.write("SKR-RES.VOC", "");
        dir.write("SKR-RES.VMP", "");
    }
}

bool dictionaries_built() {
    for (const char* name : {"SKR-GRAM.DAT", "SKR-RES.VOC", "SKR-RES.VMP", "SKR-RUS.VOC", "SKR-RUS.VMP"}) {
        std::string path = std::string(SKR_DATA_BUILD_DIR) + "/" + name;
        int h = dos_open(path.c_str(), DOS_READ);
        if (h < 0) return false;
        dos_close(h);
    }
    return true;
}

// Loads the built dictionaries from the build's data directory, from a
// scratch directory that holds no data files of its own.
class ShippedDictionary : public ::testing::Test {
protected:
    E2eDir dir;
    std::string saved_cwd;
    void SetUp() override {
        if (!dictionaries_built()) GTEST_SKIP() << "no dictionaries in " << SKR_DATA_BUILD_DIR;
        saved_cwd = dos_get_cwd();
        setenv("SKRIBAN_DATA", SKR_DATA_BUILD_DIR, 1);
        ASSERT_EQ(dos_chdir(dir.path.c_str()), 0);
        dictionary_unload_all();
        work_dictionary_reset();
        ASSERT_EQ(dictionary_load_main("SKR-RES.VOC", "SKR-RES.VMP"), 1);
        ASSERT_EQ(dictionary_load_second("SKR-RUS.VOC", "SKR-RUS.VMP"), 1);
    }
    void TearDown() override {
        dictionary_unload_all();
        if (!saved_cwd.empty()) dos_chdir(saved_cwd.c_str());
        unsetenv("SKRIBAN_DATA");
    }
};

TEST_F(ShippedDictionary, AcceptsRussianWordsAndRejectsMisspellings) {
    struct Case {
        const char* word;
        bool accepted;
    } cases[] = {
        // Plain words and their forms, capitals.
        {"стол", true}, {"столами", true}, {"добрый", true}, {"синего", true}, {"читать", true},
        {"небольшой", true}, {"Москва", true}, {"МОСКВА", true},
        // «по-» with the dative of adjectives and possessive pronouns, and
        // with the adverbs in "-ски", "-цки", "-ьи".
        {"по-русски", true}, {"по-английски", true}, {"по-немецки", true}, {"по-человечески", true},
        {"по-мужски", true}, {"по-волчьи", true}, {"по-моему", true}, {"по-своему", true},
        {"по-твоему", true}, {"по-нашему", true}, {"по-вашему", true}, {"по-новому", true},
        {"по-хорошему", true}, {"по-другому", true}, {"по-прежнему", true}, {"по-летнему", true},
        {"по-городскому", true}, {"по-видимому", true}, {"по-настоящему", true}, {"по-латыни", true},
        // Doubled words, compounds, particles and question words.
        {"добрый-предобрый", true}, {"добрая-предобрая", true}, {"французско-русский", true},
        {"испанско-русский", true}, {"сине-зеленый", true}, {"физико-математический", true},
        {"кое-что", true}, {"кто-нибудь", true}, {"где-то", true},
        // «по-» with what makes no such adverb.
        {"по-руски", false}, {"по-моиму", false}, {"по-этому", false}, {"по-тому", false},
        {"по-русскому", false}, {"по-русский", false}, {"по-столу", false}, {"по-добрему", false},
        {"по-синому", false}, {"по-волчему", false}, {"по-волчи", false}, {"по-затихшему", false},
        {"по-мому", false}, {"по-латынь", false}, {"по-новомуся", false}, {"по-новомусь", false},
        {"по-русскися", false}, {"новося-синий", false},
        // Doubled words and compounds that are not.
        {"добрый-презлой", false}, {"стол-престол", false}, {"моему-премоему", false},
        {"доброму-предобрый", false}, {"кое-стол", false}, {"русск-японский", false},
        // Misspellings, and "не" before a noun.
        {"столл", false}, {"молако", false}, {"превет", false}, {"карова", false}, {"недом", false},
        {"некукурузой", false}, {"незапахов", false},
    };
    for (const Case& c : cases) {
        std::string w = e2e_cp866(c.word);
        EXPECT_EQ(spell_check_word(w.c_str()) != 0, c.accepted) << c.word;
    }
}

// Words of a six-letter beginning that many stems share: «электр», «против»,
// «четыре», «высоко» fill pages of their own.
TEST_F(ShippedDictionary, AcceptsTheWordsOfCrowdedBeginnings) {
    struct Case {
        const char* word;
        bool accepted;
    } cases[] = {
        {"электростанция", true}, {"электростанцией", true}, {"электрострикция", true},
        {"электростатический", true}, {"электрума", true}, {"электроэрозионный", true},
        {"электрощитами", true}, {"четырехэтажный", true}, {"четырехъярусная", true},
        {"высокоэффективная", true}, {"противотуманное", true}, {"противоядий", true},
        {"электростанцыя", false}, {"электрощитя", false}, {"четырехэтжный", false},
        {"противотуманое", false},
    };
    for (const Case& c : cases) {
        std::string w = e2e_cp866(c.word);
        EXPECT_EQ(spell_check_word(w.c_str()) != 0, c.accepted) << c.word;
    }
}

// The disk dictionary's pieces kept in memory once read give the very
// answers the small cache gives, reading each piece once: the stems of the
// word list the dictionary was built from, and each with its last letter
// changed, checked both ways.
TEST_F(ShippedDictionary, KeptPiecesGiveTheAnswersOfTheSmallCache) {
    std::ifstream list("/usr/share/hunspell/ru_RU.dic");
    if (!list) GTEST_SKIP() << "no ru_RU.dic";
    std::vector<std::string> words;
    std::string line;
    for (int n = 0; std::getline(list, line); ++n) {
        if (n % 13 != 1) continue;
        std::string w = e2e_cp866(line.substr(0, line.find('/')));
        if (w.empty()) continue;
        words.push_back(w);
        w.back() = w.back() == char(0xAE) ? char(0xA0) : char(0xAE);   // о or а
        words.push_back(w);
    }
    ASSERT_GT(words.size(), 10000u);
    auto answers = [&]() {
        std::string a;
        for (const std::string& w : words) a += spell_check_word(w.c_str()) ? '1' : '0';
        return a;
    };
    block_cache.keep = false;
    std::string small = answers();
    block_cache.keep = true;
    uint32_t reads = block_cache.reads;
    std::string kept = answers();
    uint32_t first_pass = block_cache.reads - reads;
    EXPECT_EQ(kept, small);
    EXPECT_GT(std::count(small.begin(), small.end(), '1'), 5000);
    EXPECT_LE(first_pass, disk_dictionary.kept_count);
    EXPECT_EQ(answers(), small);
    EXPECT_EQ(block_cache.reads - reads, first_pass) << "a kept piece was read again";
}

// What a user sees: with the shipped dictionaries only the misspelt word
// beeps while typing.
TEST(ShippedDictionaryTyping, HyphenatedWordsDoNotBeep) {
    if (!dictionaries_built()) GTEST_SKIP() << "no dictionaries in " << SKR_DATA_BUILD_DIR;
    struct Case {
        const char* keys;
        int bells;
    } cases[] = {
        {"по-русски по-моему по-своему добрый-предобрый кое-что ", 0},
        {"по-руски ", 1},
    };
    for (const Case& c : cases) {
        E2eOptions o;
        o.keys = c.keys;
        o.files = {{"T.TXT", "\r\n"}};
        o.args = {"T.TXT"};
        E2eRun r = e2e_run(o);
        ASSERT_TRUE(r.screen.valid) << c.keys;
        EXPECT_EQ(r.screen.bells, c.bells) << c.keys;
    }
}

}  // namespace
