// DOS memory blocks: paragraphs of 16 bytes, at most 64 KB a block, a total
// limit.  Every block reserves its full 64 KB of host address space so that
// it can grow in place; only the paragraphs granted count against the limit.
// The host hands the reservation out zeroed, a page at a time as it is first
// touched, so a block costs nothing for the space it does not use yet.
#include <sys/mman.h>

#include <cstdlib>
#include <unordered_map>

#include "platform/pc.h"

namespace {

constexpr uint32_t kMaxParagraphs = 4096;
uint64_t limit_bytes = 256ull << 20;
uint64_t in_use_bytes = 0;
// Never destroyed: blocks still held at exit stay reachable through it.
std::unordered_map<const void*, uint32_t>& blocks = *new std::unordered_map<const void*, uint32_t>;

bool refuse(int& counter) {
    if (counter <= 0) return false;
    --counter;
    return true;
}

}  // namespace

void* dos_mem_alloc(uint32_t paragraphs) {
    if (paragraphs == 0 || paragraphs > kMaxParagraphs) return nullptr;
    if (refuse(dos_faults().mem_alloc_fail)) return nullptr;
    uint64_t bytes = uint64_t(paragraphs) * 16;
    if (in_use_bytes + bytes > limit_bytes) return nullptr;
    void* p = ::mmap(nullptr, kMaxParagraphs * 16, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    blocks[p] = paragraphs;
    in_use_bytes += bytes;
    return p;
}

bool dos_mem_resize(void* block, uint32_t paragraphs) {
    auto it = blocks.find(block);
    if (it == blocks.end() || paragraphs == 0 || paragraphs > kMaxParagraphs) return false;
    if (refuse(dos_faults().mem_resize_fail)) return false;
    uint64_t old_bytes = uint64_t(it->second) * 16;
    uint64_t new_bytes = uint64_t(paragraphs) * 16;
    if (new_bytes > old_bytes && in_use_bytes - old_bytes + new_bytes > limit_bytes) return false;
    in_use_bytes = in_use_bytes - old_bytes + new_bytes;
    it->second = paragraphs;
    return true;
}

void dos_mem_free(void* block) {
    auto it = blocks.find(block);
    if (it == blocks.end()) return;
    in_use_bytes -= uint64_t(it->second) * 16;
    blocks.erase(it);
    ::munmap(block, kMaxParagraphs * 16);
}

void dos_mem_set_limit(uint64_t bytes) { limit_bytes = bytes; }
uint64_t dos_mem_limit() { return limit_bytes; }
uint64_t dos_mem_in_use() { return in_use_bytes; }

uint32_t dos_mem_paragraphs(const void* block) {
    auto it = blocks.find(block);
    return it == blocks.end() ? 0 : it->second;
}

bool dos_parse_size(const char* text, uint64_t& bytes) {
    if (!text || *text < '0' || *text > '9') return false;
    uint64_t value = 0;
    const char* p = text;
    while (*p >= '0' && *p <= '9') {
        if (value > (UINT64_MAX - 9) / 10) return false;
        value = value * 10 + uint64_t(*p++ - '0');
    }
    int shift = 0;
    switch (*p) {
    case 0: break;
    case 'k': case 'K': shift = 10; ++p; break;
    case 'm': case 'M': shift = 20; ++p; break;
    case 'g': case 'G': shift = 30; ++p; break;
    default: return false;
    }
    if (*p == 'b' || *p == 'B') ++p;
    if (*p != 0) return false;
    if (shift && value > (UINT64_MAX >> shift)) return false;
    bytes = value << shift;
    return true;
}
