// The user's working dictionary: words in capitals, sorted, one after
// another with a 0 byte each, in one heap block of 40960 bytes that exists
// from the first Load on.
#pragma once
#include <cstdint>

enum { WORK_DICT_SIZE = 40960 };
struct WorkDictionary {
    char* text = nullptr;  // null until the first Load
    uint16_t used = 0;  // bytes used
    uint16_t pos = 0;  // where the last search ended
};
extern WorkDictionary work_dictionary;

bool work_dictionary_contains(const char* word);
void work_dictionary_insert(const char* word);
void work_dictionary_delete(const char* word);
void work_dictionary_clear();
void work_dictionary_save(const char* name);
void work_dictionary_load(const char* name);
// The block released (tests).
void work_dictionary_reset();
