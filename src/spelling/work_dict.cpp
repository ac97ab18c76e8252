// The working dictionary: the user's own words in one sorted heap block.
#include "spelling/work_dict.h"

#include <cstring>

#include "platform/pc.h"
#include "base/data_files.h"
#include "text/chars.h"
#include "text/heap.h"

// Keeps the words sorted in one block, so that lookup, insertion and deletion share a single
// binary search. Each of them first turns the word into capitals, then relies on search, which
// leaves in work_dictionary.pos the place where the word is or belongs. Until a load has obtained
// the block, the other operations do nothing.
WorkDictionary work_dictionary;

namespace {

enum { WORD_LINE_MAX = 249 };

// The word in capitals, cut to what a line of the file can hold.
void to_capitals(const char* w, char* out) {
    int i = 0;
    for (; w[i] && i < WORD_LINE_MAX; ++i) out[i] = char(char_upper(uint8_t(w[i])));
    out[i] = 0;
}

int compare(const char* a, const char* b) {
    return std::strcmp(a, b);  // strcmp orders as unsigned bytes
}

// Binary search over the words of [pos, pos + range); leaves work_dict_pos
// on the word or where it belongs.
int search(const char* w) {
    // Words vary in length, so the middle of the range is moved back to the start of a word, and h
    // shrinks with it to stay the distance from the range's start. In "АБ", "ВГ" (6 bytes) the
    // first probe is at 3, the start of "ВГ". A missing "Б" goes left, passes "АБ" and ends at 3,
    // its insertion point.
    uint32_t pos = 0, range = work_dictionary.used, h = range / 2;
    while (h > 0) {
        pos += h;
        while (pos > 0 && work_dictionary.text[pos - 1] != 0) {
            --pos;
            --h;
        }
        int cmp = compare(w, work_dictionary.text + pos);
        if (cmp == 0) {
            work_dictionary.pos = uint16_t(pos);
            return 1;
        }
        if (cmp < 0) {
            pos -= h;
            range = h;
        } else {
            // The end is worked out before range changes, because the h == 0 case needs it.
            // Without that step past the word, the same word would be probed forever.
            uint32_t end = pos - h + range;
            range -= h;
            if (h == 0) {
                // The probed word is the range's first: the range goes on after it.
                pos += uint32_t(std::strlen(work_dictionary.text + pos)) + 1;
                range = end - pos;
            }
        }
        h = range / 2;
    }
    work_dictionary.pos = uint16_t(pos);
    return 0;
}

}  // namespace

bool work_dictionary_contains(const char* word) {
    if (!work_dictionary.text) return 0;
    char w[WORD_LINE_MAX + 1];
    to_capitals(word, w);
    return search(w);
}

void work_dictionary_insert(const char* word) {
    if (!work_dictionary.text) return;
    char w[WORD_LINE_MAX + 1];
    to_capitals(word, w);
    // An empty word would be a range of one byte, which the halving never probes. The call to
    // search also sets the position used below.
    if (!w[0] || search(w)) return;
    uint32_t n = uint32_t(std::strlen(w)) + 1;
    // A word that no longer fits is dropped without a message.
    if (work_dictionary.used + n > WORK_DICT_SIZE) return;
    std::memmove(work_dictionary.text + work_dictionary.pos + n, work_dictionary.text + work_dictionary.pos, work_dictionary.used - work_dictionary.pos);
    std::memcpy(work_dictionary.text + work_dictionary.pos, w, n);
    work_dictionary.used = uint16_t(work_dictionary.used + n);
}

void work_dictionary_delete(const char* word) {
    if (!work_dictionary.text) return;
    char w[WORD_LINE_MAX + 1];
    to_capitals(word, w);
    if (!search(w)) return;
    uint32_t n = uint32_t(std::strlen(w)) + 1;
    std::memmove(work_dictionary.text + work_dictionary.pos, work_dictionary.text + work_dictionary.pos + n,
                 work_dictionary.used - work_dictionary.pos - n);
    work_dictionary.used = uint16_t(work_dictionary.used - n);
}

// The block stays allocated, so words can be added again without a load.
void work_dictionary_clear() {
    if (work_dictionary.text) work_dictionary.used = 0;
}

void work_dictionary_save(const char* name) {
    if (!work_dictionary.text) return;
    int h = dos_create(name);
    if (h < 0) return;
    // Each word becomes a line; the extra 1 steps over its 0 byte.
    for (uint32_t at = 0; at < work_dictionary.used;) {
        long n = long(std::strlen(work_dictionary.text + at));
        dos_write(h, work_dictionary.text + at, n);
        dos_write(h, "\r\n", 2);
        at += uint32_t(n) + 1;
    }
    dos_close(h);
}

void work_dictionary_load(const char* name) {
    // An existing block is kept, so loading adds to the words already there. The block is obtained
    // before the file is opened: a missing file still leaves an empty dictionary ready for use.
    if (!work_dictionary.text) {
        work_dictionary.text = static_cast<char*>(mem_alloc_raw(WORK_DICT_SIZE));
        if (!work_dictionary.text) return;
        work_dictionary.used = 0;
    }
    DataStream* s = data_open_path(name);
    if (!s) return;
    char line[WORD_LINE_MAX + 1];
    while (data_gets(line, sizeof line, s)) {
        size_t n = std::strlen(line);
        while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
        // Insertion sorts and skips duplicates, so the file may list its words in any order.
        if (n) work_dictionary_insert(line);
    }
    data_close(s);
}

// With the pointer null again, the other functions return early until the next load.
void work_dictionary_reset() {
    mem_release(work_dictionary.text);
    work_dictionary.text = nullptr;
    work_dictionary.used = 0;
    work_dictionary.pos = 0;
}
