#include "text/heap.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/pc.h"
#include "shell/errors.h"

uint16_t first_arena = 0;
uint16_t current_arena = 0;
uint16_t last_arena = 0;
uint16_t growth_step = 8192;

namespace {

// Arena header fields.
constexpr uint32_t OFF_NEXT = 0, OFF_END = 2, OFF_ROVER = 4;
constexpr uint32_t ARENA_LIMIT = 65536;
constexpr uint32_t ARENA_OVERHEAD = 10;   // header, first size word, end mark

// Arena number n lives at arena_table[n - 1].  arena_order lists the same
// arenas sorted by address, for finding the arena of a pointer.
std::vector<uint8_t*> arena_table;
struct ArenaSpan { uint8_t* base; uint16_t number; };
std::vector<ArenaSpan> arena_order;

inline uint8_t* base_of(uint16_t a) { return arena_table[a - 1]; }

// The free-block index of each arena (parallel to arena_table): bitmaps
// with one bit per 8-byte unit, set at the unit of a free block's size word
// (size words sit at offsets 6 modulo 8, so offset / 8 numbers them).
// MAP_FREE marks every free block; map k + 1 the free blocks whose size
// word and data take at least group_floor[k] bytes; MAP_RUN at least every
// free block followed by another free block (it may mark more).  A search
// for r bytes only needs to stop at blocks of its size group and at the
// starts of runs it could merge: every other free block is too small and
// has nothing to merge with.
constexpr uint32_t INDEX_WORDS = ARENA_LIMIT / 8 / 64;
constexpr uint32_t SIZE_GROUPS = 7;
constexpr uint32_t group_floor[SIZE_GROUPS] = {32, 64, 128, 256, 512, 1024, 4096};
enum { MAP_FREE = 0, MAP_RUN = SIZE_GROUPS + 1, MAP_COUNT };
struct FreeIndex { uint64_t bits[MAP_COUNT][INDEX_WORDS]; };
std::vector<FreeIndex> free_index;

inline void map_set(uint16_t a, int m, uint32_t off) {
    free_index[a - 1].bits[m][(off >> 3) >> 6] |= uint64_t(1) << ((off >> 3) & 63);
}
inline void map_clear(uint16_t a, int m, uint32_t off) {
    free_index[a - 1].bits[m][(off >> 3) >> 6] &= ~(uint64_t(1) << ((off >> 3) & 63));
}
inline bool map_test(uint16_t a, int m, uint32_t off) {
    return (free_index[a - 1].bits[m][(off >> 3) >> 6] >> ((off >> 3) & 63)) & 1;
}
inline bool free_test(uint16_t a, uint32_t off) { return map_test(a, MAP_FREE, off); }

// A free block of f data bytes at off.
void free_mark(uint16_t a, uint32_t off, uint32_t f) {
    map_set(a, MAP_FREE, off);
    for (uint32_t k = 0; k < SIZE_GROUPS; ++k) {
        if (f + 2 >= group_floor[k]) map_set(a, int(k + 1), off);
        else map_clear(a, int(k + 1), off);
    }
}
// The block at off is no longer a free block of its own.
void free_unmark(uint16_t a, uint32_t off) {
    for (int m = 0; m < MAP_COUNT; ++m) map_clear(a, m, off);
}

// The map a search for r data bytes stops at (besides MAP_RUN).
int size_map(uint32_t r) {
    int m = MAP_FREE;
    for (uint32_t k = 0; k < SIZE_GROUPS; ++k)
        if (group_floor[k] <= r + 2) m = int(k + 1);
    return m;
}

// The first block at or after off marked in map m1 or m2 (0 when none).
uint32_t map_next(uint16_t a, int m1, int m2, uint32_t off) {
    const uint64_t* x = free_index[a - 1].bits[m1];
    const uint64_t* y = free_index[a - 1].bits[m2];
    uint32_t unit = off >> 3;
    uint32_t w = unit >> 6;
    if (w >= INDEX_WORDS) return 0;
    uint64_t m = (x[w] | y[w]) & (~uint64_t(0) << (unit & 63));
    while (!m) {
        if (++w >= INDEX_WORDS) return 0;
        m = x[w] | y[w];
    }
    return ((w << 6) + static_cast<uint32_t>(__builtin_ctzll(m))) * 8 + 6;
}

// The last free block before off (0 when none).
uint32_t free_before(uint16_t a, uint32_t off) {
    const uint64_t* bits = free_index[a - 1].bits[MAP_FREE];
    uint32_t unit = off >> 3;
    uint32_t w = unit >> 6;
    uint64_t m = (unit & 63) ? bits[w] & ((uint64_t(1) << (unit & 63)) - 1) : 0;
    for (;;) {
        if (m) return ((w << 6) + 63 - static_cast<uint32_t>(__builtin_clzll(m))) * 8 + 6;
        if (w == 0) return 0;
        m = bits[--w];
    }
}

// The last free block of the arena (0 when it has none).
uint32_t free_last(uint16_t a) { return free_before(a, ARENA_LIMIT - 2); }

inline uint16_t word_at(uint8_t* base, uint32_t off) {
    uint16_t w;
    std::memcpy(&w, base + off, 2);
    return w;
}
inline void word_set(uint8_t* base, uint32_t off, uint32_t v) {
    uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(base + off, &w, 2);
}

// Marks the free block before off as the start of a run when it lies
// right before off (off itself being free).
void run_note_before(uint16_t a, uint8_t* base, uint32_t off) {
    uint32_t p = free_before(a, off);
    if (p && p + 2 + (word_at(base, p) - 1u) == off) map_set(a, MAP_RUN, p);
}
// Marks or clears the run start at the free block off of f data bytes.
void run_note_at(uint16_t a, uint8_t* base, uint32_t off, uint32_t f) {
    if (word_at(base, off + 2 + f) & 1) map_set(a, MAP_RUN, off);
    else map_clear(a, MAP_RUN, off);
}

inline uint32_t arena_end(uint8_t* base) {
    uint32_t e = word_at(base, OFF_END);
    return e ? e : ARENA_LIMIT;
}

// Data sizes are 6 modulo 8: with the size word every block takes a multiple
// of 8 bytes and every data area starts 8-aligned.
inline uint32_t round_request(uint32_t n) { return ((n + 2 + 7) & ~7u) - 2; }

// The arena holding p (0 when p lies in none).
uint16_t arena_of(const void* p) {
    const uint8_t* q = static_cast<const uint8_t*>(p);
    auto it = std::upper_bound(arena_order.begin(), arena_order.end(), q,
                               [](const uint8_t* x, const ArenaSpan& s) { return x < s.base; });
    if (it == arena_order.begin()) return 0;
    --it;
    if (q >= it->base + arena_end(it->base)) return 0;
    return it->number;
}

// A new arena with one free block of at least n bytes, linked at the tail of
// the chain.  False when DOS refuses.
bool arena_new(uint32_t n) {
    if (arena_table.size() >= 0xFFFF) return false;
    uint32_t size = std::max(round_request(n), HEAP_MIN_ARENA_BLOCK);
    uint32_t paragraphs = (size + ARENA_OVERHEAD + 15) / 16;
    uint8_t* base = static_cast<uint8_t*>(dos_mem_alloc(paragraphs));
    if (!base) return false;
    word_set(base, OFF_NEXT, 0);
    word_set(base, OFF_ROVER, HEAP_FIRST_BLOCK);
    word_set(base, HEAP_FIRST_BLOCK, size + 1);
    word_set(base, size + 8, HEAP_END_MARK);
    word_set(base, OFF_END, (size + ARENA_OVERHEAD) & 0xFFFF);
    arena_table.push_back(base);
    free_index.push_back(FreeIndex{});
    uint16_t number = static_cast<uint16_t>(arena_table.size());
    free_mark(number, HEAP_FIRST_BLOCK, size);
    ArenaSpan span{base, number};
    arena_order.insert(std::upper_bound(arena_order.begin(), arena_order.end(), span,
                                        [](const ArenaSpan& x, const ArenaSpan& y) {
                                            return x.base < y.base;
                                        }),
                       span);
    if (last_arena) word_set(base_of(last_arena), OFF_NEXT, number);
    if (!first_arena) first_arena = number;
    last_arena = current_arena = number;
    return true;
}

// Grows the last arena in place by at least `needed` bytes; the old end mark
// becomes the size word of a free block over the new space.
bool arena_grow_last(uint32_t needed) {
    uint8_t* base = base_of(last_arena);
    uint32_t old_end = arena_end(base);
    uint32_t step = 1;
    while (step * 2 <= growth_step) step *= 2;
    step -= 1;                                   // 8191 for 8 KB
    while (step) {
        uint32_t new_end = old_end + needed;
        if (new_end > ARENA_LIMIT) return false;
        uint32_t s = step;
        uint32_t rounded = (new_end + s) & ~s;
        while (rounded > ARENA_LIMIT && s) {
            s /= 2;
            rounded = (new_end + s) & ~s;
        }
        new_end = rounded;
        uint32_t paragraphs = (new_end + 15) / 16;
        if (dos_mem_resize(base, paragraphs)) {
            new_end = paragraphs * 16;
            word_set(base, new_end - 2, HEAP_END_MARK);
            word_set(base, OFF_END, new_end & 0xFFFF);
            word_set(base, old_end - 2, new_end - old_end - 1);
            free_mark(last_arena, old_end - 2, new_end - old_end - 2);
            run_note_before(last_arena, base, old_end - 2);
            return true;
        }
        step /= 2;
    }
    return false;
}

// Next-fit search for r data bytes (r already rounded).  It visits the free
// blocks in address order from the rover, jumping over the blocks in use
// with the free-block index, so it finds exactly what a walk over every
// size word would find.
void* heap_search(uint32_t r) {
    if (r > HEAP_MAX_BLOCK) return nullptr;
    uint16_t a = current_arena;
    uint8_t* base = base_of(a);
    uint32_t off = word_at(base, OFF_ROVER);
    int pass = 2;
    bool grown = false;
    const int stop_map = size_map(r);
    for (;;) {
        uint32_t found = map_next(a, stop_map, MAP_RUN, off);
        if (!found) {                               // at the end mark
            uint16_t next = word_at(base, OFF_NEXT);
            if (next) {
                a = next;
                base = base_of(a);
                off = HEAP_FIRST_BLOCK;
                continue;
            }
            if (--pass > 0) {
                a = first_arena;
                base = base_of(a);
                off = HEAP_FIRST_BLOCK;
                continue;
            }
            // Grow the last arena; when its last block is free the new
            // space is merged with it, so less is needed.
            uint32_t old_end = arena_end(base);
            uint32_t needed = r + 2;
            uint32_t resume = old_end - 2;
            if (uint32_t last = free_last(a)) {
                uint32_t f = word_at(base, last) - 1u;
                if (last + 2 + f == old_end - 2) {
                    needed = r - f;
                    resume = last;
                }
            }
            if (!grown && arena_grow_last(needed)) {
                grown = true;
                off = resume;
                continue;
            }
            current_arena = last_arena;
            word_set(base_of(last_arena), OFF_ROVER, HEAP_FIRST_BLOCK);
            return nullptr;
        }
        off = found;
        uint32_t f = word_at(base, off) - 1u;
        while (f < r) {
            uint32_t after = off + 2 + f;
            uint16_t nw = word_at(base, after);
            if (!(nw & 1)) break;                   // in use, or the end mark
            free_unmark(a, after);
            f += (nw - 1u) + 2;
            word_set(base, off, f + 1);
        }
        if (f >= r) {
            free_unmark(a, off);
            word_set(base, off, r);
            if (f != r) {
                word_set(base, off + 2 + r, f - r - 1);
                free_mark(a, off + 2 + r, f - r - 2);
                run_note_at(a, base, off + 2 + r, f - r - 2);
            }
            current_arena = a;
            word_set(base, OFF_ROVER, off + 2 + r);
            return base + off + 2;
        }
        free_mark(a, off, f);
        map_clear(a, MAP_RUN, off);                 // followed by a block in use now
        off += 2 + f;
    }
}

// The block's size word, or -1 when p is not the data of a block in use.
int used_block_size(void* p) {
    uint16_t a = arena_of(p);
    if (!a) return -1;
    uint8_t* base = base_of(a);
    uint32_t off = static_cast<uint32_t>(static_cast<uint8_t*>(p) - base);
    if (off < HEAP_FIRST_BLOCK + 2 || (off & 7) != 0) return -1;
    uint16_t w = word_at(base, off - 2);
    if ((w & 1) || w == HEAP_END_MARK) return -1;
    if (off + w > arena_end(base) - 2) return -1;
    return w;
}

}  // namespace

void* mem_alloc_raw(uint32_t n) {
    if (n >= HEAP_REQUEST_LIMIT) return nullptr;
    uint32_t r = round_request(n);
    if (!first_arena && !arena_new(n)) return nullptr;
    if (void* p = heap_search(r)) return p;
    if (!arena_new(n)) return nullptr;
    return heap_search(r);
}

void mem_release(void* p) {
    if (!p) return;
    uint16_t a = arena_of(p);
    if (!a) return;
    uint8_t* base = base_of(a);
    uint32_t off = static_cast<uint32_t>(static_cast<uint8_t*>(p) - base);
    uint16_t w = word_at(base, off - 2);
    if (w & 1) return;                              // already free
    word_set(base, off - 2, w | 1u);
    free_mark(a, off - 2, w);
    run_note_at(a, base, off - 2, w);
    run_note_before(a, base, off - 2);
    current_arena = a;
    word_set(base, OFF_ROVER, HEAP_FIRST_BLOCK);
}

void* mem_alloc(uint32_t n) {
    void* p = mem_alloc_raw(n);
    if (!p) raise_error(ERR_NO_MEMORY);
    return p;
}

void mem_free(void* p) {
    if (!p) return;
    check_or_report(used_block_size(p) >= 0, "HP_UTIL", 41);
    mem_release(p);
}

uint16_t mem_block_size(void* p) {
    if (!p) return 0;
    int size = used_block_size(p);
    check_or_report(size >= 0, "HP_UTIL", 57);
    return static_cast<uint16_t>(size);
}

uint8_t* heap_arena_base(uint16_t a) {
    if (a == 0 || a > arena_table.size()) return nullptr;
    return base_of(a);
}

HeapStats heap_stats() {
    HeapStats s{};
    s.arenas = static_cast<uint32_t>(arena_table.size());
    for (uint8_t* base : arena_table) {
        uint32_t end = arena_end(base);
        s.arena_bytes += end;
        for (uint32_t off = HEAP_FIRST_BLOCK; off + 2 <= end;) {
            uint16_t w = word_at(base, off);
            if (w == HEAP_END_MARK) break;
            uint32_t size = (w & 1) ? w - 1u : w;
            if (w & 1) { s.free_bytes += size; s.free_blocks++; }
            else { s.used_bytes += size; s.used_blocks++; }
            off += 2 + size;
        }
    }
    return s;
}

bool heap_check(const char** why) {
    auto fail = [&](const char* text) {
        if (why) *why = text;
        return false;
    };
    size_t count = arena_table.size();
    if (count == 0) {
        if (first_arena || current_arena || last_arena) return fail("arena numbers without arenas");
        return true;
    }
    if (first_arena != 1) return fail("first_arena is not the first arena obtained");
    if (!current_arena || current_arena > count) return fail("current_arena out of range");
    if (!last_arena || last_arena > count) return fail("last_arena out of range");
    // Arenas must not overlap one another.
    for (size_t i = 1; i < arena_order.size(); ++i)
        if (arena_order[i - 1].base + arena_end(arena_order[i - 1].base) > arena_order[i].base)
            return fail("arenas overlap");
    std::vector<bool> seen(count + 1, false);
    uint16_t a = first_arena, tail = 0;
    size_t visited = 0;
    while (a) {
        if (a > count) return fail("chain link out of range");
        if (seen[a]) return fail("chain has a cycle");
        seen[a] = true;
        ++visited;
        uint8_t* base = base_of(a);
        uint32_t end = arena_end(base);
        if ((end & 7) != 0 || end < HEAP_FIRST_BLOCK + 2 + 6 + 2) return fail("bad arena_end");
        // Only the current arena's rover is used by the next search; the
        // others are set afresh before their arena becomes current again.
        uint32_t rover = a == current_arena ? word_at(base, OFF_ROVER) : HEAP_FIRST_BLOCK;
        bool rover_found = false;
        uint32_t off = HEAP_FIRST_BLOCK;
        for (;;) {
            if (off + 2 > end) return fail("block walk runs past arena_end");
            if (off == rover) rover_found = true;
            uint16_t w = word_at(base, off);
            if (w == HEAP_END_MARK) {
                if (off != end - 2) return fail("end mark before arena_end");
                break;
            }
            uint32_t size = (w & 1) ? w - 1u : w;
            if (size % 8 != 6) return fail("block size not 6 modulo 8");
            if (free_test(a, off) != bool(w & 1)) return fail("free-block index disagrees");
            for (uint32_t k = 0; k < SIZE_GROUPS; ++k)
                if (map_test(a, int(k + 1), off) != ((w & 1) && size + 2 >= group_floor[k]))
                    return fail("size group index disagrees");
            if (map_test(a, MAP_RUN, off) && !(w & 1)) return fail("run index marks a block in use");
            if ((w & 1) && (word_at(base, off + 2 + size) & 1) && !map_test(a, MAP_RUN, off))
                return fail("run index misses a run");
            off += 2 + size;
        }
        if (!rover_found) return fail("rover is not on a size word");
        for (uint32_t u = off + 8; u < ARENA_LIMIT; u += 8)
            for (int m = 0; m < MAP_COUNT; ++m)
                if (map_test(a, m, u)) return fail("free-block index marks a block past the end");
        tail = a;
        a = word_at(base, OFF_NEXT);
    }
    if (visited != count) return fail("chain misses arenas");
    if (tail != last_arena) return fail("last_arena is not the tail of the chain");
    return true;
}

namespace {
struct SavedHeap {
    std::vector<uint8_t*> table;
    std::vector<ArenaSpan> order;
    std::vector<FreeIndex> index;
    uint16_t first, current, last;
};
std::vector<SavedHeap> saved_heaps;
}  // namespace

void heap_isolate() {
    saved_heaps.push_back(SavedHeap{std::move(arena_table), std::move(arena_order),
                                    std::move(free_index), first_arena, current_arena,
                                    last_arena});
    arena_table.clear();
    arena_order.clear();
    free_index.clear();
    first_arena = current_arena = last_arena = 0;
}

void heap_restore() {
    for (uint8_t* base : arena_table) dos_mem_free(base);
    arena_table.clear();
    arena_order.clear();
    free_index.clear();
    first_arena = current_arena = last_arena = 0;
    if (saved_heaps.empty()) return;
    SavedHeap& s = saved_heaps.back();
    arena_table = std::move(s.table);
    arena_order = std::move(s.order);
    free_index = std::move(s.index);
    first_arena = s.first;
    current_arena = s.current;
    last_arena = s.last;
    saved_heaps.pop_back();
}
