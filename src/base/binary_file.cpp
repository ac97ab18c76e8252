/*
 * Decodes words pair by pair; a short read keeps those already stored.
 */
#include "base/binary_file.h"

#include "platform/pc.h"

bool file_read_words(int handle, uint16_t* words, int count) {
    for (int i = 0; i < count; ++i) {
        uint8_t b[2];
        if (dos_read(handle, b, 2) != 2) return false;
        words[i] = le16_at(b);
    }
    return true;
}
