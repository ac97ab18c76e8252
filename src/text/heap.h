// The program's one heap for its own data: text lines and records, fonts,
// printer data, dictionaries, file lists.  Built over the DOS memory blocks
// of platform/pc.h: a chain of arenas of at most 64 KB, next-fit search from
// a rover, free neighbours merged lazily during the search, the last arena
// grown in place in 8 KB steps before a new one is requested.
//
// Arena layout (byte offsets from the arena start, 16-bit fields):
//   0 next_arena   number of the next arena in the chain, 0 for the last
//   2 arena_end    offset just past the end mark; 0 means 65536
//   4 rover        offset of the size word where the next search starts
//   6              first size word, 8 first block's data ...
//   arena_end - 2  end mark 0xFFFE
// A size word sits right before each block's data: even n = in use with n
// data bytes, odd n = free with n - 1 data bytes.  Data sizes are 6 modulo 8
// so that every block's data starts at a multiple of 8 (any record may be
// placed in a block); the largest block is HEAP_MAX_BLOCK bytes.
//
// Arenas are numbered from 1 in the order they were obtained; the number is
// what the chain links hold.  Beside the arenas the allocator keeps an index
// of their free blocks, with the largest free block of every 128 bytes,
// 1 KB and 8 KB of an arena and of the whole arena, so that a search jumps
// straight to the blocks it could take or merge; it finds what a walk over
// every size word would find.  Over the arenas a tree of their largest free
// blocks (a run of free neighbours counting as any size) takes a search
// straight to the next arena that could serve it, and straight to growing
// when none can, so that loading a large text costs no walk over the chain.
#pragma once
#include <cstdint>

constexpr uint32_t HEAP_REQUEST_LIMIT = 0xFFF5;   // requests of this size or more fail
constexpr uint32_t HEAP_MAX_BLOCK = 65526;        // data bytes of the largest block
constexpr uint16_t HEAP_END_MARK = 0xFFFE;
constexpr uint16_t HEAP_FIRST_BLOCK = 6;          // offset of the first size word
constexpr uint32_t HEAP_MIN_ARENA_BLOCK = 246;    // block space of a new arena at least

// The allocator itself.
void* mem_alloc_raw(uint32_t n);   // at least n bytes, null when n >= 65525 or exhausted
void mem_release(void* p);         // free without checks; null does nothing

// The heap utilities (module HP_UTIL).
void* mem_alloc(uint32_t n);       // never null: raise_error(7) when exhausted
void mem_free(void* p);            // null, or a block in use (else the HP_UTIL report)
uint16_t mem_block_size(void* p);  // data bytes of a block in use, 0 for null
// Asked by mem_alloc when the heap is exhausted, before it gives up: true
// when it gave memory back (mem_alloc tries again).  The undo history
// registers it, so that history never makes an allocation fail.
void mem_set_shortage_hook(bool (*hook)());

// The reserve: a few blocks set aside (in use, so no search takes them) for
// the work that must not fail for want of memory once the heap runs out:
// storing the line being edited, the menu, Save and Exit.  mem_reserve_keep
// sets `bytes` aside (as much as it can get, in blocks of 1 KB) and keeps
// taking them back whenever a MemReserveOpen ends; while one lives, the
// reserve is free for any request.  They nest.
void mem_reserve_keep(uint32_t bytes);
uint32_t mem_reserve_held();        // bytes set aside now
struct MemReserveOpen {
    MemReserveOpen();
    ~MemReserveOpen();
    MemReserveOpen(const MemReserveOpen&) = delete;
    MemReserveOpen& operator=(const MemReserveOpen&) = delete;
};

// Global allocator state (arena numbers; 0 = none).
struct HeapState {
    uint16_t first_arena = 0;
    uint16_t current_arena = 0;
    uint16_t last_arena = 0;
    uint16_t growth_step = 8192;  // 8192
    // The reserve's blocks (null where one could not be taken), how many
    // are wanted and how many MemReserveOpen live.
    void* reserve[8] = {};
    uint8_t reserve_wanted = 0;
    uint8_t reserve_open = 0;
};
extern HeapState heap_state;

// For tests and measurements.
struct HeapStats {
    uint32_t arenas;        // arenas obtained from DOS
    uint64_t arena_bytes;   // their total size (sum of arena_end)
    uint64_t used_bytes;    // data bytes of blocks in use
    uint64_t used_blocks;
    uint64_t free_bytes;    // data bytes of free blocks (unmerged neighbours counted apart)
    uint64_t free_blocks;
};
HeapStats heap_stats();
// The start of arena number a (null when there is none).
uint8_t* heap_arena_base(uint16_t a);
// Walks every arena and checks the chain, the header fields and the block
// walk up to each end mark; returns true when all is consistent, else false
// and a description in *why when why is not null.
bool heap_check(const char** why);
// Tests only: heap_isolate sets the heap aside and starts an empty one;
// heap_restore hands the arenas of that empty heap back to DOS (every
// pointer into them becomes invalid) and brings back the heap set aside.
// They nest.
void heap_isolate();
void heap_restore();
