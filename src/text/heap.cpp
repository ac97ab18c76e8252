#include "text/heap.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/pc.h"
#include "base/errors.h"

HeapState heap_state;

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

// The free-block index of each arena (parallel to arena_table).  Offsets
// are counted in 8-byte units (size words sit at offsets 6 modulo 8, so
// offset / 8 numbers them).
//   free      one bit at the unit of every free block's size word;
//   run       at least every free block followed by another free block,
//             run_words telling which words of it are not 0;
//   slot_max  the data size of the largest free block whose size word lies
//             in each slot of 16 units (128 bytes), 0 when there is none;
//   node_max  the largest slot_max of every 8 slots (1 KB), zone_max the
//             largest node_max of every 8 nodes (8 KB), top_max of them all.
// The bits and the maxima are exact.  A search for r bytes jumps with the
// maxima to the first free block that can take r bytes and with the run
// bits to the first run it could merge: every other free block is too small
// and has nothing to merge with.
constexpr uint32_t UNITS = ARENA_LIMIT / 8;
constexpr uint32_t WORDS = UNITS / 64;
constexpr uint32_t SLOT_UNITS = 16;
constexpr uint32_t SLOTS = UNITS / SLOT_UNITS;
constexpr uint32_t FAN = 8;
constexpr uint32_t NODES = SLOTS / FAN;
constexpr uint32_t ZONES = NODES / FAN;
static_assert(ZONES == FAN, "three levels of eight over the slots");
static_assert(WORDS == 2 * 64, "two words tell the words of runs");
struct FreeIndex {
    uint64_t free[WORDS];
    uint64_t run[WORDS];
    uint64_t run_words[2];
    uint16_t slot_max[SLOTS];
    uint16_t node_max[NODES];
    uint16_t zone_max[ZONES];
    uint16_t top_max;
};
std::vector<FreeIndex> free_index;

inline FreeIndex& index_of(uint16_t a) { return free_index[a - 1]; }
inline uint32_t unit_of(uint32_t off) { return off >> 3; }
inline uint32_t offset_of_unit(uint32_t u) { return u * 8 + 6; }
inline uint64_t bit_of(uint32_t u) { return uint64_t(1) << (u & 63); }

inline uint16_t word_at(uint8_t* base, uint32_t off) {
    uint16_t w;
    std::memcpy(&w, base + off, 2);
    return w;
}
inline void word_set(uint8_t* base, uint32_t off, uint32_t v) {
    uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(base + off, &w, 2);
}

inline bool free_test(uint16_t a, uint32_t off) {
    uint32_t u = unit_of(off);
    return index_of(a).free[u >> 6] & bit_of(u);
}
inline bool run_test(uint16_t a, uint32_t off) {
    uint32_t u = unit_of(off);
    return index_of(a).run[u >> 6] & bit_of(u);
}
inline void run_set(uint16_t a, uint32_t off) {
    FreeIndex& x = index_of(a);
    uint32_t u = unit_of(off), w = u >> 6;
    x.run[w] |= bit_of(u);
    x.run_words[w >> 6] |= bit_of(w);
}
inline void run_clear(uint16_t a, uint32_t off) {
    FreeIndex& x = index_of(a);
    uint32_t u = unit_of(off), w = u >> 6;
    x.run[w] &= ~bit_of(u);
    if (!x.run[w]) x.run_words[w >> 6] &= ~bit_of(w);
}

// The free bits of slot s.
inline uint64_t slot_bits(const FreeIndex& x, uint32_t s) {
    return (x.free[s / 4] >> ((s % 4) * SLOT_UNITS)) & 0xFFFF;
}

// The largest of v[0..7].
inline uint16_t max8(const uint16_t* v) {
    uint16_t m = v[0];
    for (uint32_t k = 1; k < FAN; ++k) m = v[k] > m ? v[k] : m;
    return m;
}

// Slot s's maximum after one of its free blocks went away or shrank, and
// the levels above it as far as they change.
void slot_refresh(uint16_t a, uint8_t* base, uint32_t s) {
    FreeIndex& x = index_of(a);
    uint16_t m = 0;
    for (uint64_t bits = slot_bits(x, s); bits; bits &= bits - 1) {
        uint32_t u = s * SLOT_UNITS + static_cast<uint32_t>(__builtin_ctzll(bits));
        m = std::max<uint16_t>(m, static_cast<uint16_t>(word_at(base, offset_of_unit(u)) - 1u));
    }
    uint16_t old = x.slot_max[s];
    if (m == old) return;
    x.slot_max[s] = m;
    // A level changes only when the old maximum was its own.
    uint32_t n = s / FAN, z = n / FAN;
    if (old < x.node_max[n]) return;
    old = x.node_max[n];
    m = max8(x.slot_max + n * FAN);
    if (m == old) return;
    x.node_max[n] = m;
    if (old < x.zone_max[z]) return;
    old = x.zone_max[z];
    m = max8(x.node_max + z * FAN);
    if (m == old) return;
    x.zone_max[z] = m;
    if (old < x.top_max) return;
    x.top_max = max8(x.zone_max);
}

// A free block of f data bytes at off (new, or grown by merging).
void free_mark(uint16_t a, uint32_t off, uint32_t f) {
    FreeIndex& x = index_of(a);
    uint32_t u = unit_of(off);
    x.free[u >> 6] |= bit_of(u);
    uint16_t v = static_cast<uint16_t>(f);
    uint32_t s = u / SLOT_UNITS, n = s / FAN, z = n / FAN;
    if (v <= x.slot_max[s]) return;
    x.slot_max[s] = v;
    if (v <= x.node_max[n]) return;
    x.node_max[n] = v;
    if (v <= x.zone_max[z]) return;
    x.zone_max[z] = v;
    if (v > x.top_max) x.top_max = v;
}
// The block at off, known to the index with f data bytes, is no longer a
// free block of its own.  When a larger one shares its slot nothing else
// changes.
void free_unmark(uint16_t a, uint8_t* base, uint32_t off, uint32_t f) {
    FreeIndex& x = index_of(a);
    uint32_t u = unit_of(off);
    x.free[u >> 6] &= ~bit_of(u);
    run_clear(a, off);
    if (f < x.slot_max[u / SLOT_UNITS]) return;
    slot_refresh(a, base, u / SLOT_UNITS);
}

// The first of the eight maxima v[k..7] that reaches r, 8 when none: the
// eight are compared at once.
inline uint32_t first_reaching(const uint16_t* v, uint32_t k, uint32_t r) {
    typedef uint16_t Lanes __attribute__((vector_size(16)));
    Lanes x;
    std::memcpy(&x, v, sizeof x);
    Lanes reach = x >= static_cast<uint16_t>(r);
    uint64_t lo, hi;
    std::memcpy(&lo, &reach, 8);
    std::memcpy(&hi, reinterpret_cast<const char*>(&reach) + 8, 8);
    if (k < 4) {
        lo &= ~uint64_t(0) << (16 * k);
        if (lo) return static_cast<uint32_t>(__builtin_ctzll(lo)) / 16;
    } else {
        hi &= ~uint64_t(0) << (16 * (k - 4));
    }
    return hi ? 4 + static_cast<uint32_t>(__builtin_ctzll(hi)) / 16 : FAN;
}

// The first slot at or after s whose maximum reaches r (SLOTS when none):
// the rest of s's node, then the nodes of its zone, then the zones.
uint32_t slot_next(const FreeIndex& x, uint32_t r, uint32_t s) {
    if (s >= SLOTS || x.top_max < r) return SLOTS;
    uint32_t n = s / FAN, z = n / FAN;
    uint32_t k = first_reaching(x.slot_max + n * FAN, s % FAN, r);
    if (k < FAN) return n * FAN + k;
    if (n % FAN + 1 < FAN && (k = first_reaching(x.node_max + z * FAN, n % FAN + 1, r)) < FAN) {
        n = z * FAN + k;
    } else {
        if (z + 1 >= ZONES || (k = first_reaching(x.zone_max, z + 1, r)) >= FAN) return SLOTS;
        z = k;
        n = z * FAN + first_reaching(x.node_max + z * FAN, 0, r);
    }
    return n * FAN + first_reaching(x.slot_max + n * FAN, 0, r);
}

// The first free block at or after off that can take r bytes as it is
// (0 when none).
uint32_t fit_next(uint16_t a, uint8_t* base, uint32_t r, uint32_t off) {
    const FreeIndex& x = index_of(a);
    uint32_t u = unit_of(off);
    if (u >= UNITS) return 0;
    uint32_t s = u / SLOT_UNITS;
    uint64_t from = ~uint64_t(0) << (u % SLOT_UNITS);
    if (x.slot_max[s] < r) {
        s = slot_next(x, r, s + 1);
        from = ~uint64_t(0);
    }
    while (s < SLOTS) {
        for (uint64_t bits = slot_bits(x, s) & from; bits; bits &= bits - 1) {
            uint32_t at = offset_of_unit(s * SLOT_UNITS + static_cast<uint32_t>(__builtin_ctzll(bits)));
            if (word_at(base, at) - 1u >= r) return at;
        }
        s = slot_next(x, r, s + 1);                 // only the first slot can fail here
        from = ~uint64_t(0);
    }
    return 0;
}

// The first free block at or after off marked as the start of a run (0
// when none).
uint32_t run_next(uint16_t a, uint32_t off) {
    const FreeIndex& x = index_of(a);
    uint32_t u = unit_of(off), w = u >> 6;
    if (w >= WORDS) return 0;
    uint64_t m = x.run[w] & (~uint64_t(0) << (u & 63));
    if (!m) {
        // The next word with a run start, from the summary.
        uint32_t k = w + 1;
        for (;;) {
            if (k >= WORDS) return 0;
            uint64_t words = x.run_words[k >> 6] & (~uint64_t(0) << (k & 63));
            if (words) {
                k = (k & ~63u) + static_cast<uint32_t>(__builtin_ctzll(words));
                break;
            }
            k = (k & ~63u) + 64;
        }
        w = k;
        m = x.run[w];
    }
    return offset_of_unit((w << 6) + static_cast<uint32_t>(__builtin_ctzll(m)));
}
// The last free block before off (0 when none).
uint32_t free_before(uint16_t a, uint32_t off) {
    const uint64_t* bits = index_of(a).free;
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


// Marks the free block before off as the start of a run when it lies
// right before off (off itself being free).
void run_note_before(uint16_t a, uint8_t* base, uint32_t off) {
    uint32_t p = free_before(a, off);
    if (p && p + 2 + (word_at(base, p) - 1u) == off) run_set(a, p);
}
// Marks or clears the run start at the free block off of f data bytes.
void run_note_at(uint16_t a, uint8_t* base, uint32_t off, uint32_t f) {
    if (word_at(base, off + 2 + f) & 1) run_set(a, off);
    else run_clear(a, off);
}

// The summary over the arenas: a tree of maxima, one leaf per arena in the
// order of the chain (arena numbers are given in chain order), each leaf
// the largest request the arena could serve or merge towards: its largest
// free block, or the largest of all when it holds a run of free blocks
// (merging a run can make any size).  A search that leaves an arena asks the
// tree for the next arena worth visiting, so that arenas that could only be
// passed over are not visited one by one.  Every leaf is exact but that of
// the current arena, which is brought up to date when it stops being the
// current one (the search leaves it, a block is released elsewhere): the
// allocations that fill it one after another then change no leaf, and a
// query never reads its leaf, as it asks for arenas after it or touches it
// first.
std::vector<uint16_t> arena_tree;   // arena_tree[1] the root; leaves from tree_leaves
uint32_t tree_leaves = 0;

inline uint16_t arena_key(uint16_t a) {
    const FreeIndex& x = index_of(a);
    return (x.run_words[0] | x.run_words[1]) ? uint16_t(0xFFFF) : x.top_max;
}
void tree_set(uint32_t i, uint16_t v) {
    uint32_t k = tree_leaves + i;
    if (arena_tree[k] == v) return;
    arena_tree[k] = v;
    for (k /= 2; k; k /= 2) {
        uint16_t m = std::max(arena_tree[2 * k], arena_tree[2 * k + 1]);
        if (arena_tree[k] == m) break;
        arena_tree[k] = m;
    }
}
// Brings arena a's leaf up to date.
inline void summary_touch(uint16_t a) { tree_set(a - 1u, arena_key(a)); }
// Room for arena number n: the tree doubles and is filled again.
void summary_make_room(uint32_t n) {
    if (n <= tree_leaves) return;
    uint32_t leaves = tree_leaves ? tree_leaves : 16;
    while (leaves < n) leaves *= 2;
    std::vector<uint16_t> old(arena_tree.begin() + tree_leaves, arena_tree.end());
    arena_tree.assign(2 * leaves, 0);
    tree_leaves = leaves;
    std::copy(old.begin(), old.end(), arena_tree.begin() + leaves);
    for (uint32_t k = leaves - 1; k; --k) arena_tree[k] = std::max(arena_tree[2 * k], arena_tree[2 * k + 1]);
}
// The first arena numbered a or more whose leaf reaches r, 0 when none.
uint16_t summary_first(uint32_t a, uint32_t r) {
    if (!tree_leaves || a > arena_table.size()) return 0;
    uint32_t i = a - 1;
    uint32_t k = tree_leaves + i;
    if (arena_tree[k] >= r) return static_cast<uint16_t>(a);
    // Up while k is a right child or its right sibling cannot serve, then
    // down the leftmost branch that can.
    for (;;) {
        while (k & 1) {
            k /= 2;
            if (k <= 1) return 0;
        }
        ++k;                                        // the right sibling
        if (arena_tree[k] >= r) break;
    }
    while (k < tree_leaves) k = arena_tree[2 * k] >= r ? 2 * k : 2 * k + 1;
    uint32_t n = k - tree_leaves + 1;
    return n <= arena_table.size() ? static_cast<uint16_t>(n) : 0;
}

inline uint32_t arena_end(uint8_t* base) {
    uint32_t e = word_at(base, OFF_END);
    return e ? e : ARENA_LIMIT;
}

// Data sizes are 6 modulo 8: with the size word every block takes a multiple
// of 8 bytes and every data area starts 8-aligned.
inline uint32_t round_request(uint32_t n) { return ((n + 2 + 7) & ~7u) - 2; }

// The arena holding p (0 when p lies in none).  Frees and size queries
// mostly follow one another in one arena: that arena is tried first.
uint16_t arena_hit = 0;
uint16_t arena_of(const void* p) {
    const uint8_t* q = static_cast<const uint8_t*>(p);
    if (arena_hit) {
        uint8_t* b = base_of(arena_hit);
        if (q >= b && q < b + arena_end(b)) return arena_hit;
    }
    // The last arena starting at or before q, halving without branches.
    size_t n = arena_order.size();
    if (!n || q < arena_order[0].base) return 0;
    const ArenaSpan* it = arena_order.data();
    while (n > 1) {
        size_t half = n / 2;
        it = it[half].base <= q ? it + half : it;
        n -= half;
    }
    if (q >= it->base + arena_end(it->base)) return 0;
    arena_hit = it->number;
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
    summary_make_room(number);
    summary_touch(number);
    ArenaSpan span{base, number};
    arena_order.insert(std::upper_bound(arena_order.begin(), arena_order.end(), span,
                                        [](const ArenaSpan& x, const ArenaSpan& y) {
                                            return x.base < y.base;
                                        }),
                       span);
    if (heap_state.last_arena) word_set(base_of(heap_state.last_arena), OFF_NEXT, number);
    if (!heap_state.first_arena) heap_state.first_arena = number;
    if (heap_state.current_arena) summary_touch(heap_state.current_arena);
    heap_state.last_arena = heap_state.current_arena = number;
    return true;
}

// Grows the last arena in place by at least `needed` bytes; the old end mark
// becomes the size word of a free block over the new space.
bool arena_grow_last(uint32_t needed) {
    uint8_t* base = base_of(heap_state.last_arena);
    uint32_t old_end = arena_end(base);
    uint32_t step = 1;
    while (step * 2 <= heap_state.growth_step) step *= 2;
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
            free_mark(heap_state.last_arena, old_end - 2, new_end - old_end - 2);
            run_note_before(heap_state.last_arena, base, old_end - 2);
            return true;
        }
        step /= 2;
    }
    return false;
}

// Next-fit search for r data bytes (r already rounded).  It visits the free
// blocks in address order from the rover, jumping with the free-block index
// over the blocks in use and over the free blocks it could neither take nor
// merge, so it finds exactly what a walk over every size word would find.
void* heap_search(uint32_t r) {
    if (r > HEAP_MAX_BLOCK) return nullptr;
    uint16_t a = heap_state.current_arena;
    uint8_t* base = base_of(a);
    uint32_t off = word_at(base, OFF_ROVER);
    int pass = 2;
    bool grown = false;
    for (;;) {
        // An arena with no block big enough and no run to merge is passed
        // at once.
        const FreeIndex& x = index_of(a);
        uint32_t found = 0;
        if (x.top_max >= r || x.run_words[0] || x.run_words[1]) {
            found = fit_next(a, base, r, off);
            if (uint32_t run = run_next(a, off); run && (!found || run < found)) found = run;
        }
        if (!found) {                               // at the end mark
            // The arenas between here and the next one the summary names
            // would all be passed at once.
            summary_touch(a);
            uint16_t next = word_at(base, OFF_NEXT) ? summary_first(a + 1u, r) : 0;
            if (!next && --pass > 0) next = summary_first(heap_state.first_arena, r);
            if (next) {
                a = next;
                base = base_of(a);
                off = HEAP_FIRST_BLOCK;
                continue;
            }
            pass = 0;
            a = heap_state.last_arena;
            base = base_of(a);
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
            summary_touch(a);
            heap_state.current_arena = heap_state.last_arena;
            word_set(base_of(heap_state.last_arena), OFF_ROVER, HEAP_FIRST_BLOCK);
            return nullptr;
        }
        off = found;
        uint32_t f = word_at(base, off) - 1u;
        const uint32_t known = f;
        bool merged = false;
        while (f < r) {
            uint32_t after = off + 2 + f;
            uint16_t nw = word_at(base, after);
            if (!(nw & 1)) break;                   // in use, or the end mark
            free_unmark(a, base, after, nw - 1u);
            f += (nw - 1u) + 2;
            word_set(base, off, f + 1);
            merged = true;
        }
        if (f >= r) {
            // While merging, the index still knew the block by its first size.
            free_unmark(a, base, off, merged ? HEAP_MAX_BLOCK : known);
            word_set(base, off, r);
            if (f != r) {
                word_set(base, off + 2 + r, f - r - 1);
                free_mark(a, off + 2 + r, f - r - 2);
                run_note_at(a, base, off + 2 + r, f - r - 2);
            }
            heap_state.current_arena = a;
            word_set(base, OFF_ROVER, off + 2 + r);
            return base + off + 2;
        }
        if (merged) free_mark(a, off, f);
        run_clear(a, off);                          // followed by a block in use now
        off += 2 + f;
    }
}

// The block's size word, or -1 when p is not the data of a block in use of
// arena a (0: of none).
int used_block_size(uint16_t a, void* p) {
    if (!a) return -1;
    uint8_t* base = base_of(a);
    uint32_t off = static_cast<uint32_t>(static_cast<uint8_t*>(p) - base);
    if (off < HEAP_FIRST_BLOCK + 2 || (off & 7) != 0) return -1;
    uint16_t w = word_at(base, off - 2);
    if ((w & 1) || w == HEAP_END_MARK) return -1;
    if (off + w > arena_end(base) - 2) return -1;
    return w;
}

// Frees the block at p of arena a.
void release_in(uint16_t a, void* p) {
    uint8_t* base = base_of(a);
    uint32_t off = static_cast<uint32_t>(static_cast<uint8_t*>(p) - base);
    uint16_t w = word_at(base, off - 2);
    if (w & 1) return;                              // already free
    word_set(base, off - 2, w | 1u);
    free_mark(a, off - 2, w);
    run_note_at(a, base, off - 2, w);
    run_note_before(a, base, off - 2);
    if (heap_state.current_arena != a) summary_touch(heap_state.current_arena);
    heap_state.current_arena = a;
    word_set(base, OFF_ROVER, HEAP_FIRST_BLOCK);
}

}  // namespace

void* mem_alloc_raw(uint32_t n) {
    if (n >= HEAP_REQUEST_LIMIT) return nullptr;
    uint32_t r = round_request(n);
    if (!heap_state.first_arena && !arena_new(n)) return nullptr;
    if (void* p = heap_search(r)) return p;
    if (!arena_new(n)) return nullptr;
    return heap_search(r);
}

void mem_release(void* p) {
    if (!p) return;
    if (uint16_t a = arena_of(p)) release_in(a, p);
}

static bool (*shortage_hook)() = nullptr;

void mem_set_shortage_hook(bool (*hook)()) { shortage_hook = hook; }

void* mem_alloc(uint32_t n) {
    void* p = mem_alloc_raw(n);
    while (!p && n < HEAP_REQUEST_LIMIT && shortage_hook && shortage_hook()) p = mem_alloc_raw(n);
    if (!p) raise_error(ERR_NO_MEMORY);
    return p;
}

namespace {
constexpr uint32_t RESERVE_BLOCK = 1024;
constexpr uint8_t RESERVE_BLOCKS = sizeof heap_state.reserve / sizeof heap_state.reserve[0];

// Takes back the blocks of the reserve that are missing (as far as the
// heap has room; the rest on a later try).
void reserve_take() {
    for (uint8_t i = 0; i < heap_state.reserve_wanted; ++i)
        if (!heap_state.reserve[i]) heap_state.reserve[i] = mem_alloc_raw(RESERVE_BLOCK);
}
void reserve_give() {
    for (void*& p : heap_state.reserve) {
        mem_release(p);
        p = nullptr;
    }
}
}  // namespace

void mem_reserve_keep(uint32_t bytes) {
    uint32_t blocks = (bytes + RESERVE_BLOCK - 1) / RESERVE_BLOCK;
    heap_state.reserve_wanted = static_cast<uint8_t>(std::min<uint32_t>(blocks, RESERVE_BLOCKS));
    reserve_give();
    if (!heap_state.reserve_open) reserve_take();
}

uint32_t mem_reserve_held() {
    uint32_t n = 0;
    for (void* p : heap_state.reserve) n += p ? RESERVE_BLOCK : 0;
    return n;
}

MemReserveOpen::MemReserveOpen() {
    if (heap_state.reserve_open++ == 0) reserve_give();
}

MemReserveOpen::~MemReserveOpen() {
    if (--heap_state.reserve_open == 0) reserve_take();
}

void mem_free(void* p) {
    if (!p) return;
    uint16_t a = arena_of(p);
    check_or_report(used_block_size(a, p) >= 0, "HP_UTIL", 41);
    release_in(a, p);
}

uint16_t mem_block_size(void* p) {
    if (!p) return 0;
    int size = used_block_size(arena_of(p), p);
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
        if (heap_state.first_arena || heap_state.current_arena || heap_state.last_arena) return fail("arena numbers without arenas");
        return true;
    }
    if (heap_state.first_arena != 1) return fail("first_arena is not the first arena obtained");
    if (!heap_state.current_arena || heap_state.current_arena > count) return fail("current_arena out of range");
    if (!heap_state.last_arena || heap_state.last_arena > count) return fail("last_arena out of range");
    // Arenas must not overlap one another.
    for (size_t i = 1; i < arena_order.size(); ++i)
        if (arena_order[i - 1].base + arena_end(arena_order[i - 1].base) > arena_order[i].base)
            return fail("arenas overlap");
    std::vector<bool> seen(count + 1, false);
    uint16_t a = heap_state.first_arena, tail = 0;
    size_t visited = 0;
    while (a) {
        if (a > count) return fail("chain link out of range");
        if (seen[a]) return fail("chain has a cycle");
        seen[a] = true;
        ++visited;
        if (a != visited) return fail("the chain is not in the order the arenas were obtained");
        uint8_t* base = base_of(a);
        uint32_t end = arena_end(base);
        if ((end & 7) != 0 || end < HEAP_FIRST_BLOCK + 2 + 6 + 2) return fail("bad arena_end");
        // Only the current arena's rover is used by the next search; the
        // others are set afresh before their arena becomes current again.
        uint32_t rover = a == heap_state.current_arena ? word_at(base, OFF_ROVER) : HEAP_FIRST_BLOCK;
        bool rover_found = false;
        uint32_t off = HEAP_FIRST_BLOCK;
        uint32_t free_blocks = 0;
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
            free_blocks += w & 1;
            if (run_test(a, off) && !(w & 1)) return fail("run index marks a block in use");
            if ((w & 1) && (word_at(base, off + 2 + size) & 1) && !run_test(a, off))
                return fail("run index misses a run");
            off += 2 + size;
        }
        if (!rover_found) return fail("rover is not on a size word");
        const FreeIndex& x = index_of(a);
        uint32_t bits = 0;
        for (uint32_t w = 0; w < WORDS; ++w) {
            bits += static_cast<uint32_t>(__builtin_popcountll(x.free[w]));
            if (x.run[w] & ~x.free[w]) return fail("run index marks what is no free block");
            if (bool(x.run[w]) != bool(x.run_words[w >> 6] & bit_of(w)))
                return fail("run words disagree with the run index");
        }
        if (bits != free_blocks) return fail("free-block index marks what is no block");
        // Every maximum is that of the free blocks below it.
        for (uint32_t sl = 0; sl < SLOTS; ++sl) {
            uint16_t m = 0;
            for (uint64_t bits = slot_bits(x, sl); bits; bits &= bits - 1) {
                uint32_t u = sl * SLOT_UNITS + static_cast<uint32_t>(__builtin_ctzll(bits));
                m = std::max<uint16_t>(m, static_cast<uint16_t>(word_at(base, offset_of_unit(u)) - 1u));
            }
            if (x.slot_max[sl] != m) return fail("a slot's maximum is not its largest free block");
        }
        for (uint32_t n = 0; n < NODES; ++n)
            if (x.node_max[n] != max8(x.slot_max + n * FAN)) return fail("a node's maximum disagrees");
        for (uint32_t z = 0; z < ZONES; ++z)
            if (x.zone_max[z] != max8(x.node_max + z * FAN)) return fail("a zone's maximum disagrees");
        if (x.top_max != max8(x.zone_max)) return fail("the arena's maximum disagrees");
        if (tree_leaves < count ||
            (a != heap_state.current_arena && arena_tree[tree_leaves + a - 1] != arena_key(a)))
            return fail("the summary over the arenas disagrees with an arena");
        tail = a;
        a = word_at(base, OFF_NEXT);
    }
    if (visited != count) return fail("chain misses arenas");
    for (uint32_t k = tree_leaves - 1; k; --k)
        if (arena_tree[k] != std::max(arena_tree[2 * k], arena_tree[2 * k + 1]))
            return fail("the summary over the arenas is not the maximum of its leaves");
    for (size_t i = count; i < tree_leaves; ++i)
        if (arena_tree[tree_leaves + i]) return fail("the summary holds an arena that is not there");
    if (tail != heap_state.last_arena) return fail("last_arena is not the tail of the chain");
    return true;
}

namespace {
struct SavedHeap {
    std::vector<uint8_t*> table;
    std::vector<ArenaSpan> order;
    std::vector<FreeIndex> index;
    std::vector<uint16_t> tree;
    uint32_t leaves;
    uint16_t first, current, last;
    HeapState kept;
};
std::vector<SavedHeap> saved_heaps;
}  // namespace

void heap_isolate() {
    saved_heaps.push_back(SavedHeap{std::move(arena_table), std::move(arena_order),
                                    std::move(free_index), std::move(arena_tree), tree_leaves,
                                    heap_state.first_arena, heap_state.current_arena, heap_state.last_arena,
                                    heap_state});
    for (void*& p : heap_state.reserve) p = nullptr;
    heap_state.reserve_wanted = 0;
    arena_table.clear();
    arena_order.clear();
    free_index.clear();
    arena_tree.clear();
    tree_leaves = 0;
    heap_state.first_arena = heap_state.current_arena = heap_state.last_arena = 0;
    arena_hit = 0;
}

void heap_restore() {
    for (uint8_t* base : arena_table) dos_mem_free(base);
    arena_table.clear();
    arena_order.clear();
    free_index.clear();
    arena_tree.clear();
    tree_leaves = 0;
    heap_state.first_arena = heap_state.current_arena = heap_state.last_arena = 0;
    for (void*& p : heap_state.reserve) p = nullptr;
    heap_state.reserve_wanted = 0;
    arena_hit = 0;
    if (saved_heaps.empty()) return;
    SavedHeap& s = saved_heaps.back();
    arena_table = std::move(s.table);
    arena_order = std::move(s.order);
    free_index = std::move(s.index);
    arena_tree = std::move(s.tree);
    tree_leaves = s.leaves;
    heap_state.first_arena = s.first;
    heap_state.current_arena = s.current;
    heap_state.last_arena = s.last;
    std::copy(std::begin(s.kept.reserve), std::end(s.kept.reserve), std::begin(heap_state.reserve));
    heap_state.reserve_wanted = s.kept.reserve_wanted;
    saved_heaps.pop_back();
}
