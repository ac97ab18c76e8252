// The heap: layout of a fresh heap, reuse and merging, growth, the 64 KB
// limits, exhaustion, the HP_UTIL checks, and a long random run checked
// against a reference model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "base/errors.h"
#include "base/settings.h"
#include "text/heap.h"

namespace {

uint16_t word_at(const uint8_t* base, uint32_t off) {
    uint16_t w;
    std::memcpy(&w, base + off, 2);
    return w;
}

uint32_t arena_end_of(uint16_t a) {
    uint16_t e = word_at(heap_arena_base(a), 2);
    return e ? e : 65536u;
}

std::string heap_problem() {
    const char* why = "";
    return heap_check(&why) ? std::string() : std::string(why);
}

// Each test runs on an empty heap of its own and leaves the program's heap
// as it found it.
class Heap : public ::testing::Test {
protected:
    void SetUp() override {
        heap_isolate();
        dos_mem_set_limit(256ull << 20);
    }
    void TearDown() override {
        EXPECT_EQ(heap_problem(), "");
        heap_restore();
        dos_mem_set_limit(256ull << 20);
    }
};

// Runs f inside an error frame; returns the code raised, 0 when none.
template <class F>
int code_raised(F f) {
    try {
        ErrorFrame frame;
        f();
    } catch (const ErrorRaised& e) {
        return e.code;
    }
    return 0;
}

TEST_F(Heap, FirstAllocationMakesSmallArena) {
    uint8_t* p = static_cast<uint8_t*>(mem_alloc(10));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(heap_state.first_arena, 1);
    EXPECT_EQ(heap_state.last_arena, 1);
    uint8_t* base = heap_arena_base(1);
    EXPECT_EQ(p - base, 8);
    EXPECT_EQ(arena_end_of(1), 256u);          // 16 paragraphs
    EXPECT_EQ(word_at(base, 0), 0);            // no next arena
    EXPECT_EQ(word_at(base, 254), HEAP_END_MARK);
    EXPECT_EQ(mem_block_size(p), 14);
    EXPECT_EQ(word_at(base, 4), 8 + 14);       // rover: the size word after the block
}

TEST_F(Heap, BlocksAreAlignedAndSizedAtLeastAsAsked) {
    for (uint32_t n : {0u, 1u, 2u, 5u, 6u, 7u, 8u, 13u, 14u, 15u, 100u, 249u, 4000u}) {
        void* p = mem_alloc(n);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << n;
        EXPECT_GE(mem_block_size(p), n);
        EXPECT_LE(mem_block_size(p), n + 7) << n;
    }
}

TEST_F(Heap, ZeroBytesGivesABlock) {
    void* p = mem_alloc_raw(0);
    void* q = mem_alloc_raw(0);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(q, nullptr);
    EXPECT_NE(p, q);
}

TEST_F(Heap, ReleaseThenAllocReusesTheBlock) {
    void* a = mem_alloc(100);
    void* b = mem_alloc(100);
    mem_free(a);
    EXPECT_EQ(mem_alloc(100), a);
    EXPECT_NE(a, b);
}

TEST_F(Heap, AdjacentFreeBlocksMergeDuringSearch) {
    void* a = mem_alloc(100);
    void* b = mem_alloc(100);
    void* c = mem_alloc(100);
    std::memset(c, 0x5A, mem_block_size(c));
    uint32_t sa = mem_block_size(a), sb = mem_block_size(b);
    mem_free(a);
    mem_free(b);
    void* m = mem_alloc(sa + sb + 2);
    EXPECT_EQ(m, a);
    EXPECT_EQ(mem_block_size(m), sa + sb + 2);
    // The block after the merged pair is untouched.
    const uint8_t* cc = static_cast<const uint8_t*>(c);
    EXPECT_TRUE(std::all_of(cc, cc + mem_block_size(c), [](uint8_t x) { return x == 0x5A; }));
}

TEST_F(Heap, LastArenaGrowsInPlaceIn8KSteps) {
    mem_alloc(10);
    mem_alloc(1000);
    EXPECT_EQ(heap_stats().arenas, 1u);
    EXPECT_EQ(arena_end_of(1), 8192u);
    mem_alloc(8000);
    EXPECT_EQ(heap_stats().arenas, 1u);
    EXPECT_EQ(arena_end_of(1), 16384u);
}

// Each refused resize halves the growth step; when every step is refused the
// request goes to a new arena.
TEST_F(Heap, RefusedGrowthHalvesTheStep) {
    struct Case { int refused; uint32_t arena_end; uint32_t arenas; };
    const Case cases[] = {
        {0, 8192, 1}, {1, 4096, 1}, {2, 2048, 1}, {3, 2048, 1}, {4, 1536, 1},
        {12, 1040, 1}, {13, 256, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        heap_isolate();
        mem_alloc(10);
        dos_faults().mem_resize_fail = c.refused;
        void* p = mem_alloc(1000);
        dos_faults().mem_resize_fail = 0;
        EXPECT_EQ(arena_end_of(1), c.arena_end);
        EXPECT_EQ(heap_stats().arenas, c.arenas);
        EXPECT_GE(mem_block_size(p), 1000);
        EXPECT_EQ(heap_problem(), "");
        heap_restore();
    }
}

TEST_F(Heap, FullArenaChainsANewOne) {
    // 64 KB of 1000-byte blocks fill the first arena; the next goes to a
    // second one linked behind it.
    std::vector<void*> blocks;
    while (heap_stats().arenas < 2) blocks.push_back(mem_alloc(1000));
    EXPECT_EQ(arena_end_of(1), 65536u);
    EXPECT_EQ(word_at(heap_arena_base(1), 2), 0);     // 0 stands for 65536
    EXPECT_EQ(word_at(heap_arena_base(1), 0), 2);     // linked to arena 2
    EXPECT_EQ(heap_state.last_arena, 2);
    EXPECT_EQ(heap_state.current_arena, 2);
    // Freeing in the first arena sends the next search back there.
    mem_free(blocks[3]);
    EXPECT_EQ(heap_state.current_arena, 1);
    EXPECT_EQ(mem_alloc(1000), blocks[3]);
}

TEST_F(Heap, LargestRequests) {
    EXPECT_EQ(mem_alloc_raw(65525), nullptr);
    EXPECT_EQ(mem_alloc_raw(0xFFFF), nullptr);
    EXPECT_EQ(mem_alloc_raw(100000), nullptr);
    EXPECT_EQ(code_raised([] { mem_alloc(65525); }), ERR_NO_MEMORY);
    void* p = mem_alloc_raw(65524);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(mem_block_size(p), HEAP_MAX_BLOCK);
    EXPECT_EQ(heap_stats().arenas, 1u);
    EXPECT_EQ(arena_end_of(1), 65536u);
    void* q = mem_alloc_raw(65524);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(heap_stats().arenas, 2u);
}

TEST_F(Heap, ExhaustionFailsThenRecovers) {
    dos_mem_set_limit(dos_mem_in_use() + 200 * 1024);
    std::vector<void*> blocks;
    for (;;) {
        void* p = mem_alloc_raw(3000);
        if (!p) break;
        blocks.push_back(p);
        ASSERT_LT(blocks.size(), 1000u) << "the limit is not enforced";
    }
    EXPECT_GT(blocks.size(), 40u);
    EXPECT_EQ(heap_problem(), "");
    EXPECT_EQ(heap_state.current_arena, heap_state.last_arena);
    EXPECT_EQ(code_raised([] { mem_alloc(3000); }), ERR_NO_MEMORY);
    mem_free(blocks[blocks.size() / 2]);
    void* again = mem_alloc_raw(3000);
    EXPECT_EQ(again, blocks[blocks.size() / 2]);
}

TEST_F(Heap, NullIsHarmless) {
    mem_free(nullptr);
    mem_release(nullptr);
    EXPECT_EQ(mem_block_size(nullptr), 0);
}

// A block that is already free, and pointers that were never handed out,
// give the HP_UTIL report and error 1 instead of damaging the heap.
TEST_F(Heap, BadPointersAreReported) {
    int16_t language = settings.message_language;
    settings.message_language = 0;
    void* a = mem_alloc(40);
    void* b = mem_alloc(40);
    mem_free(a);
    int local = 0;
    struct Case { const char* what; void* p; bool size; };
    const Case cases[] = {
        {"free twice", a, false},
        {"size of a free block", a, true},
        {"not in the heap", &local, false},
        {"size outside the heap", &local, true},
    };
    for (const Case& c : cases) {
        bios_key_reset();
        bios_key_push(Keystroke{28, 13, 0});   // the key the report waits for
        testing::internal::CaptureStderr();
        int code = code_raised([&] {
            if (c.size) mem_block_size(c.p);
            else mem_free(c.p);
        });
        std::string report = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, ERR_CHECK) << c.what;
        EXPECT_NE(report.find("Sorry, this is a bug in SKRIBAN"), std::string::npos) << c.what;
        EXPECT_NE(report.find("file HP_UTIL, line"), std::string::npos) << c.what;
        EXPECT_EQ(heap_problem(), "") << c.what;
    }
    EXPECT_EQ(mem_block_size(b), 46);
    settings.message_language = language;
}

// Random allocations, resizes (free + alloc with the contents carried over)
// and frees against a reference: after every step the arena chain is
// consistent, no two live blocks overlap, every block keeps its contents and
// the heap's count of blocks in use matches.
void run_model(uint32_t seed, int steps, uint64_t limit_bytes) {
    std::mt19937 rng(seed);
    if (limit_bytes) dos_mem_set_limit(dos_mem_in_use() + limit_bytes);
    struct Live { uint32_t size; uint8_t fill; };
    std::map<uint8_t*, Live> live;
    auto size_pick = [&]() -> uint32_t {
        uint32_t k = rng() % 100;
        if (k < 70) return rng() % 120;               // line-sized
        if (k < 95) return rng() % 2000;
        if (k < 99) return rng() % 66000;             // sometimes past the limit
        return 65520 + rng() % 10;
    };
    auto fill = [](uint8_t* p, const Live& l) { std::memset(p, l.fill, l.size); };
    auto intact = [](uint8_t* p, const Live& l) {
        return std::all_of(p, p + l.size, [&](uint8_t x) { return x == l.fill; });
    };
    uint8_t next_fill = 1;
    int nulls = 0;
    for (int step = 0; step < steps; ++step) {
        uint32_t op = rng() % 100;
        if (op < 50 || live.empty()) {
            uint32_t n = size_pick();
            uint8_t* p = static_cast<uint8_t*>(mem_alloc_raw(n));
            if (n >= HEAP_REQUEST_LIMIT) {
                ASSERT_EQ(p, nullptr) << "step " << step;
            } else if (!p) {
                ASSERT_NE(limit_bytes, 0u) << "refused " << n << " without a limit, step " << step;
                ++nulls;
            } else {
                ASSERT_EQ(live.count(p), 0u) << "handed out twice, step " << step;
                ASSERT_GE(mem_block_size(p), n);
                Live l{n, next_fill++};
                if (!next_fill) next_fill = 1;
                fill(p, l);
                live[p] = l;
            }
        } else {
            auto it = live.begin();
            std::advance(it, rng() % live.size());
            uint8_t* p = it->first;
            Live l = it->second;
            ASSERT_TRUE(intact(p, l)) << "contents damaged, step " << step;
            if (op < 75) {
                mem_free(p);
                live.erase(it);
            } else {
                // Resize the way the text store does it: a new block, the
                // contents copied, the old one freed.
                uint32_t n = size_pick() % 3000;
                uint8_t* q = static_cast<uint8_t*>(mem_alloc_raw(n));
                if (!q) {
                    ASSERT_NE(limit_bytes, 0u);
                    ++nulls;
                    continue;
                }
                ASSERT_EQ(live.count(q), 0u);
                Live m{n, l.fill};
                std::memcpy(q, p, std::min(n, l.size));
                if (n > l.size) std::memset(q + l.size, l.fill, n - l.size);
                mem_free(p);
                live.erase(it);
                live[q] = m;
            }
        }
        std::string why = heap_problem();
        ASSERT_EQ(why, "") << "step " << step;
        uint8_t* end = nullptr;
        for (auto& [p, l] : live) {
            ASSERT_GE(p, end) << "blocks overlap, step " << step;
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
            end = p + mem_block_size(p);
        }
        ASSERT_EQ(heap_stats().used_blocks, live.size()) << "step " << step;
    }
    for (auto& [p, l] : live) {
        ASSERT_TRUE(intact(p, l));
        mem_free(p);
    }
    EXPECT_EQ(heap_stats().used_blocks, 0u);
    if (limit_bytes) {
        EXPECT_GT(nulls, 0) << "the limit was never reached";
    }
}

// Where a plain walk over the size words, from the rover of the current
// arena and then once more from the first arena, would take a block of r
// data bytes: the data of the first free block that, with the free blocks
// right after it, holds r bytes.  Null when the walk reaches the end of the
// chain a second time (the heap then grows).  The walk only reads.
uint8_t* walk_would_take(uint32_t r) {
    if (!heap_state.first_arena) return nullptr;
    uint16_t a = heap_state.current_arena;
    uint32_t off = word_at(heap_arena_base(a), 4);
    for (int pass = 2; pass > 0;) {
        uint8_t* base = heap_arena_base(a);
        uint16_t w = word_at(base, off);
        if (w == HEAP_END_MARK) {
            if (uint16_t next = word_at(base, 0)) {
                a = next;
            } else if (--pass > 0) {
                a = heap_state.first_arena;
            }
            off = HEAP_FIRST_BLOCK;
            continue;
        }
        if (!(w & 1)) {
            off += 2 + w;
            continue;
        }
        uint32_t total = w - 1u, next = off + 2 + total;
        for (uint16_t nw; total < r && ((nw = word_at(base, next)) & 1) && nw != HEAP_END_MARK;
             next += 2 + (nw - 1u))
            total += 2 + (nw - 1u);
        if (total >= r) return base + off + 2;
        off = next;
    }
    return nullptr;
}

// The free-block index lets the search skip what cannot serve it; it must
// still take the very block the walk would take, on a heap with many holes
// and runs of free neighbours.
TEST_F(Heap, TheSearchTakesWhatAWalkOverEverySizeWordTakes) {
    std::mt19937 rng(11);
    std::vector<uint8_t*> live;
    int walked = 0, grown = 0;
    for (int step = 0; step < 20000; ++step) {
        uint32_t op = rng() % 100;
        if (op < 45 && !live.empty()) {
            // Free one block, sometimes also the next block in use after
            // it, so that runs of free blocks appear.
            size_t i = rng() % live.size();
            std::swap(live[i], live.back());
            uint8_t* p = live.back();
            live.pop_back();
            mem_free(p);
            if (op < 15) {
                uint8_t* best = nullptr;
                for (uint8_t* q : live)
                    if (q > p && (!best || q < best)) best = q;
                if (best && best - p < 4096) {
                    live.erase(std::find(live.begin(), live.end(), best));
                    mem_free(best);
                }
            }
            continue;
        }
        uint32_t k = rng() % 100;
        uint32_t n = k < 80 ? 10 + rng() % 100 : k < 97 ? rng() % 600 : 1000 + rng() % 9000;
        uint32_t r = ((n + 2 + 7) & ~7u) - 2;
        uint8_t* expected = walk_would_take(r);
        uint32_t arenas = heap_stats().arenas;
        uint8_t* p = static_cast<uint8_t*>(mem_alloc_raw(n));
        ASSERT_NE(p, nullptr) << "step " << step;
        if (expected) {
            ASSERT_EQ(p, expected) << "step " << step << ", " << n << " bytes";
            ++walked;
        } else {
            // Nothing fitted: the block comes from the grown last arena or
            // from a new one.
            uint8_t* last = heap_arena_base(heap_state.last_arena);
            ASSERT_TRUE(p > last && p < last + arena_end_of(heap_state.last_arena)) << "step " << step;
            ASSERT_TRUE(heap_stats().arenas > arenas || heap_state.last_arena == heap_state.current_arena) << "step " << step;
            ++grown;
        }
        ASSERT_EQ(word_at(heap_arena_base(heap_state.current_arena), 4), (p - heap_arena_base(heap_state.current_arena)) + mem_block_size(p))
            << "the rover is not right after the block, step " << step;
        live.push_back(p);
        if (step % 256 == 0) {
            ASSERT_EQ(heap_problem(), "") << "step " << step;
        }
    }
    EXPECT_GT(walked, 1000);
    EXPECT_GT(grown, 0);
    for (uint8_t* p : live) mem_free(p);
}

// The same on a chain of many arenas, as a large text makes them: whole
// arenas full, holes and runs left here and there, and requests of every
// size, so that the search skips arenas in both passes and grows the last
// one when none can serve.
TEST_F(Heap, OverManyArenasTheSearchStillTakesWhatTheWalkTakes) {
    std::mt19937 rng(23);
    std::vector<uint8_t*> live;
    while (heap_stats().arenas < 40) live.push_back(static_cast<uint8_t*>(mem_alloc(30 + rng() % 90)));
    int walked = 0, grown = 0, skipped_far = 0;
    for (int step = 0; step < 3000; ++step) {
        uint32_t op = rng() % 100;
        if (op < 40) {
            size_t i = rng() % live.size();
            std::swap(live[i], live.back());
            mem_free(live.back());
            live.pop_back();
            continue;
        }
        uint32_t k = rng() % 100;
        uint32_t n = k < 70 ? 10 + rng() % 100 : k < 90 ? rng() % 900 : 2000 + rng() % 20000;
        uint32_t r = ((n + 2 + 7) & ~7u) - 2;
        uint8_t* expected = walk_would_take(r);
        uint16_t before = heap_state.current_arena;
        uint8_t* p = static_cast<uint8_t*>(mem_alloc_raw(n));
        ASSERT_NE(p, nullptr) << "step " << step;
        if (expected) {
            ASSERT_EQ(p, expected) << "step " << step << ", " << n << " bytes";
            ++walked;
            if (heap_state.current_arena + 1 < before || heap_state.current_arena > before + 1) ++skipped_far;
        } else {
            uint8_t* last = heap_arena_base(heap_state.last_arena);
            ASSERT_TRUE(p > last && p < last + arena_end_of(heap_state.last_arena)) << "step " << step;
            ++grown;
        }
        live.push_back(p);
        if (step % 512 == 0) {
            ASSERT_EQ(heap_problem(), "") << "step " << step;
        }
    }
    EXPECT_GT(walked, 1000);
    EXPECT_GT(grown, 10);
    EXPECT_GT(skipped_far, 100);
    for (uint8_t* p : live) mem_free(p);
}

TEST_F(Heap, RandomModelCheck) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        run_model(seed, 6000, 0);
        if (HasFatalFailure()) return;
    }
}

TEST_F(Heap, RandomModelCheckUnderMemoryLimit) {
    run_model(77, 6000, 300 * 1024);
}

}  // namespace
