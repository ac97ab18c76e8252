// The word check: whether one word is acceptable Russian, through fixed rules
// for capitals, hyphens, particles and question words and otherwise through
// the grammar's tree of reversed endings and the dictionaries.
#pragma once
#include <cstdint>

// Marks that travel with a word or a split into the class test.
enum WordMarks : uint16_t {
    MARK_SJA_REFLEXIVE = 0x0001,   // "сь"/"ся" after a vowel or "ьтмл", taken off
    MARK_SJA_AFTER = 0x0002,       // "ся" after "йеоумяюхи", taken off
    MARK_PO_HYPHEN = 0x0004,       // the second part of «по-»
    MARK_COMPOUND_FIRST = 0x0010,  // the first part of a compound, first try
    MARK_DOUBLED = 0x0040,         // the first part of «X-преX»
    MARK_NE = 0x0080,              // a leading "не" taken off
    MARK_FIRST_CAPITAL = 0x0200,
    MARK_ALL_CAPITALS = 0x0300,
};

// What word_normalise found in the word last normalised.
struct WordCounters {
    int16_t length = 0;
    int16_t latin = 0;
    int16_t capitals = 0;
    int16_t hyphen = -1;
    int16_t digits_before_hyphen = 0;
    int16_t first_capital = 0;
};

enum { STEM_MAX = 29, CANDIDATES_MAX = 30, WORD_MAX = 80 };
struct StemCandidate {
    int16_t length;
    char letters[STEM_MAX + 1];
    uint16_t class_list;
    uint16_t marks;
};

// 0 unknown, nonzero acceptable (CP866, 0-terminated).
int spell_check_word(const char* word);
// Lowers and copies the word into out (82 bytes); 1 a word, 0 not a word.
int word_normalise(const char* text, char* out);
bool word_in_list(const char* list, const char* w);
int hyphen_word_check(const char* first, const char* second, int position, uint16_t marks);
int word_lookup(const char* word, uint16_t marks);
void candidates_collect(const char* word, uint16_t marks);
void ending_tree_walk(const char* letters, int depth, uint16_t node, uint16_t marks);
void candidate_add(const char* letters, int length, uint16_t list, uint16_t marks);
bool class_list_has(uint16_t list, int k);
int class_compatible(int k, uint16_t list, uint16_t marks);
struct Dictionary;
struct BlockRange { uint32_t first = 0; int32_t count = 0; };
BlockRange index_range_lookup(const Dictionary& d, const char* stem, int length);
int candidates_search(Dictionary& d);

// Dictionary look-ups made so far (tests: a rule that needs none makes none).
struct WordCheckState {
    WordCounters counters = {};
    StemCandidate candidates[CANDIDATES_MAX] = {};
    int16_t candidate_count = 0;
    uint32_t lookup_count = 0;
};
extern WordCheckState word_check_state;
