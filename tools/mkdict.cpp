// Builds the spelling data files: SKR-GRAM.DAT, SKR-RES.VOC/.VMP and
// SKR-RUS.VOC/.VMP.
//
//   skr_mkdict source FILE OUTDIR        from the source form of data/dict/
//   skr_mkdict hunspell AFF DIC OUTDIR   from a suffix-only hunspell dictionary
//   skr_mkdict forms AFF DIC             lists the hunspell forms (CP866, one a
//                                        line, a capitalised word's with its
//                                        capital) to check a built dictionary by
//
// From a hunspell dictionary every word is expanded into its forms; the
// longest common beginning of the forms becomes the stem and the set of
// what follows it the word's paradigm.  The most frequent paradigms become
// classes of the grammar (as many as the class numbers and the 255 pairs of
// an ending's class list allow); the words of the others are stored as
// whole forms.  Words whose hunspell form begins with a capital only accept
// capitalised spellings.  The paradigms of adjectives get the classes the
// word check takes for doubled words and compounds, and adjectives,
// possessive pronouns and adjectives in "-ский" get further stems for the
// adverbs in «по-» («по-новому», «по-моему», «по-русски»), which hunspell
// does not list.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "spelling/dict_build.h"

namespace {

bool write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

std::string read_file(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    ok = bool(in) || in.eof();
    return s.str();
}

bool is_lower(uint8_t c) { return (c >= 0xA0 && c <= 0xAF) || (c >= 0xE0 && c <= 0xEF); }
bool is_upper(uint8_t c) { return c >= 0x80 && c <= 0x9F; }
uint8_t lower(uint8_t c) {
    if (c >= 0x80 && c <= 0x8F) return uint8_t(c + 0x20);
    if (c >= 0x90 && c <= 0x9F) return uint8_t(c + 0x50);
    if (c == 0xF0 || c == 0xF1) return 0xA5;  // ё is written е in the dictionary
    return c;
}

// Writes the grammar and both dictionaries; the resident one gets the
// shortest stems, as many as fit its 64 KB, and the stems the disk one
// cannot hold (too many of them share their first six letters), which the
// check finds there first.
int write_all(const BuildGrammar& g, const std::vector<BuildStem>& stems, const std::string& dir) {
    std::string error;
    std::string gram = dict_build_grammar(g, &error);
    if (gram.empty()) {
        std::fprintf(stderr, "mkdict: %s\n", error.c_str());
        return 1;
    }
    std::string voc, vmp;
    long dropped = 0;
    std::vector<BuildStem> overflow;
    if (!dict_build_dictionary(stems, voc, vmp, &error, &dropped, &overflow)) {
        std::fprintf(stderr, "mkdict: %s\n", error.c_str());
        return 1;
    }
    std::string rvoc, rvmp;
    std::vector<BuildStem> resident_left;
    for (size_t longest = 29; longest > 0; --longest) {
        std::vector<BuildStem> shorter = overflow;
        for (const BuildStem& s : stems)
            if (s.stem.size() <= longest) shorter.push_back(s);
        if (shorter.empty()) break;
        if (dict_build_dictionary(shorter, rvoc, rvmp, &error, nullptr, &resident_left) &&
            rvoc.size() - 2112 < 60000)
            break;
        rvoc.clear();
    }
    if (rvoc.empty()) {
        std::fprintf(stderr, "mkdict: no resident dictionary could be made\n");
        return 1;
    }
    // What the resident dictionary took of the overflow is not lost.
    std::set<std::string> still_out;
    for (const BuildStem& s : resident_left) still_out.insert(s.stem);
    for (const BuildStem& s : overflow)
        if (!still_out.count(s.stem)) --dropped;
    bool ok = write_file(dir + "/SKR-GRAM.DAT", gram) && write_file(dir + "/SKR-RUS.VOC", voc) &&
              write_file(dir + "/SKR-RUS.VMP", vmp) && write_file(dir + "/SKR-RES.VOC", rvoc) &&
              write_file(dir + "/SKR-RES.VMP", rvmp);
    if (!ok) {
        std::fprintf(stderr, "mkdict: cannot write into %s\n", dir.c_str());
        return 1;
    }
    std::fprintf(stderr, "mkdict: %zu stems, %ld left out; disk %zu bytes, resident %zu bytes\n",
                 stems.size(), dropped, voc.size(), rvoc.size());
    return 0;
}

struct Rule {
    std::string strip, add;
    std::vector<std::string> condition;  // one set per character: "^..." excludes, "" any
};

bool condition_matches(const std::vector<std::string>& cond, const std::string& w) {
    if (cond.size() > w.size()) return false;
    size_t at = w.size() - cond.size();
    for (size_t i = 0; i < cond.size(); ++i) {
        const std::string& set = cond[i];
        char c = w[at + i];
        if (set.empty()) continue;
        if (set[0] == '^') {
            if (set.find(c, 1) != std::string::npos) return false;
        } else if (set.find(c) == std::string::npos) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> parse_condition(const std::string& c) {
    std::vector<std::string> out;
    if (c == ".") return out;
    for (size_t i = 0; i < c.size(); ++i) {
        if (c[i] == '[') {
            size_t end = c.find(']', i);
            if (end == std::string::npos) end = c.size();
            out.push_back(c.substr(i + 1, end - i - 1));
            i = end;
        } else if (c[i] == '.') {
            out.push_back("");
        } else {
            out.push_back(std::string(1, c[i]));
        }
    }
    return out;
}

// Whether the CP866 word w ends in the letters of the UTF-8 literal tail.
bool ends_with(const std::string& w, const char* tail) {
    std::string t = CP866(tail);
    return w.size() >= t.size() && w.compare(w.size() - t.size(), t.size(), t) == 0;
}

// Participles make no «по-» adverbs («по-затихшему», «по-делающему»),
// though a few that have become adjectives do.
bool participle(const std::string& w) {
    if (w == CP866("настоящий") || w == CP866("видимый")) return false;
    for (const char* tail : {"ющий", "ящий", "ащий", "ущий", "емый", "имый"})
        if (ends_with(w, tail)) return true;
    // "-вший", "-сший", "-шедший", but not «хороший».
    if (!ends_with(w, "ший") || w.size() < 4) return false;
    return std::strchr(CP866("аеиоуыэюя"), w[w.size() - 4]) == nullptr;
}

std::string lowered(const std::string& s) {
    std::string r = s;
    for (char& c : r) c = char(lower(uint8_t(c)));
    return r;
}

// Builds the dictionaries into dir, or with `list` set only writes every form
// to it.
int from_hunspell(const std::string& aff_path, const std::string& dic_path, const std::string& dir,
                  std::FILE* list = nullptr) {
    bool ok = false;
    std::string aff = cp866_from_utf8(read_file(aff_path, ok));
    if (!ok || aff.empty()) return std::fprintf(stderr, "mkdict: cannot read %s\n", aff_path.c_str()), 1;
    std::string dic = cp866_from_utf8(read_file(dic_path, ok));
    if (!ok || dic.empty()) return std::fprintf(stderr, "mkdict: cannot read %s\n", dic_path.c_str()), 1;
    std::map<char, std::vector<Rule>> rules;
    {
        std::istringstream in(aff);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream f(line);
            std::vector<std::string> w;
            for (std::string x; f >> x;) w.push_back(x);
            if (w.size() >= 5 && w[0] == "SFX" && w[1].size() == 1) {
                Rule r;
                r.strip = w[2] == "0" ? "" : lowered(w[2]);
                r.add = w[3] == "0" ? "" : lowered(w[3]);
                r.condition = parse_condition(lowered(w[4]));
                rules[w[1][0]].push_back(r);
            }
        }
    }
    struct Word {
        std::string lemma;
        std::string stem;
        std::string paradigm;
        std::vector<std::string> forms;  // sorted
        bool capital;
        int adjective;  // 1: dative in "ому", 2: in "ему", 0: not an adjective
        bool has(const std::string& f) const { return std::binary_search(forms.begin(), forms.end(), f); }
    };
    std::vector<Word> words;
    std::map<std::string, long> frequency;
    std::istringstream in(dic);
    std::string line;
    std::getline(in, line);  // the count
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        size_t slash = line.find('/');
        std::string root = line.substr(0, slash), flags = slash == std::string::npos ? "" : line.substr(slash + 1);
        if (root.empty()) continue;
        bool capital = is_upper(uint8_t(root[0]));
        std::string w = lowered(root);
        bool letters = true;
        for (char c : w) letters = letters && is_lower(uint8_t(c));
        if (!letters) continue;
        std::set<std::string> forms{w};
        for (char f : flags)
            for (const Rule& r : rules[f]) {
                if (r.strip.size() > w.size() || w.compare(w.size() - r.strip.size(), r.strip.size(), r.strip) != 0)
                    continue;
                if (!condition_matches(r.condition, w)) continue;
                forms.insert(w.substr(0, w.size() - r.strip.size()) + r.add);
            }
        size_t common = w.size();
        for (const std::string& f : forms) {
            size_t k = 0;
            while (k < common && k < f.size() && f[k] == w[k]) ++k;
            common = k;
        }
        Word word{w, w.substr(0, common), capital ? "!" : "", {forms.begin(), forms.end()}, capital, 0};
        // An adjective: «добрый», «синий», «большой» with their forms in
        // "ого"/"его" and "ому"/"ему".
        if (!capital && w.size() >= 4 &&
            (ends_with(w, "ый") || ends_with(w, "ий") || ends_with(w, "ой"))) {
            std::string x = w.substr(0, w.size() - 2);
            if (word.has(x + CP866("ого")) && word.has(x + CP866("ому"))) word.adjective |= 1;
            if (word.has(x + CP866("его")) && word.has(x + CP866("ему"))) word.adjective |= 2;
        }
        for (const std::string& f : forms) word.paradigm += f.substr(common) + "|";
        if (common == 0) word.paradigm.clear();
        ++frequency[word.paradigm];
        words.push_back(std::move(word));
    }
    if (list) {
        for (const Word& w : words)
            for (std::string f : w.forms) {
                uint8_t c = uint8_t(f[0]);  // а..п are 0xA0.., р..я 0xE0..
                if (w.capital && !f.empty()) f[0] = char(c < 0xB0 ? c - 0x20 : c - 0x50);
                std::fprintf(list, "%s\n", f.c_str());
            }
        return std::ferror(list) ? 1 : 0;
    }
    // Class 1: a whole form; 256: a whole form of a capitalised word.  The
    // classes from 257 on are extended classes with one feature bit each.
    // The word check gives some base classes a meaning of their own:
    // a doubled word «добрый-предобрый» and the first part of a compound
    // need a base in 67..100, «по-» takes 84 and 85 with bit 20 and 99 with
    // bit 12, and an ending whose list holds 67, 76 or 90 is chained as a
    // derivation.  So the paradigms of adjectives get bases in 68..97, all
    // others 33..66; bit 23 (the class takes "не") and bit 24 (the word
    // must be capitalised) are never a paradigm's own bit, nor is bit 19
    // (a compound's first part) in 67..100.
    BuildGrammar g;
    g.highest_class = 1023;
    g.extended.push_back({33, 1u});
    std::map<std::string, std::vector<BuildPair>> lists;
    lists[""] = {{1, 0}, {33, 1}};
    // Classes that only «по-» and compounds reach: their own bit 1 is in no
    // list, so a stem of theirs takes no ending of its own.
    auto special = [&](int base) {
        g.extended.push_back({base, 1u});
        return 255 + int(g.extended.size());
    };
    // «по-новому», «по-хорошему», «по-русски»: the stem before "ому", "ему"
    // or "и".  The same classes give the first part of a compound
    // («ново-», «сине-»); the stems of «русско-», «историко-» have one of
    // their own.
    const int po_omu = special(99);
    const int po_emu = special(84);
    const int po_i = special(85);
    const int first_o = special(100);
    lists[CP866("ому")].push_back({99, 12});
    lists[CP866("ему")].push_back({84, 20});
    lists[CP866("и")].push_back({85, 20});
    lists[CP866("о")].push_back({99, 19});
    lists[CP866("о")].push_back({100, 19});
    lists[CP866("е")].push_back({84, 19});
    struct Pool {
        std::vector<std::pair<int, int>> slots;  // base, bit
        size_t next = 0;
    };
    Pool adjectives, others;
    for (int base = 68; base <= 97; ++base) {
        if (base == 76 || base == 84 || base == 85 || base == 90) continue;
        for (int bit = 1; bit <= 32; ++bit)
            if (bit != 19 && bit != 23 && bit != 24) adjectives.slots.push_back({base, bit});
    }
    for (int base = 33; base <= 66; ++base)
        for (int bit = 1; bit <= 32; ++bit)
            if (bit != 23 && bit != 24 && !(base == 33 && bit == 1)) others.slots.push_back({base, bit});
    // A paradigm is an adjective's when most of its words are adjectives.
    std::map<std::string, std::pair<long, long>> adjective_votes;  // adjectives, all
    for (const Word& w : words) {
        auto& v = adjective_votes[w.paradigm];
        v.first += w.adjective != 0;
        ++v.second;
    }
    std::vector<std::pair<long, std::string>> by_count;
    for (auto& [p, n] : frequency)
        if (!p.empty()) by_count.push_back({n, p});
    std::stable_sort(by_count.begin(), by_count.end(), [](auto& a, auto& b) { return a.first > b.first; });
    std::map<std::string, int> class_of;
    long adjective_classes = 0;
    for (auto& [n, p] : by_count) {
        int number = 256 + int(g.extended.size());
        if (number > 1023) break;
        bool capital = p[0] == '!';
        std::vector<std::string> endings;
        std::string body = capital ? p.substr(1) : p;
        for (size_t at = 0; at < body.size();) {
            size_t bar = body.find('|', at);
            endings.push_back(body.substr(at, bar - at));
            at = bar + 1;
        }
        bool room = true;
        for (const std::string& e : endings) room = room && lists[e].size() < 255;
        if (!room) continue;
        const auto& votes = adjective_votes[p];
        bool adjective = !capital && 2 * votes.first > votes.second;
        Pool* pool = adjective && adjectives.next < adjectives.slots.size() ? &adjectives : &others;
        if (pool->next >= pool->slots.size()) continue;
        auto [base, bit] = pool->slots[pool->next++];
        adjective_classes += pool == &adjectives;
        uint32_t mask = 1u << (bit - 1);
        if (capital) mask |= 0x00800000u;
        g.extended.push_back({base, mask});
        for (const std::string& end : endings) lists[end].push_back({base, bit});
        class_of[p] = number;
    }
    for (auto& [e, pairs] : lists) g.endings.push_back({e, pairs});
    std::vector<BuildStem> stems;
    long whole = 0;
    for (const Word& w : words) {
        auto found = class_of.find(w.paradigm);
        if (found != class_of.end()) {
            stems.push_back({w.stem, {found->second}});
        } else {
            for (const std::string& f : w.forms) stems.push_back({f, {w.capital ? 256 : 1}});
            ++whole;
        }
        // The stems that «по-» and compounds take, beside the word's own.
        const std::string& lemma = w.lemma;
        std::string x = lemma.substr(0, lemma.size() >= 2 ? lemma.size() - 2 : 0);
        if (w.adjective) {
            // «по-русски», never «по-русскому»; «по-мужски» and «по-городскому».
            if (ends_with(lemma, "ский") || ends_with(lemma, "цкий")) {
                stems.push_back({x, {po_i, first_o}});
            } else if (ends_with(lemma, "ской") || ends_with(lemma, "цкой")) {
                stems.push_back({x, {po_i, po_omu}});
            } else if (!participle(lemma)) {
                if (w.adjective & 1) stems.push_back({x, {po_omu}});
                if (w.adjective & 2) stems.push_back({x, {po_emu}});
            }
            if (ends_with(lemma, "ческий") && lemma.size() > 8)
                stems.push_back({lemma.substr(0, lemma.size() - 6) + CP866("к"), {first_o}});
        }
        // Possessive adjectives: «волчий», «по-волчьи».
        if (!w.capital && ends_with(lemma, "ий") && x.size() >= 2 && w.has(x + CP866("ьи")) &&
            w.has(x + CP866("ьего")))
            stems.push_back({x + CP866("ь"), {po_i}});
        // The possessive pronouns come as whole forms («по-моему»,
        // «по-вашему»); «по-латыни» is the one such word of a noun.
        const struct {
            const char* stem;
            const char* ending;
            int cls;
        } po_words[] = {{"мо", "ему", po_emu},  {"тво", "ему", po_emu}, {"сво", "ему", po_emu},
                        {"наш", "ему", po_emu}, {"ваш", "ему", po_emu}, {"латын", "и", po_i}};
        for (const auto& p : po_words)
            if (w.has(std::string(CP866(p.stem)) + CP866(p.ending))) stems.push_back({CP866(p.stem), {p.cls}});
    }
    std::fprintf(stderr, "mkdict: %zu words, %zu paradigms as classes (%ld of adjectives), %ld words as whole forms\n",
                 words.size(), class_of.size(), adjective_classes, whole);
    return write_all(g, stems, dir);
}

}  // namespace

int main(int argc, char** argv) {
    std::string kind = argc > 1 ? argv[1] : "";
    if (kind == "source" && argc == 4) {
        bool ok = false;
        std::string text = read_file(argv[2], ok);
        if (!ok) return std::fprintf(stderr, "mkdict: cannot read %s\n", argv[2]), 1;
        BuildGrammar g;
        std::vector<BuildStem> stems;
        std::string error;
        if (!dict_parse_source(text, g, stems, &error)) {
            std::fprintf(stderr, "mkdict: %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        return write_all(g, stems, argv[3]);
    }
    if (kind == "hunspell" && argc == 5) return from_hunspell(argv[2], argv[3], argv[4]);
    if (kind == "forms" && argc == 4) return from_hunspell(argv[2], argv[3], "", stdout);
    std::fprintf(stderr, "usage: skr_mkdict source FILE OUTDIR | hunspell AFF DIC OUTDIR | forms AFF DIC\n");
    return 2;
}
