// What a text that did not fit in memory would need: from how far the
// loader got and how much memory that took, the memory for the whole file,
// and the message that names the option giving it.
#pragma once
#include <cstdint>

// Memory for the whole file, rounded up to 1 MB (64 MB past 256 MB): what was in use when the
// load ran out (in_use_now, the limit reached) plus the rest of the file at
// the rate of the part read (heap bytes per file byte since in_use_start, at
// least one).  0 when it cannot be told (nothing read, length unknown).
uint64_t load_memory_needed(uint64_t in_use_start, uint64_t in_use_now, long bytes_read, long file_length);

// "No memory" for a load that ran out: with the size and the --memory
// option that would hold the file when that can be told.
void load_memory_notice(uint64_t needed);
