// The dictionary builder.  Ending tree: a trie of the reversed endings, each
// node a run of 3-byte entries closed by one with character 0 whose value is
// the node's class list.  Dictionaries: stems grouped by their first two
// letters, packed into 64-byte blocks; a group begins where the last one
// ended and runs on over as many 1024-byte pages as it needs, each further
// page getting an index record keyed by the first letters of its first stem
// (or, for a page that the stems of one six-letter beginning open and fill
// past its end, by a key just below theirs).
#include "spelling/dict_build.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "platform/cp866.h"
#include "spelling/dictionary.h"

namespace {

void put16(std::string& s, unsigned v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}

struct TrieNode {
    std::map<uint8_t, std::unique_ptr<TrieNode>> children;
    uint16_t list = 0;
    uint32_t first_entry = 0;
};

void trie_layout(TrieNode* n, uint32_t& next) {
    n->first_entry = next;
    next += uint32_t(n->children.size()) + 1;
    for (auto& [c, child] : n->children) trie_layout(child.get(), next);
}

void trie_write(const TrieNode* n, std::string& tree) {
    size_t at = size_t(n->first_entry) * 3;
    for (auto& [c, child] : n->children) {
        tree[at] = char(c);
        tree[at + 1] = char(child->first_entry & 0xFF);
        tree[at + 2] = char(child->first_entry >> 8);
        at += 3;
    }
    tree[at] = 0;
    tree[at + 1] = char(n->list & 0xFF);
    tree[at + 2] = char(n->list >> 8);
    for (auto& [c, child] : n->children) trie_write(child.get(), tree);
}

// The letter code of a CP866 lowercase letter, -1 for anything else.
int code_of(uint8_t c) {
    if (c >= 0xA0 && c <= 0xAF) return c - 0xA0;
    if (c >= 0xE0 && c <= 0xEF) return c - 0xE0 + 16;
    return -1;
}

void code_put(std::vector<uint8_t>& s, int k, int code) {
    size_t need = size_t(5 * k / 8 + 2);
    if (s.size() < need) s.resize(need, 0);
    // Most significant bit first, as the check reads it.
    int bit = 5 * k;
    uint8_t* p = s.data() + bit / 8;
    unsigned shift = unsigned(11 - bit % 8);
    unsigned w = unsigned(p[0]) << 8 | p[1];
    w = (w & ~(31u << shift)) | (unsigned(code & 31) << shift);
    p[0] = uint8_t(w >> 8);
    p[1] = uint8_t(w);
}

// One packed stem entry; empty when it cannot be stored.
std::string entry_encode(const BuildStem& st) {
    int n = int(st.stem.size());
    int classes = int(st.classes.size());
    std::vector<uint8_t> s;
    int k = 0;
    for (int i = 2; i < n; ++i) code_put(s, k++, code_of(uint8_t(st.stem[size_t(i)])));
    int h = classes < 16 ? classes : 0;
    if (!h) code_put(s, k++, classes - 16);
    for (int c : st.classes) {
        code_put(s, k++, c & 31);
        code_put(s, k++, (c >> 5) & 31);
    }
    size_t bytes = size_t((5 * k + 7) / 8);
    std::string e;
    if (n < 16 && n > 0) {
        e += char(h << 4 | n);
    } else {
        e += char(h << 4);
        e += char(n);
    }
    e.append(reinterpret_cast<const char*>(s.data()), bytes);
    return e;
}

std::string key_of(const std::string& stem, size_t letters) { return stem.substr(0, std::min(stem.size(), letters)); }

// The smallest index key (up to 6 letters а..я) that orders after `key`;
// empty when there is none.
std::string key_successor(std::string key) {
    if (key.size() < 6) return key + '\xA0';
    while (!key.empty()) {
        uint8_t c = uint8_t(key.back());
        key.pop_back();
        if (c == 0xEF) continue;  // after "я" no letter follows
        return key + char(c == 0xAF ? 0xE0 : c + 1);
    }
    return key;
}

}  // namespace

std::string dict_build_grammar(const BuildGrammar& g, std::string* error) {
    std::string lists(1, '\0');  // offset 0 is never a list
    std::map<std::string, uint16_t> list_at;
    TrieNode root;
    for (const BuildEnding& e : g.endings) {
        std::string bytes(1, char(e.pairs.size()));
        for (const BuildPair& p : e.pairs) {
            bytes += char(p.base);
            bytes += char(p.bit);
        }
        auto found = list_at.find(bytes);
        uint16_t offset;
        if (found != list_at.end()) {
            offset = found->second;
        } else {
            offset = uint16_t(lists.size());
            lists += bytes;
            list_at[bytes] = offset;
        }
        TrieNode* n = &root;
        for (auto it = e.ending.rbegin(); it != e.ending.rend(); ++it) {
            auto& child = n->children[uint8_t(*it)];
            if (!child) child = std::make_unique<TrieNode>();
            n = child.get();
        }
        n->list = offset;
    }
    uint32_t entries = 0;
    trie_layout(&root, entries);
    std::string tree(size_t(entries) * 3, '\0');
    trie_write(&root, tree);
    std::string ext;
    for (auto& [base, mask] : g.extended) {
        put16(ext, unsigned(base));
        put16(ext, mask & 0xFFFF);
        put16(ext, mask >> 16);
    }
    std::string empty;
    for (int c : g.empty_stem) put16(empty, unsigned(c));
    put16(empty, 0);
    if (lists.size() >= 65000 || tree.size() >= 65000 || ext.size() >= 65000) {
        if (error) *error = "grammar too large";
        return {};
    }
    std::string out;
    put16(out, unsigned(ext.size()));
    put16(out, unsigned(lists.size()));
    put16(out, unsigned(tree.size()));
    put16(out, root.first_entry);
    put16(out, unsigned(g.highest_class));
    put16(out, unsigned(empty.size()));
    return out + ext + lists + tree + empty;
}

bool dict_build_dictionary(std::vector<BuildStem> stems, std::string& voc, std::string& vmp,
                           std::string* error, long* dropped, std::vector<BuildStem>* left_out) {
    long lost = 0;
    // Only letters а..я; stems longer than the check looks at are cut; one
    // entry per stem with the classes merged.
    std::map<std::string, std::set<int>> merged;
    for (BuildStem& s : stems) {
        bool ok = !s.stem.empty();
        for (char c : s.stem) ok = ok && code_of(uint8_t(c)) >= 0;
        if (!ok) {
            ++lost;
            continue;
        }
        if (s.stem.size() > 29) s.stem.resize(29);
        for (int c : s.classes)
            if (c >= 0 && c < 1024) merged[s.stem].insert(c);
    }
    std::vector<BuildStem> sorted;
    for (auto& [stem, classes] : merged) {
        BuildStem s{stem, {classes.begin(), classes.end()}};
        if (s.classes.size() > 15) s.classes.resize(15);  // an entry must fit one block
        if (!s.classes.empty()) sorted.push_back(std::move(s));
    }
    // std::map orders the CP866 bytes; а..п and р..я rise with their codes,
    // and a shorter stem comes before a longer one it begins.
    //
    // How the check finds a stem: a binary search of the index takes the
    // last record whose key is at most the stem's first six letters, and
    // searches from its block to the next record's.  When the key is the
    // stem's six letters exactly it also searches the page before it.  So
    // the stems that share their first six letters (a run) must lie on one
    // page, or on two pages of which the second has their six letters as
    // its key and the first a smaller key.  A run that would reach a third
    // page begins on a fresh page instead; one that two pages cannot hold
    // keeps what they hold and the rest is left out.
    struct Item {
        std::string entry, prefix;
        size_t stem;
    };
    std::vector<Item> items;
    items.reserve(sorted.size());
    for (size_t k = 0; k < sorted.size(); ++k)
        items.push_back({entry_encode(sorted[k]), key_of(sorted[k].stem, 6), k});
    std::string blocks;
    std::string index;
    uint32_t records = 0;
    auto add_record = [&](const std::string& key, uint32_t block) {
        uint32_t page = (block + DICT_BLOCKS_SKIPPED) / 16, sub = (block + DICT_BLOCKS_SKIPPED) % 16;
        char r[8] = {};
        std::memcpy(r, key.data(), key.size());
        if (key.size() <= 2) r[3] = char(sub);
        r[6] = char(page & 0xFF);
        r[7] = char(page >> 8);
        index.append(r, 8);
        ++records;
    };
    auto page_of = [](uint32_t block) { return (block + DICT_BLOCKS_SKIPPED) / 16; };
    auto page_top = [](uint32_t block) { return (block + DICT_BLOCKS_SKIPPED) % 16 == 0; };
    uint32_t block = 0;   // page 2, sub-block 1: the first block after the skipped ones
    std::string current;  // the block being filled
    auto close_block = [&]() {
        current.resize(DICT_BLOCK_SIZE, '\0');
        blocks += current;
        current.clear();
        ++block;
    };
    auto pad_page = [&]() {
        if (!current.empty()) close_block();
        while (!page_top(block)) close_block();
    };
    // Where the entries of a run land when placed from (at, fill): the
    // first entry's block, whether it opens its block, and the last block.
    struct Span {
        uint32_t first, last;
        bool opens;
    };
    auto span_of = [&](uint32_t at, size_t fill, size_t from, size_t to) {
        Span sp{at, at, fill == 0};
        for (size_t k = from; k < to; ++k) {
            size_t n = items[k].entry.size();
            if (fill + n > DICT_BLOCK_SIZE) {
                ++at;
                fill = 0;
            }
            if (k == from) {
                sp.first = at;
                sp.opens = fill == 0;
            }
            fill += n;
        }
        sp.last = at;
        return sp;
    };
    std::vector<bool> stored(sorted.size(), true);
    size_t i = 0;
    while (i < items.size()) {
        std::string group = key_of(sorted[i].stem, 2);
        size_t group_end = i;
        while (group_end < items.size() && key_of(sorted[group_end].stem, 2) == group) ++group_end;
        bool group_started = false;
        for (size_t run = i; run < group_end;) {
            const std::string& p = items[run].prefix;
            size_t run_end = run + 1;
            while (run_end < group_end && items[run_end].prefix == p) ++run_end;
            // A run that opens a page and goes on to the next one needs a key
            // below its own for the page it opens: the group's own record,
            // or the smallest key after the stems before it.
            std::string below;
            bool below_ok = !group_started;
            if (group_started) {
                below = key_successor(items[run - 1].prefix);
                below_ok = !below.empty() && below < p;
            }
            auto fits = [&](const Span& sp) {
                uint32_t first = page_of(sp.first), last = page_of(sp.last);
                if (last == first) return true;
                if (last > first + 1) return false;
                return !(sp.opens && page_top(sp.first)) || below_ok;
            };
            Span here = span_of(block, current.size(), run, run_end);
            bool at_top = current.empty() && page_top(block);
            size_t limit = run_end;  // the entries of the run that are stored
            if (!fits(here)) {
                uint32_t fresh = current.empty() ? block : block + 1;
                while (!page_top(fresh)) ++fresh;
                if (!at_top && fits(span_of(fresh, 0, run, run_end))) {
                    pad_page();
                } else {
                    // Too many for two pages: from a fresh page when its key
                    // can be below the run's, else from where the last one
                    // ended; what lies beyond the second page is left out.
                    if (!at_top && below_ok) pad_page();
                    Span opening = span_of(block, current.size(), run, run + 1);
                    bool two = !(opening.opens && page_top(opening.first)) || below_ok;
                    uint32_t first = page_of(opening.first);
                    uint32_t at = block;
                    size_t fill = current.size();
                    for (limit = run; limit < run_end; ++limit) {
                        size_t n = items[limit].entry.size();
                        if (fill + n > DICT_BLOCK_SIZE) {
                            ++at;
                            fill = 0;
                        }
                        if (page_of(at) > first + (two ? 1 : 0)) break;
                        fill += n;
                    }
                }
            }
            // Whether the stored part of the run opens a page and goes on to
            // the next: that page is keyed below the run.
            Span placed = span_of(block, current.size(), run, limit);
            bool spills = limit > run && page_of(placed.last) != page_of(placed.first);
            for (size_t k = run; k < run_end; ++k) {
                if (k >= limit) {
                    stored[items[k].stem] = false;
                    ++lost;
                    continue;
                }
                const std::string& e = items[k].entry;
                if (current.size() + e.size() > DICT_BLOCK_SIZE) close_block();
                if (current.empty()) {
                    if (!group_started) {
                        add_record(group, block);
                        group_started = true;
                    } else if (page_top(block)) {
                        add_record(k == run && spills ? below : p, block);
                    }
                }
                current += e;
            }
            run = run_end;
        }
        if (!current.empty()) close_block();
        i = group_end;
    }
    // The last range runs to the end of its page: empty blocks fill it.
    while (!page_top(block)) close_block();
    if (left_out) {
        left_out->clear();
        for (size_t k = 0; k < sorted.size(); ++k)
            if (!stored[k]) left_out->push_back(sorted[k]);
    }
    if (records > 8190 || records == 0) {
        if (error) *error = records ? "too many index records" : "no stems";
        return false;
    }
    voc.assign(DICT_FIRST_BLOCK_OFFSET, '\0');
    voc += blocks;
    vmp.clear();
    put16(vmp, records);
    vmp += index;
    if (dropped) *dropped = lost;
    return true;
}

bool dict_parse_source(const std::string& utf8, BuildGrammar& g, std::vector<BuildStem>& stems,
                       std::string* error) {
    std::istringstream in(utf8);
    std::string line;
    int number = 0;
    auto fail = [&](const char* why) {
        if (error) *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind)) continue;
        std::vector<std::string> rest;
        for (std::string w; words >> w;) rest.push_back(w);
        auto number_of = [&](const std::string& s, int base, long& v) {
            char* end = nullptr;
            v = std::strtol(s.c_str(), &end, base);
            return end && *end == 0 && !s.empty();
        };
        if (kind == "ending" || kind == "word") {
            if (rest.size() < 2) return fail("a word and at least one class are needed");
            std::string text = rest[0] == "-" ? "" : cp866_from_utf8(rest[0]);
            std::vector<BuildPair> pairs;
            std::vector<int> classes;
            for (size_t k = 1; k < rest.size(); ++k) {
                std::string cls = rest[k], bit = "0";
                size_t colon = cls.find(':');
                if (colon != std::string::npos) {
                    bit = cls.substr(colon + 1);
                    cls.resize(colon);
                }
                long c = 0, b = 0;
                if (!number_of(cls, 10, c) || !number_of(bit, 10, b) || c < 0 || c > 1023 || b < 0 || b > 32)
                    return fail("bad class");
                if (kind == "ending" && c > 255) return fail("a class list holds base classes only");
                pairs.push_back({int(c), int(b)});
                classes.push_back(int(c));
            }
            if (kind == "ending") g.endings.push_back({text, pairs});
            else stems.push_back({text, classes});
        } else if (kind == "class") {
            long n = 0, base = 0, mask = 0;
            if (rest.size() != 3 || !number_of(rest[0], 10, n) || !number_of(rest[1], 10, base) ||
                !number_of(rest[2], 16, mask) || n != long(256 + g.extended.size()) || base > 255)
                return fail("bad extended class (numbers go up from 256)");
            g.extended.push_back({int(base), uint32_t(mask)});
        } else if (kind == "empty") {
            for (auto& r : rest) {
                long c = 0;
                if (!number_of(r, 10, c) || c <= 0 || c > 1023) return fail("bad class");
                g.empty_stem.push_back(int(c));
            }
        } else if (kind == "highest") {
            long c = 0;
            if (rest.size() != 1 || !number_of(rest[0], 10, c) || c < 0 || c > 65535) return fail("bad class");
            g.highest_class = int(c);
        } else {
            return fail("unknown kind of line");
        }
    }
    return true;
}
