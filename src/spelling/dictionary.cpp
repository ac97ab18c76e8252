// Loading the grammar and the dictionaries, and the small access operations
// of the word check: letter codes, packed code streams, block fetching with
// the disk dictionary's cache, stepping over and ordering stem entries.
#include "spelling/dictionary.h"

#include <cstring>

#include "base/binary_file.h"
#include "platform/pc.h"
#include "base/data_files.h"
#include "text/heap.h"

// Brings the spelling data into memory and gives the word check the primitives that read it. Both
// dictionary loaders run grammar_load first and then read an index; one then takes its blocks into
// memory, while the other keeps its file open and leaves the reading to dictionary_block_fetch.
// The state is global: the grammar, two Dictionary objects and one block_cache, which serves the
// disk dictionary. Stem entries are packed in 5-bit codes, so they are measured in bits, and their
// readers rely on spare bytes behind the data.
GrammarTables grammar;
Dictionary resident_dictionary;
Dictionary disk_dictionary;
BlockCache block_cache;

// The leading blank only shifts the count: "а" is 1 here, code 0.
const char* const dictionary_alphabet =
    " \xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF"
    "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF";

// Position 1 gives code 0 and position 32 gives 31. The table is filled by grammar_load, which
// must have succeeded first.
uint8_t letter_code(uint8_t c) { return uint8_t((grammar.letter_table[c] - 1) & 31); }

namespace {

bool read_exact(int h, void* buf, long n) { return n == 0 || dos_read(h, buf, n) == n; }

// An area of n bytes with two spare zero bytes, so that a code stream or a
// word read at its last byte stays inside.
uint8_t* area_alloc(uint32_t n) {
    auto* p = static_cast<uint8_t*>(mem_alloc_raw(n + 2));
    if (p) std::memset(p, 0, n + 2);
    return p;
}

// Takes the pointer by reference and nulls it, so that later tests such as !d.blocks see the area
// as gone.
void release(uint8_t*& p) {
    mem_release(p);
    p = nullptr;
}

// The disk dictionary's kept pieces and their table go back to the heap.
void kept_release(Dictionary& d) {
    for (uint32_t j = 0; j < d.kept_count; ++j) mem_release(d.kept[j]);
    mem_release(d.kept);
    d.kept = nullptr;
    d.kept_count = 0;
}

// A table for the pieces of a .VOC file of `length` bytes (none when the
// heap has no room: the blocks are then read through the cache each time).
void kept_make(Dictionary& d, long length) {
    kept_release(d);
    if (length <= DICT_FIRST_BLOCK_OFFSET) return;
    uint64_t piece = uint64_t(DICT_BLOCK_SIZE) * DICT_CACHE_BLOCKS;
    uint64_t count = (uint64_t(length - DICT_FIRST_BLOCK_OFFSET) + piece - 1) / piece;
    if (count * sizeof(uint8_t*) >= HEAP_REQUEST_LIMIT) return;
    d.kept = static_cast<uint8_t**>(mem_alloc_raw(uint32_t(count * sizeof(uint8_t*))));
    if (!d.kept) return;
    std::memset(d.kept, 0, size_t(count) * sizeof(uint8_t*));
    d.kept_count = uint32_t(count);
}

// Piece j of the disk dictionary read into a block of its own, with zeros
// after what the file holds; null when it cannot be had.
uint8_t* kept_piece(Dictionary& d, uint32_t j) {
    if (d.kept[j]) return d.kept[j];
    constexpr long piece = long(DICT_BLOCK_SIZE) * DICT_CACHE_BLOCKS;
    uint8_t* p = area_alloc(uint32_t(piece));
    if (!p) return nullptr;
    ++block_cache.reads;
    long offset = DICT_FIRST_BLOCK_OFFSET + piece * long(j);
    if (dos_seek(d.handle, offset, 0) != offset || dos_read(d.handle, p, piece) <= 0) {
        mem_release(p);
        return nullptr;
    }
    d.kept[j] = p;
    return p;
}

void grammar_release() {
    release(grammar.extended);
    release(grammar.class_lists);
    release(grammar.tree);
    release(grammar.empty_stem);
}

void index_release(Dictionary& d) {
    release(d.index);
    d.record_count = 0;
}

// Reads the index of a .VMP file into d; false when it cannot.
bool index_read(Dictionary& d, int h) {
    uint16_t n = 0;
    if (!file_read_words(h, &n, 1)) return false;
    index_release(d);
    uint32_t bytes = uint32_t(n) * DICT_INDEX_RECORD;
    d.index = area_alloc(bytes);
    if (!d.index || !read_exact(h, d.index, long(bytes))) {
        index_release(d);
        return false;
    }
    d.record_count = n;
    return true;
}

}  // namespace

int grammar_load() {
    if (grammar.loaded) return 1;
    int h = open_data_file("SKR-GRAM.DAT", DOS_READ);
    if (h < 0) return 0;
    uint16_t header[6];
    if (!file_read_words(h, header, 6)) {
        dos_close(h);
        return 0;
    }
    grammar.extended_size = header[0];
    grammar.class_list_size = header[1];
    grammar.tree_size = header[2];
    grammar.root = header[3];
    grammar.highest_class = header[4];
    grammar.empty_stem_size = header[5];
    grammar.extended = area_alloc(header[0]);
    grammar.class_lists = area_alloc(header[1]);
    grammar.tree = area_alloc(header[2]);
    grammar.empty_stem = area_alloc(header[5]);
    bool ok = grammar.extended && grammar.class_lists && grammar.tree && grammar.empty_stem;
    ok = ok && read_exact(h, grammar.extended, header[0]) &&
         read_exact(h, grammar.class_lists, header[1]) && read_exact(h, grammar.tree, header[2]) &&
         read_exact(h, grammar.empty_stem, header[5]);
    dos_close(h);
    if (!ok) {
        grammar_release();
        return 0;
    }
    std::memset(grammar.letter_table, 0, sizeof grammar.letter_table);
    for (int i = 0; dictionary_alphabet[i]; ++i)
        grammar.letter_table[uint8_t(dictionary_alphabet[i])] = uint8_t(i);
    grammar.loaded = 1;
    return 1;
}

int dictionary_load_main(const char* voc, const char* vmp) {
    if (!grammar_load()) return 0;
    int hv = open_data_file(voc, DOS_READ);
    if (hv < 0) return 0;
    int hm = open_data_file(vmp, DOS_READ);
    if (hm < 0) {
        dos_close(hv);
        return 0;
    }
    Dictionary& d = resident_dictionary;
    d.resident = 1;
    bool ok = index_read(d, hm);
    dos_close(hm);
    if (!ok) {
        dos_close(hv);
        return 0;
    }
    release(d.blocks);
    d.block_bytes = 0;
    long length = dos_file_length(hv);
    // A file that ends at or before the first block's offset holds no blocks and counts as a
    // failed load.
    if (length <= DICT_FIRST_BLOCK_OFFSET) {
        index_release(d);
        dos_close(hv);
        return 0;
    }
    uint32_t bytes = uint32_t(length - DICT_FIRST_BLOCK_OFFSET);
    // Room up to a whole last block (zeros end it) and the spare bytes.
    uint32_t rounded = (bytes + DICT_BLOCK_SIZE - 1) / DICT_BLOCK_SIZE * DICT_BLOCK_SIZE;
    // The limit keeps the area with its spare bytes below 64K: the largest multiple of 64 that
    // passes is 65472, or 1023 blocks.
    d.blocks = rounded < 65525 - 2 ? area_alloc(rounded) : nullptr;
    if (!d.blocks || dos_seek(hv, DICT_FIRST_BLOCK_OFFSET, 0) != DICT_FIRST_BLOCK_OFFSET ||
        !read_exact(hv, d.blocks, long(bytes))) {
        release(d.blocks);
        index_release(d);
        dos_close(hv);
        return 0;
    }
    // The rounded size is kept, because dictionary_block_fetch tests whole blocks against it: 100
    // bytes of data count as 128, two blocks.
    d.block_bytes = rounded;
    dos_close(hv);
    return 1;
}

int dictionary_load_second(const char* voc, const char* vmp) {
    if (!grammar_load()) return 0;
    Dictionary& d = disk_dictionary;
    d.resident = 0;
    if (d.handle >= 0) dos_close(d.handle);
    block_cache.count = 0;
    kept_release(d);
    d.handle = open_data_file(voc, DOS_READ);
    if (d.handle < 0) return 0;
    int hm = open_data_file(vmp, DOS_READ);
    if (hm < 0) {
        dos_close(d.handle);
        d.handle = -1;
        return 0;
    }
    bool ok = index_read(d, hm);
    dos_close(hm);
    if (!ok) {
        dos_close(d.handle);
        d.handle = -1;
        return 0;
    }
    kept_make(d, dos_file_length(d.handle));
    return 1;
}

void dictionary_unload_all() {
    grammar_release();
    grammar.loaded = 0;
    for (Dictionary* d : {&resident_dictionary, &disk_dictionary}) {
        index_release(*d);
        kept_release(*d);
        release(d->blocks);
        d->block_bytes = 0;
        if (d->handle >= 0) dos_close(d->handle);
        d->handle = -1;
    }
    block_cache.count = 0;
    block_cache.first = 0;
    block_cache.reads = 0;
}

// A code may straddle two bytes, so both are read as one 16-bit window. For k = 3 the bit offset
// is 15: the window starts at byte 1 and the shift is 4, taking that byte's last bit and the top
// four of the next. The second byte is read even when the code ends in the first.
uint8_t packed_code_get(const uint8_t* stream, int k) {
    int bit = 5 * (k & 255);
    const uint8_t* p = stream + bit / 8;
    unsigned w = unsigned(p[0]) << 8 | p[1];
    return uint8_t((w >> (11 - bit % 8)) & 31);
}

// Rewrites both bytes of the window but changes just the five bits, so neighbouring codes survive.
// The buffer needs a byte after the one where the code starts.
void packed_code_put(uint8_t* stream, int k, uint8_t code) {
    int bit = 5 * (k & 255);
    uint8_t* p = stream + bit / 8;
    unsigned shift = unsigned(11 - bit % 8);
    unsigned w = unsigned(p[0]) << 8 | p[1];
    w = (w & ~(31u << shift)) | (unsigned(code & 31) << shift);
    p[0] = uint8_t(w >> 8);
    p[1] = uint8_t(w);
}

const uint8_t* dictionary_block_fetch(Dictionary& d, uint32_t first, uint32_t k, uint32_t last) {
    static const uint8_t empty_block[DICT_BLOCK_SIZE + 2] = {};
    if (d.resident) {
        if (!d.blocks || uint64_t(k + 1) * DICT_BLOCK_SIZE > d.block_bytes) return empty_block;
        return d.blocks + DICT_BLOCK_SIZE * k;
    }
    BlockCache& c = block_cache;
    if (c.keep && d.handle >= 0 && k / DICT_CACHE_BLOCKS < d.kept_count) {
        // The dictionary is read once: every piece stays in memory.
        if (uint8_t* p = kept_piece(d, k / DICT_CACHE_BLOCKS)) return p + DICT_BLOCK_SIZE * (k % DICT_CACHE_BLOCKS);
    }
    if (k - c.first < c.count) return c.data + DICT_BLOCK_SIZE * (k - c.first);
    if (d.handle < 0) return empty_block;
    uint32_t from = k, count = 1;
    if (last >= first && last - first < DICT_CACHE_BLOCKS && k >= first && k <= last) {
        from = first;
        count = last - first + 1;
    }
    std::memset(c.data, 0, sizeof c.data);
    c.count = 0;
    ++c.reads;
    long offset = DICT_FIRST_BLOCK_OFFSET + long(DICT_BLOCK_SIZE) * from;
    if (dos_seek(d.handle, offset, 0) != offset) return empty_block;
    long got = dos_read(d.handle, c.data, long(DICT_BLOCK_SIZE) * count);
    if (got <= 0) return empty_block;
    // A short read at the file's end keeps the blocks that came whole or in
    // part; the rest of the cache is zeros, which end a block.
    c.first = from;
    c.count = uint32_t((got + DICT_BLOCK_SIZE - 1) / DICT_BLOCK_SIZE);
    if (k - c.first >= c.count) return empty_block;
    return c.data + DICT_BLOCK_SIZE * (k - c.first);
}

namespace {
// The low four bits of the first byte hold the stem length; 0 there means that the next byte holds
// it.
int entry_length(const uint8_t* e, const uint8_t** stream) {
    int n = e[0] & 15;
    if (n == 0) {
        n = e[1];
        *stream = e + 2;
    } else {
        *stream = e + 1;
    }
    return n;
}
}  // namespace

const uint8_t* stem_entry_skip(const uint8_t* entry) {
    const uint8_t* s;
    int n = entry_length(entry, &s);
    int h = entry[0] >> 4;
    int c = n < 2 ? 0 : n - 2;
    // The first two letters are not stored, and each class takes two codes, 10 bits. Length 5 with
    // 2 classes is 15 + 20 = 35 bits, rounded up to 5 bytes.
    if (h) return s + (5 * c + 10 * h + 7) / 8;
    // With a zero head the class count, less 16, is the code after the letters. 172 is 5 bits for
    // that code, 160 for 16 classes and 7 for rounding up.
    return s + (5 * c + 10 * packed_code_get(s, c) + 172) / 8;
}

// Compares from the third letter on, so the caller must already have matched the first two through
// the index.
int stem_entry_compare(const uint8_t* entry, const uint8_t* packed, int a) {
    static const uint8_t masks[8] = {0x00, 0xF8, 0xC0, 0xFE, 0xF0, 0x80, 0xFC, 0xE0};
    const uint8_t* s;
    int n = entry_length(entry, &s);
    int m = n < a ? n : a;
    int d = m < 2 ? 0 : m - 2;
    int whole = 5 * d / 8;
    for (int i = 0; i < whole; ++i)
        if (s[i] != packed[i]) return int(s[i]) - int(packed[i]);
    // The mask keeps the letter bits of the last, partial byte; without it the entry's class bits
    // would be compared too. Three common letters are 15 bits: one whole byte and 7 bits under
    // 0xFE.
    uint8_t mask = masks[d % 8];
    int x = s[whole] & mask, y = packed[whole] & mask;
    if (x != y) return x - y;
    // When the common letters agree, the shorter stem comes first.
    return n - a;
}
