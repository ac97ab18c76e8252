// The dictionary builder: makes the grammar file and the dictionary files
// (blocks and index) from a grammar and stems given as records.  The build
// tool uses it on the shipped sources; tests use it for small dictionaries.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct BuildPair { int base; int bit; };   // bit 0: none, 1..32: mask bit bit-1
struct BuildEnding {
    std::string ending;                    // CP866, markers "A" "B" "C" allowed; "" the empty ending
    std::vector<BuildPair> pairs;
};
struct BuildGrammar {
    std::vector<BuildEnding> endings;
    std::vector<std::pair<int, uint32_t>> extended;  // classes 256, 257, ...: base, feature mask
    std::vector<int> empty_stem;                     // classes of a word that is all ending
    int highest_class = 1023;
};
struct BuildStem {
    std::string stem;                      // CP866 lowercase letters а..я
    std::vector<int> classes;              // 0..1023
};

// The bytes of SKR-GRAM.DAT; empty with `error` set when it cannot be built.
std::string dict_build_grammar(const BuildGrammar& g, std::string* error);
// The bytes of a .VOC and its .VMP.  Stems that cannot be stored are left
// out and counted in *dropped; those of them made of letters а..я (more
// stems sharing their first six letters than two pages hold) go into
// *left_out, for another dictionary to take.  False with `error` when the
// result would not fit the format.
bool dict_build_dictionary(std::vector<BuildStem> stems, std::string& voc, std::string& vmp,
                           std::string* error, long* dropped,
                           std::vector<BuildStem>* left_out = nullptr);

// Reads the source form (UTF-8 text):
//   ending <ending or -> <class>[:<bit>] ...
//   class <number> <base> <mask in hex>       (extended classes, in order from 256)
//   empty <class> ...
//   highest <class>
//   word <stem> <class> ...
// "#" starts a comment.  False with `error` (and the line) on a bad line.
bool dict_parse_source(const std::string& utf8, BuildGrammar& g, std::vector<BuildStem>& stems,
                       std::string* error);
