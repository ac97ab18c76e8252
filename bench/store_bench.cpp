// The heap and the text store: allocation throughput on a line-sized mix
// against malloc/free, heap bytes per stored line, and building a text of
// 30,000 lines.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "text/heap.h"
#include "text/text_store.h"

namespace {

constexpr int kLive = 4000;      // blocks alive at a time, like the lines of a text
constexpr int kOps = 1 << 16;    // one replaced block per operation

// Line-sized requests: mostly the length of a text line plus its node header,
// now and then a longer one.
struct Mix {
    std::vector<uint32_t> sizes;
    std::vector<uint32_t> slots;
    Mix() {
        std::mt19937 rng(4);
        for (int i = 0; i < kOps; ++i) {
            uint32_t k = rng() % 100;
            uint32_t n = k < 85 ? 18 + rng() % 80 : k < 98 ? 18 + rng() % 250 : 300 + rng() % 2000;
            sizes.push_back(n);
            slots.push_back(rng() % kLive);
        }
    }
};
const Mix& mix() {
    static const Mix m;
    return m;
}

struct HeapAllocator {
    static void* get(uint32_t n) { return mem_alloc(n); }
    static void put(void* p) { mem_free(p); }
};
struct MallocAllocator {
    static void* get(uint32_t n) { return std::malloc(n); }
    static void put(void* p) { std::free(p); }
};

// Replaces kOps blocks of a pool of kLive; returns the seconds taken.
template <class A>
double replace_run(std::vector<void*>& pool) {
    const Mix& m = mix();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kOps; ++i) {
        void*& slot = pool[m.slots[i]];
        A::put(slot);
        slot = A::get(m.sizes[i]);
        static_cast<char*>(slot)[0] = 1;
    }
    auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(end - start).count();
}

template <class A>
void pool_fill(std::vector<void*>& pool) {
    pool.assign(kLive, nullptr);
    for (int i = 0; i < kLive; ++i) pool[i] = A::get(mix().sizes[i]);
}
template <class A>
void pool_empty(std::vector<void*>& pool) {
    for (void* p : pool) A::put(p);
    pool.clear();
}

template <class A>
void BM_AllocFree(benchmark::State& state) {
    heap_isolate();
    std::vector<void*> pool;
    pool_fill<A>(pool);
    for (auto _ : state) {
        const Mix& m = mix();
        for (int i = 0; i < kOps; ++i) {
            void*& slot = pool[m.slots[i]];
            A::put(slot);
            slot = A::get(m.sizes[i]);
            benchmark::DoNotOptimize(slot);
        }
    }
    pool_empty<A>(pool);
    heap_restore();
    state.SetItemsProcessed(state.iterations() * kOps);
}
BENCHMARK_TEMPLATE(BM_AllocFree, HeapAllocator)->Name("Heap/AllocFree");
BENCHMARK_TEMPLATE(BM_AllocFree, MallocAllocator)->Name("Malloc/AllocFree");

// Both allocators on the same mix, alternately; the counter `ratio` is the
// heap's time over malloc's (below 1: the heap is faster).
void BM_HeapOverMallocRatio(benchmark::State& state) {
    double heap_seconds = 0, malloc_seconds = 0;
    for (auto _ : state) {
        heap_isolate();
        std::vector<void*> pool;
        pool_fill<HeapAllocator>(pool);
        heap_seconds += replace_run<HeapAllocator>(pool);
        pool_empty<HeapAllocator>(pool);
        heap_restore();
        pool_fill<MallocAllocator>(pool);
        malloc_seconds += replace_run<MallocAllocator>(pool);
        pool_empty<MallocAllocator>(pool);
    }
    double ops = double(state.iterations()) * kOps;
    state.counters["heap_ns_per_op"] = heap_seconds * 1e9 / ops;
    state.counters["malloc_ns_per_op"] = malloc_seconds * 1e9 / ops;
    state.counters["ratio"] = heap_seconds / malloc_seconds;
}
BENCHMARK(BM_HeapOverMallocRatio)->Unit(benchmark::kMillisecond);

// Lines of a typical text: 0..79 characters, some with a font escape.
std::vector<std::string> sample_lines(int count) {
    std::mt19937 rng(9);
    std::vector<std::string> lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        int len = int(rng() % 80);
        std::string s(len, 'a');
        for (char& c : s) c = char('a' + rng() % 26);
        if (len > 10 && rng() % 8 == 0) s.insert(3, "\xFF" "1");
        lines.push_back(s);
    }
    return lines;
}

void build_text(TextBuffer* t, const std::vector<std::string>& lines) {
    for (const std::string& s : lines) {
        line_insert_stored(t, 0, s.c_str());
        text_next(t);
    }
}

// Heap bytes taken per line of a 30,000-line text, against the stored length
// of the line.  The overhead beyond the stored text is the size word, the
// node's links and indent, the NUL, and the padding that keeps every block
// 8-aligned (at most 7 bytes).
void BM_HeapBytesPerLine(benchmark::State& state) {
    const int n = 30000;
    std::vector<std::string> lines = sample_lines(n);
    HeapStats s{};
    double stored = 0;
    for (auto _ : state) {
        heap_isolate();
        TextBuffer t;
        text_init(&t);
        build_text(&t, lines);
        s = heap_stats();
        stored = 0;
        text_move_top(&t);
        for (LineNode* l = t.cur_line; l; l = l->next) stored += double(std::strlen(l->text));
        text_clear(&t);
        heap_restore();
    }
    double used = double(s.used_bytes + 2 * s.used_blocks);
    state.counters["stored_bytes_per_line"] = stored / n;
    state.counters["heap_bytes_per_line"] = used / n;
    state.counters["overhead_per_line"] = (used - stored) / n;
    state.counters["minimum_overhead"] = double(2 + LINE_NODE_HEADER + 1);
    state.counters["arena_bytes_per_line"] = double(s.arena_bytes) / n;
    state.counters["arenas"] = s.arenas;
}
BENCHMARK(BM_HeapBytesPerLine)->Unit(benchmark::kMillisecond)->Iterations(3);

// line_insert_stored + text_next, 30,000 lines into an empty text.
void BM_BuildText30000(benchmark::State& state) {
    const int n = 30000;
    std::vector<std::string> lines = sample_lines(n);
    for (auto _ : state) {
        heap_isolate();
        TextBuffer t;
        text_init(&t);
        build_text(&t, lines);
        benchmark::DoNotOptimize(t.line_count);
        state.PauseTiming();
        text_clear(&t);
        heap_restore();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BuildText30000)->Unit(benchmark::kMillisecond);

}  // namespace
