// The grammar (SKR-GRAM.DAT) and the two dictionaries: the resident one
// (SKR-RES.VOC/.VMP), held wholly in memory and searched first, and the disk
// one (SKR-RUS.VOC/.VMP), whose index is in memory while its 64-byte blocks
// are read from the open .VOC file through a small cache.
#pragma once
#include <cstdint>

// The grammar's four areas and what is derived from them.
struct GrammarTables {
    uint8_t* extended = nullptr;      // 6-byte records for classes 256, 257, ...
    uint8_t* class_lists = nullptr;   // ClassLists addressed by offset
    uint8_t* tree = nullptr;          // the ending tree: 3-byte entries
    uint8_t* empty_stem = nullptr;    // u16 class numbers ended by 0
    uint16_t extended_size = 0, class_list_size = 0, tree_size = 0, empty_stem_size = 0;
    uint16_t root = 0;                // entry number of the root node
    uint16_t highest_class = 0;       // classes above it never match
    uint8_t letter_table[256] = {};   // CP866 letter -> position in the alphabet
    int loaded = 0;
};
extern GrammarTables grammar;

// One dictionary: its index (8-byte records) and, for the resident one, its
// blocks; for the disk one the open .VOC file.
struct Dictionary {
    uint8_t* index = nullptr;
    uint16_t record_count = 0;
    uint8_t* blocks = nullptr;        // resident: the .VOC file from offset 2112
    uint32_t block_bytes = 0;
    int handle = -1;                  // disk: the .VOC file, open for the run
    int resident = 0;
    // disk: the blocks kept once read, DICT_CACHE_BLOCKS to a piece
    // (piece j holds blocks 32j..32j+31), null for a piece not read yet.
    uint8_t** kept = nullptr;
    uint32_t kept_count = 0;
};
extern Dictionary resident_dictionary;
extern Dictionary disk_dictionary;

enum { DICT_BLOCK_SIZE = 64, DICT_BLOCKS_SKIPPED = 33, DICT_FIRST_BLOCK_OFFSET = 2112,
       DICT_PAGE_SIZE = 1024, DICT_CACHE_BLOCKS = 32, DICT_INDEX_RECORD = 8 };

// The disk dictionary's block cache.
struct BlockCache {
    uint8_t data[DICT_CACHE_BLOCKS * DICT_BLOCK_SIZE + 2];  // +spare for stream reads
    uint32_t first = 0;
    uint32_t count = 0;
    uint32_t reads = 0;               // file reads made (tests)
    bool keep = true;                 // keep the disk dictionary's pieces once read
};
extern BlockCache block_cache;

// The 33-character alphabet whose positions give the letter codes.
extern const char* const dictionary_alphabet;
// The 5-bit code of a lowercase Cyrillic letter ("а" 0 .. "я" 31).
uint8_t letter_code(uint8_t c);

// Loads SKR-GRAM.DAT once; 1 loaded, 0 failed (later calls return 1 at once).
int grammar_load();
// The resident dictionary held in memory; 1 / 0.
int dictionary_load_main(const char* voc, const char* vmp);
// The disk dictionary: its index in memory, its .VOC kept open; 1 / 0.
int dictionary_load_second(const char* voc, const char* vmp);

// Code k (0..31) of a packed MSB-first 5-bit stream; put replaces it.
uint8_t packed_code_get(const uint8_t* stream, int k);
void packed_code_put(uint8_t* stream, int k, uint8_t code);

// The 64 bytes of block k; first..last is the block range being searched
// (how much the disk dictionary's cache reads at once).  Null when the block
// lies outside the dictionary.
const uint8_t* dictionary_block_fetch(Dictionary& d, uint32_t first, uint32_t k, uint32_t last);

// Steps over one packed stem entry.
const uint8_t* stem_entry_skip(const uint8_t* entry);
// Orders an entry against a stem of `length` letters packed from its third
// letter on: negative, 0 or positive.
int stem_entry_compare(const uint8_t* entry, const uint8_t* packed, int length);

// Everything released, the disk file closed, the cache emptied (tests and
// the end of the program).
void dictionary_unload_all();
