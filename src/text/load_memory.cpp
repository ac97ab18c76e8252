#include "text/load_memory.h"

#include <string>

#include "base/notices.h"
#include "platform/cp866.h"

uint64_t load_memory_needed(uint64_t in_use_start, uint64_t in_use_now, long bytes_read, long file_length) {
    if (bytes_read <= 0 || file_length <= 0) return 0;
    uint64_t read = static_cast<uint64_t>(bytes_read);
    uint64_t length = static_cast<uint64_t>(file_length);
    uint64_t rest = length > read ? length - read : 0;
    uint64_t grown = in_use_now > in_use_start ? in_use_now - in_use_start : 0;
    // Heap bytes per file byte so far, in 1/1024ths; a line never takes
    // less room in memory than in the file, less its line end.
    uint64_t rate = grown * 1024 / read;
    if (rate < 1024) rate = 1024;
    uint64_t needed = in_use_now + rest * rate / 1024;
    needed += needed / 16;                          // the rest of the run
    const uint64_t step = needed < (256ull << 20) ? 1ull << 20 : 64ull << 20;
    return (needed + step - 1) / step * step;
}

void load_memory_notice(uint64_t needed) {
    if (!needed) {
        notice_wait_key(CP866("Исчерпана оперативная память"), "No memory");
        return;
    }
    std::string option = "--memory=" + std::to_string(needed >> 20) + "M";
    std::string ru = std::string(CP866("Исчерпана оперативная память: файлу нужно ")) + option;
    std::string en = "No memory: this file needs " + option;
    notice_wait_key(ru.c_str(), en.c_str());
}
