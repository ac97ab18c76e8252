// The spelling dictionaries as the build makes them from the Russian
// hunspell dictionary and the program ships them: the words a user writes,
// hyphenated ones among them, are accepted and misspellings are not.
// Without hunspell-ru no dictionary is built and these tests are skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e_util.h"
#include "platform/pc.h"
#include "spelling/dictionary.h"
#include "spelling/word_check.h"
#include "spelling/work_dict.h"

namespace {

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
