// Whether one word is acceptable Russian.  Fixed rules settle capitals,
// hyphenated compounds, particles and question words; otherwise the word is
// split into every stem and ending the grammar's tree of reversed endings
// allows, and each stem is looked up in the resident and then the disk
// dictionary, where an entry of the stem must have a class the ending takes.
#include "spelling/word_check.h"

#include <cstring>

#include "base/binary_file.h"
#include "platform/cp866.h"
#include "spelling/dictionary.h"

// Turns one word into a yes or no in stages: the text is lowered and counted, fixed rules settle
// what they can, and the rest is split into stem candidates searched in the two dictionaries. The
// stages share word_check_state: word_normalise refills the counters the rules read next, and each
// lookup rebuilds the candidate list, so a second lookup overwrites the first one's candidates.
// Marks noted while capitals, hyphens or suffixes are taken off travel with each candidate to
// class_compatible, which decides whether stem and ending fit. Nonzero means acceptable, and text
// the rules cannot judge is accepted too.
WordCheckState word_check_state;

namespace {

// word_in_list looks for a word with a space on both sides, so the list must begin and end with a
// space and keep single spaces between words.
const char* question_words() {
    static const char* s = CP866(
        " когда как куда откуда где зачем почему отчего что чего чему чем кто кого кому кем "
        "какой какого какому каким каком какая какую какое какие каких какими чей чьего чьему "
        "чьим чьем чья чью чьей чье чьи чьих чьими сколько скольких сколькими скольким ");
    return s;
}

// What may follow the hyphen after digits, as in "5-й"; spaced like the question words, for the
// same search.
const char* numeral_endings() {
    static const char* s = CP866(
        " ый й ого го ому му ым м ом ой ий его ему им ем ая ую ух х ум умя мя ем емя ех и тью ю "
        "ью тьи тью а ами ми ей ");
    return s;
}

// Class numbers the rules test.
enum {
    // The range is half open: classes 67 to 100 are inside it, 101 is the first one outside.
    CLASS_RANGE_LOW = 67, CLASS_RANGE_END = 101,
    CLASS_MARK_A = 90, CLASS_MARK_B = 67, CLASS_MARK_C = 76,
};
// Masks over a class's 32 feature bits. A class list names a feature by number from 1, so number n
// is the mask 1 << (n - 1): FEATURE_PO_99, 0x800, is number 12.
const uint32_t FEATURE_CAPITALISED = 0x00800000, FEATURE_TAKES_NE = 0x00400000,
               FEATURE_SJA_OWN = 0x01000000, FEATURE_SJA_LIMITED = 0x00008000,
               FEATURE_SJA_DEFAULT = 0x000F5901, FEATURE_PO_8485 = 0x00080000,
               FEATURE_PO_99 = 0x00000800, FEATURE_COMPOUND = 0x00040000;

// A damaged grammar could chain markers forever; a well-formed one needs
// a handful of steps per word.
int walk_budget = 0;
// The budget counts tree entries visited and is shared by all walks of one word. CHAIN_MAX leaves
// room in the copied stem for one marker and the 0 byte.
enum { WALK_BUDGET = 20000, CHAIN_MAX = 39 };

// The test for 0 is needed because strchr also finds the terminator of the set.
bool in(const char* set_utf8_cp866, char c) { return c && std::strchr(set_utf8_cp866, c); }


// CP866 keeps its letters in two runs, with line-drawing characters between them. Ё and ё (0xF0,
// 0xF1) lie outside both, so word_normalise reports a text with them as no word.
bool is_cyrillic_letter(uint8_t c) { return (c >= 0x80 && c <= 0xAF) || (c >= 0xE0 && c <= 0xEF); }

bool ends_with(const char* w, int n, const char* tail) {
    int t = int(std::strlen(tail));
    return n >= t && std::memcmp(w + n - t, tail, size_t(t)) == 0;
}

}  // namespace

// A longer word is cut to 30 bytes to fit the probe; the lists hold nothing that long, so it is
// not found. An empty word gives a probe of two spaces, which the lists do not contain either, so
// "5-" is refused.
bool word_in_list(const char* list, const char* w) {
    char probe[34];
    size_t n = std::strlen(w);
    if (n > 30) n = 30;
    probe[0] = ' ';
    std::memcpy(probe + 1, w, n);
    probe[n + 1] = ' ';
    probe[n + 2] = 0;
    return std::strstr(list, probe) != nullptr;
}

// A result of 0 means "cannot be judged", which spell_check_word turns into acceptance. The length
// test runs before each character is handled, so out receives at most 80 bytes and the 0 byte.
// Counters are valid for the rules only after a result of 1.
int word_normalise(const char* text, char* out) {
    word_check_state.counters = WordCounters{};
    int pos = 0;
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text);; ++p) {
        uint8_t c = *p;
        if (c == 0) break;
        if (pos >= WORD_MAX) return 0;
        if (is_cyrillic_letter(c)) {
            if (c <= 0x9F) {
                ++word_check_state.counters.capitals;
                if (pos == 0) word_check_state.counters.first_capital = 1;
                // Small letters are not contiguous in CP866: capitals 0x80-0x8F go to 0xA0-0xAF,
                // but 0x90-0x9F go to 0xE0-0xEF, so 0x90 becomes 0xE0.
                c = uint8_t(c <= 0x8F ? c + 0x20 : c + 0x50);
            }
            out[pos++] = char(c);
        } else if (c == '-') {
            // One hyphen at most, and not in front. This also makes every recorded hyphen position
            // greater than 0, so the part before it is never empty.
            if (word_check_state.counters.hyphen >= 0 || pos == 0) return 0;
            word_check_state.counters.hyphen = int16_t(pos);
            out[pos++] = '-';
        } else if (c == '.') {
            // Testing p[1] before p[2] keeps the read inside the string. Chained initials work as
            // well, since pos is back at 0 after each: "А.П.Пушкин" restarts twice.
            if (pos == 1 && p[1] && p[2]) {
                // An initial: "А.Пушкин" is checked as "Пушкин".
                pos = 0;
                word_check_state.counters.capitals = 0;
                word_check_state.counters.first_capital = 0;
                word_check_state.counters.hyphen = -1;
                continue;
            }
            // Any other full stop ends the word, and what follows it is ignored: "т.е" has only
            // one character after the stop and leaves "т".
            break;
        } else if (c >= '0' && c <= '9') {
            out[pos++] = char(c);
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            out[pos++] = char(c);
            ++word_check_state.counters.latin;
        } else {
            return 0;
        }
    }
    out[pos] = 0;
    word_check_state.counters.length = int16_t(pos);
    if (word_check_state.counters.hyphen > 0) {
        int16_t all = 1;
        for (int i = 0; i < word_check_state.counters.hyphen; ++i)
            if (out[i] < '0' || out[i] > '9') all = 0;
        word_check_state.counters.digits_before_hyphen = all;
    }
    return 1;
}

// Words with Latin letters, empty ones and those word_normalise gives up on are accepted without a
// lookup, so the lookup counter stays as it was.
int spell_check_word(const char* word) {
    char w[WORD_MAX + 2];
    if (!word_normalise(word, w)) return 1;
    if (word_check_state.counters.latin) return 1;
    if (word_check_state.counters.length == 0) return 1;
    // Capitals are compared with letters, not with the length, so digits and the hyphen do not
    // stop a word from counting as all capitals. A single capital letter meets this test first and
    // is marked as all capitals. Mixed forms such as "МВт", 2 capitals of 3 letters, are accepted
    // unchecked.
    int letters = 0;
    for (int i = 0; w[i]; ++i)
        if (is_cyrillic_letter(uint8_t(w[i]))) ++letters;
    uint16_t marks = 0;
    if (word_check_state.counters.capitals && word_check_state.counters.capitals == letters)
        marks = MARK_ALL_CAPITALS;
    else if (word_check_state.counters.capitals == 1 && word_check_state.counters.first_capital)
        marks = MARK_FIRST_CAPITAL;
    else if (word_check_state.counters.capitals)
        return 1;
    if (word_check_state.counters.hyphen < 0) return word_lookup(w, marks);
    // With digits in front the ending list alone decides, and no dictionary is asked: "5-й" passes
    // because "й" is listed.
    if (word_check_state.counters.digits_before_hyphen)
        return word_in_list(numeral_endings(), w + word_check_state.counters.hyphen + 1);
    int h = word_check_state.counters.hyphen;
    char first[WORD_MAX + 2];
    std::memcpy(first, w, size_t(h));
    first[h] = 0;
    return hyphen_word_check(first, w + h + 1, h, marks);
}

// The rules are tried in order, and the first whose pattern fits gives the final answer: a word
// starting with "кое-" is settled by the question words and does not reach the compound rule.
int hyphen_word_check(const char* first, const char* second, int position, uint16_t marks) {
    if (position == 2 && std::strcmp(first, CP866("по")) == 0)
        return word_lookup(second, marks | MARK_PO_HYPHEN);
    if (std::strcmp(first, CP866("кое")) == 0) return word_in_list(question_words(), second);
    if (std::strcmp(second, CP866("либо")) == 0 || std::strcmp(second, CP866("нибудь")) == 0 ||
        std::strcmp(second, CP866("то")) == 0)
        return word_in_list(question_words(), first);
    // A doubled form such as "добрый-предобрый" needs the same word on both sides of "пре", so one
    // lookup of the first part covers both.
    const char* pre = CP866("пре");
    if (std::strncmp(second, pre, 3) == 0)
        return std::strcmp(first, second + 3) == 0 && word_lookup(first, marks | MARK_DOUBLED);
    // The first part may be a special compound form or an ordinary word, so it gets a second try
    // without the compound mark. The second part must stand as an ordinary word.
    if (!word_lookup(first, marks | MARK_COMPOUND_FIRST) && !word_lookup(first, marks)) return 0;
    return word_lookup(second, marks);
}

// Candidates depend on the word and the grammar, not on a dictionary, so they are collected once
// and used for both searches. The disk is asked only when the resident dictionary is absent or has
// no match.
int word_lookup(const char* word, uint16_t marks) {
    ++word_check_state.lookup_count;
    candidates_collect(word, marks);
    if (resident_dictionary.index) {
        int r = candidates_search(resident_dictionary);
        if (r) return r;
    }
    if (disk_dictionary.handle >= 0) return candidates_search(disk_dictionary);
    return 0;
}

// The count is cleared before the grammar test, so without a grammar the searches see no
// candidates from an earlier word.
void candidates_collect(const char* word, uint16_t marks) {
    word_check_state.candidate_count = 0;
    if (!grammar.loaded) return;
    walk_budget = WALK_BUDGET;
    int n = int(std::strlen(word));
    if (n > WORD_MAX) n = WORD_MAX;
    // At least two letters must remain once "ся", "сь" or "не" is taken off. For "учиться" the
    // letter before "ся" is "ь", so "учить" is walked with the reflexive mark. These shortened
    // splits go into the list ahead of those of the whole word.
    if (n > 3) {
        char before = word[n - 3];
        if ((ends_with(word, n, CP866("сь")) && in(CP866("уюеиаоя"), before)) ||
            (ends_with(word, n, CP866("ся")) && in(CP866("ьтмл"), before)))
            ending_tree_walk(word, n - 2, grammar.root, marks | MARK_SJA_REFLEXIVE);
        else if (ends_with(word, n, CP866("ся")) && in(CP866("йеоумяюхи"), before))
            ending_tree_walk(word, n - 2, grammar.root, marks | MARK_SJA_AFTER);
        else if (std::strncmp(word, CP866("не"), 2) == 0)
            ending_tree_walk(word + 2, n - 2, grammar.root, marks | MARK_NE);
    }
    // The whole word is walked in any case, since the letters taken off above may belong to the
    // stem.
    ending_tree_walk(word, n, grammar.root, marks);
}

// The tree is matched from the end of the word, and depth is the number of letters still left as
// stem. The entries of one node lie in a row, three bytes each: a letter and the index of its
// child node. A zero letter closes the row, and its value is then the class list of the ending
// matched so far.
void ending_tree_walk(const char* letters, int depth, uint16_t node, uint16_t marks) {
    if (depth < 0) return;
    for (uint32_t e = node;; ++e) {
        if (--walk_budget < 0) return;
        // Entry numbers come from the grammar data, so each is checked against the tree's size
        // before it is read.
        if (3 * e + 3 > grammar.tree_size) return;
        const uint8_t* entry = grammar.tree + 3 * e;
        uint16_t value = le16_at(entry + 1);
        if (entry[0] != 0) {
            // After the deeper walk returns, the row is scanned on to its closing entry, so longer
            // endings add their candidates before shorter ones.
            if (depth > 0 && char(entry[0]) == letters[depth - 1])
                ending_tree_walk(letters, depth - 1, value, marks);
            continue;
        }
        // No ending stops at this point; the letters matched so far only begin longer ones.
        if (value == 0) return;
        candidate_add(letters, depth, value, marks);
        // Some endings can follow another suffix. The marker then takes the place of the ending
        // just removed, and a walk from the root goes on through branches that begin with that
        // marker letter.
        static const struct { int cls; char marker; } chains[3] = {
            {CLASS_MARK_A, 'A'}, {CLASS_MARK_B, 'B'}, {CLASS_MARK_C, 'C'}};
        for (const auto& ch : chains) {
            if (depth > CHAIN_MAX || !class_list_has(value, ch.cls)) continue;
            char copy[CHAIN_MAX + 2];
            std::memcpy(copy, letters, size_t(depth));
            copy[depth] = ch.marker;
            copy[depth + 1] = 0;
            ending_tree_walk(copy, depth + 1, grammar.root, marks);
        }
        return;
    }
}

// Candidates past the thirtieth are dropped. A stem that still ends in a chain marker or a digit
// is refused, while an empty stem is kept, because the grammar has its own classes for it. Longer
// stems are compared by their first 29 letters.
void candidate_add(const char* letters, int length, uint16_t list, uint16_t marks) {
    if (word_check_state.candidate_count >= CANDIDATES_MAX) return;
    if (length > 0 && !is_cyrillic_letter(uint8_t(letters[length - 1]))) return;
    if (length > STEM_MAX) length = STEM_MAX;
    StemCandidate& c = word_check_state.candidates[word_check_state.candidate_count++];
    c.length = int16_t(length);
    std::memcpy(c.letters, letters, size_t(length));
    c.letters[length] = 0;
    c.class_list = list;
    c.marks = marks;
}

namespace {
// The pairs of the list at offset c, or 0 pairs when it lies outside.
int list_pairs(uint16_t c, const uint8_t** pairs) {
    // Offset 0 means no list. A list is a count byte and then that many pairs of class and feature
    // number; one that would run past the table counts as empty.
    if (c == 0 || c >= grammar.class_list_size) return 0;
    int n = grammar.class_lists[c];
    if (uint32_t(c) + 1 + 2 * uint32_t(n) > grammar.class_list_size) return 0;
    *pairs = grammar.class_lists + c + 1;
    return n;
}
}  // namespace

// Only pairs with a feature number below 17 count here, so a class listed solely under higher
// numbers starts no chain.
bool class_list_has(uint16_t c, int k) {
    const uint8_t* p = nullptr;
    int n = list_pairs(c, &p);
    for (int i = 0; i < n; ++i)
        if (p[2 * i] == k && p[2 * i + 1] < 17) return 1;
    return 0;
}

// The result is the offset of the pair that matched. Lists start at offset 1 or later, so a match
// can't be confused with the 0 for "no".
int class_compatible(int k, uint16_t c, uint16_t marks) {
    if (k > grammar.highest_class) return 0;
    uint32_t f = 0;
    // Numbers from 256 up point to six-byte records holding a base class and 32 feature bits: 258
    // reads the record at byte 12. Smaller numbers are plain classes without features.
    if (k >= 256) {
        uint32_t at = uint32_t(k - 256) * 6;
        if (at + 6 > grammar.extended_size) return 0;
        const uint8_t* r = grammar.extended + at;
        k = le16_at(r);
        f = uint32_t(le16_at(r + 2)) | uint32_t(le16_at(r + 4)) << 16;
    }
    bool in_range = k >= CLASS_RANGE_LOW && k < CLASS_RANGE_END;
    if ((marks & MARK_DOUBLED) && !in_range) return 0;
    // MARK_ALL_CAPITALS contains the bit of MARK_FIRST_CAPITAL, so either spelling satisfies the
    // test, and only a word in small letters is refused.
    if (k < CLASS_RANGE_END && (f & FEATURE_CAPITALISED) && !(marks & MARK_ALL_CAPITALS)) return 0;
    // An adverb after "по-" and the first part of a compound are never
    // reflexive: "по-новомуся" is no word.
    if ((marks & (MARK_PO_HYPHEN | MARK_COMPOUND_FIRST)) && (marks & (MARK_SJA_REFLEXIVE | MARK_SJA_AFTER)))
        return 0;
    // For "по-" and compounds the features of the class are replaced by one required bit, so the
    // ending must list exactly that number: 20 for classes 84 and 85, 12 for 99, 19 for compounds.
    if (marks & MARK_PO_HYPHEN) {
        if (k == 84 || k == 85) f = FEATURE_PO_8485;
        else if (k == 99) f = FEATURE_PO_99;
        else return 0;
    } else if (marks & MARK_COMPOUND_FIRST) {
        if (!in_range) return 0;
        f = FEATURE_COMPOUND;
    } else if (marks & MARK_NE) {
        if (!(f & FEATURE_TAKES_NE)) return 0;
    } else if (marks & (MARK_SJA_REFLEXIVE | MARK_SJA_AFTER)) {
        // The reflexive suffix needs a class from 101 up. A class without features gets the
        // default set, numbers 1, 9, 12, 13, 15 and 17 to 20; one with features must carry one of
        // the two reflexive flags.
        if (k < CLASS_RANGE_END) return 0;
        if (f & FEATURE_SJA_OWN) {
        } else if (f & FEATURE_SJA_LIMITED) {
            f &= FEATURE_SJA_DEFAULT;
        } else if (f) {
            return 0;
        } else {
            f = FEATURE_SJA_DEFAULT;
        }
    }
    const uint8_t* p = nullptr;
    int n = list_pairs(c, &p);
    // A class may occur in several pairs, so a wrong feature number moves on to the next pair
    // instead of ending the search. With no feature bits set, the class alone is enough.
    for (int i = 0; i < n; ++i) {
        if (p[2 * i] != k) continue;
        int bit = p[2 * i + 1];
        if (f == 0 || (bit >= 1 && bit <= 32 && (f & (1u << (bit - 1)))))
            return c + 1 + 2 * i;
    }
    return 0;
}

namespace {
const uint8_t* record(const Dictionary& d, int i) { return d.index + DICT_INDEX_RECORD * i; }

int key_length(const uint8_t* r) {
    int n = 0;
    while (n < 6 && r[n]) ++n;
    return n;
}

// A key of one or two letters leaves byte 3 free, and it holds the block within a group of 16.
// Longer keys use that byte for a letter and start at block 0.
uint8_t sub_block(const uint8_t* r) { return r[2] == 0 ? r[3] : 0; }

// The halving search over the `count` sorted entries from `lo`:
// compare(probe, from, count) tells where the entry at probe stands against
// the key (0 equal, > 0 after it) while the search stands at [from,
// from + count).  Returns the last entry not after the key (`lo` when all are
// after it); *exact tells whether one compared equal.
template <class Compare>
uint32_t halving_search(uint32_t lo, int32_t count, Compare compare, bool* exact = nullptr) {
    // The entry at the starting lo is never compared, so callers must check what they get. With 5
    // entries and the key at 3, the search probes 2, keeps 3 entries from there, then probes 3 and
    // stops.
    int32_t c = count, h = c / 2;
    while (h > 0) {
        uint32_t probe = lo + uint32_t(h);
        int cmp = compare(probe, lo, c);
        if (cmp == 0) {
            if (exact) *exact = true;
            return probe;
        }
        if (cmp > 0) {
            c = h;
        } else {
            lo = probe;
            c -= h;
        }
        h = c / 2;
    }
    return lo;
}

// A key that agrees with a stem shorter than six letters but is itself longer sorts after it. At
// six letters the key can't tell more, and equal means only that the first six agree.
int key_compare(const uint8_t* r, const char* stem, int b) {
    for (int i = 0; i < b; ++i) {
        int diff = int(r[i]) - int(uint8_t(stem[i]));
        if (diff) return diff;
    }
    if (b < 6) return key_length(r) - b;
    return 0;
}
}  // namespace

// A range runs from the block of the chosen record up to the block of the next one. A count of 0
// tells the caller the stem can't be in this dictionary.
BlockRange index_range_lookup(const Dictionary& d, const char* stem, int length) {
    BlockRange range;
    if (!d.index || d.record_count == 0 || length <= 0) return range;
    int b = length < 6 ? length : 6;
    bool exact = false;
    int lo = int(halving_search(0, d.record_count,
                                [&](uint32_t probe, uint32_t, int32_t) { return key_compare(record(d, int(probe)), stem, b); },
                                &exact));
    const uint8_t* r = record(d, lo);
    // The entries of a range share their first two letters, which they do
    // not store: a range of other first letters must not be searched.
    if (r[0] != uint8_t(stem[0])) return range;
    if (r[1] && (length < 2 || r[1] != uint8_t(stem[1]))) return range;
    // A next record at block 0 opens a new group, so this range reaches the end of its own: from 5
    // to a next of 9 is 4 blocks, from 5 to a next of 0 is 11.
    int h0 = sub_block(r);
    int h1 = lo + 1 < d.record_count ? sub_block(record(d, lo + 1)) : 0;
    if (h1 == 0) h1 = 16;
    int count = h1 - h0;
    // Stems that share their first six letters can begin before the block this key names, so the
    // range before is added, provided it has the same first two letters. With h0 at 4 and the
    // earlier record at 1, three blocks are added.
    if (exact && length >= 6 && lo > 0) {
        const uint8_t* prev = record(d, lo - 1);
        if (prev[0] == uint8_t(stem[0]) && prev[1] == uint8_t(stem[1])) {
            --lo;
            count += (h0 ? h0 : 16) - sub_block(prev);
            h0 = sub_block(prev);
            r = prev;
        }
    }
    int32_t first = 16 * int32_t(le16_at(r + 6)) + h0 - DICT_BLOCKS_SKIPPED;
    if (first < 0 || count <= 0) return range;
    range.first = uint32_t(first);
    range.count = count;
    return range;
}

namespace {
// Looks for the stem of candidate `cand` in the entries of one block; 1 when
// the scan is decided (result in *match), 0 to go on with the next block.
int block_scan(const uint8_t* block, const uint8_t* packed, const StemCandidate& cand, int* match) {
    // Entries are read from a copy with room behind it, so that no entry of
    // a damaged block reads past what is there.
    uint8_t buf[DICT_BLOCK_SIZE + 256] = {};
    std::memcpy(buf, block, DICT_BLOCK_SIZE);
    const uint8_t* p = buf;
    while (p < buf + DICT_BLOCK_SIZE && *p) {
        int cmp = stem_entry_compare(p, packed, cand.length);
        // Entries are sorted, so once one lies after the stem no later entry can match.
        if (cmp > 0) return 1;
        if (cmp == 0) {
            // The low four bits give the stem length, or 0 when it stands in a byte of its own.
            // The two leading letters aren't stored, so a stem of 6 has letter codes 0 to 3 and
            // its classes start at code 4.
            int n = p[0] & 15;
            const uint8_t* s = p + 1;
            if (n == 0) {
                n = p[1];
                s = p + 2;
            }
            int k = n < 2 ? 0 : n - 2;
            // The high four bits count the classes; 0 means the count, less 16, is the next code.
            // A class takes two codes, low part first: 20 and 2 make 84.
            int heads = p[0] >> 4, classes = heads;
            if (heads == 0) classes = packed_code_get(s, k++) + 16;
            for (int i = 0; i < classes; ++i) {
                int cls = packed_code_get(s, k + 2 * i) + 32 * packed_code_get(s, k + 2 * i + 1);
                int r = class_compatible(cls, cand.class_list, cand.marks);
                if (r) {
                    *match = r;
                    return 1;
                }
            }
            // The stem was found but none of its classes takes the ending; the scan ends with
            // *match unchanged.
            return 1;
        }
        p = stem_entry_skip(p);
    }
    return 0;
}
}  // namespace

// Candidates are tried in the order they were collected, and the first that fits ends the search.
int candidates_search(Dictionary& d) {
    for (int i = 0; i < word_check_state.candidate_count; ++i) {
        const StemCandidate& cand = word_check_state.candidates[i];
        if (cand.length == 0) {
            // When the ending takes up the whole word there is no stem to look up; the grammar's
            // zero-terminated class list is used instead.
            for (uint32_t at = 0; at + 2 <= grammar.empty_stem_size; at += 2) {
                uint16_t cls = le16_at(grammar.empty_stem + at);
                if (cls == 0) break;
                int r = class_compatible(cls, cand.class_list, cand.marks);
                if (r) return r;
            }
            continue;
        }
        BlockRange range = index_range_lookup(d, cand.letters, cand.length);
        if (range.count <= 0) continue;
        uint8_t packed[STEM_MAX * 5 / 8 + 4] = {};
        // The first two letters are left out to line up with the stored entries;
        // index_range_lookup has already matched them.
        for (int j = 2; j < cand.length; ++j)
            packed_code_put(packed, j - 2, letter_code(uint8_t(cand.letters[j])));
        // Blocks are compared by their first entry, which leads to the last block that can contain
        // the stem.
        uint32_t lo = halving_search(range.first, range.count, [&](uint32_t probe, uint32_t from, int32_t c) {
            const uint8_t* block = dictionary_block_fetch(d, from, probe, from + uint32_t(c));
            uint8_t buf[DICT_BLOCK_SIZE + 256] = {};
            std::memcpy(buf, block, DICT_BLOCK_SIZE);
            // An empty block (the rest of a page after the last stems)
            // holds nothing the stem could be among.
            return buf[0] ? stem_entry_compare(buf, packed, cand.length) : 1;
        });
        int match = 0;
        uint32_t end = range.first + uint32_t(range.count);
        // Scanning goes on past a block that ends before the stem's place, and stops at the first
        // block that decides.
        for (uint32_t k = lo; k < end; ++k) {
            const uint8_t* block = dictionary_block_fetch(d, k, k, k);
            if (block_scan(block, packed, cand, &match)) break;
        }
        if (match) return match;
    }
    return 0;
}
