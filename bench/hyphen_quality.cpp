// How the hyphenation test compares with the Russian TeX patterns of
// libhyphen on the words of a Russian text: the share of the breaks the test
// allows that the patterns also allow, and the share of the pattern breaks
// the test finds.  Both sides keep two letters before and after a break.
//
//   hyphen_quality [patterns.dic]    (default /usr/share/hyphen/hyph_ru_RU.dic)
#include <hyphen.h>
#include <iconv.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "format_corpus.h"
#include "text/chars.h"
#include "text/para.h"

namespace {

// The words of the text: runs of Cyrillic letters, in lower case, CP866.
std::set<std::string> words_of(const std::vector<std::string>& lines) {
    std::set<std::string> words;
    for (const std::string& l : lines) {
        std::string w;
        for (size_t i = 0; i <= l.size(); ++i) {
            int c = i < l.size() ? uint8_t(l[i]) : 0;
            if (c && (char_is_cyrillic(c) || c == 0xF0)) {
                w += char(char_lower(c));
            } else {
                if (w.size() >= 4) words.insert(w);
                w.clear();
            }
        }
    }
    return words;
}

std::string convert(iconv_t cd, const std::string& in) {
    std::string out(in.size() * 4 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    size_t left = in.size(), room = out.size();
    char* dst = out.data();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &left, &dst, &room) == size_t(-1)) return {};
    out.resize(out.size() - room);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const char* dic = argc > 1 ? argv[1] : "/usr/share/hyphen/hyph_ru_RU.dic";
    HyphenDict* dict = hnj_hyphen_load(dic);
    if (!dict) {
        std::fprintf(stderr, "cannot load %s\n", dic);
        return 1;
    }
    // The patterns name their encoding on their first line.
    iconv_t to_dict = iconv_open(dict->cset, "CP866");
    if (to_dict == iconv_t(-1)) {
        std::fprintf(stderr, "no conversion to %s\n", dict->cset);
        return 1;
    }
    std::set<std::string> words = words_of(format_corpus::lines(1));
    long ours = 0, theirs = 0, both = 0;
    std::vector<uint8_t> attrs(300, 0);
    for (const std::string& w : words) {
        if (w.size() > 250) continue;
        std::string dw = convert(to_dict, w);
        if (dw.size() != w.size()) continue;   // one byte a letter on both sides
        std::vector<char> hyphens(dw.size() + 5, 0);
        char** rep = nullptr;
        int* pos = nullptr;
        int* cut = nullptr;
        hnj_hyphen_hyphenate3(dict, dw.c_str(), int(dw.size()), hyphens.data(), nullptr, &rep,
                              &pos, &cut, 2, 2, 2, 2);
        std::string image = "   " + w + "   ";
        for (size_t i = 2; i + 2 <= w.size(); ++i) {
            bool a = hyphen_break_allowed(image.c_str(), attrs.data(), int(3 + i)) != 0;
            bool b = (hyphens[i - 1] & 1) != 0;   // a break after letter i - 1
            ours += a;
            theirs += b;
            both += a && b;
        }
        std::free(rep);
        std::free(pos);
        std::free(cut);
    }
    std::printf("words: %zu\n", words.size());
    std::printf("breaks allowed by the test: %ld, by the patterns: %ld, by both: %ld\n", ours,
                theirs, both);
    std::printf("share of the test's breaks the patterns allow: %.1f%%\n",
                ours ? 100.0 * double(both) / double(ours) : 0.0);
    std::printf("share of the pattern breaks the test finds:    %.1f%%\n",
                theirs ? 100.0 * double(both) / double(theirs) : 0.0);
    iconv_close(to_dict);
    hnj_hyphen_free(dict);
    return 0;
}
