/*
 * Checks the DOS-style memory blocks: allocation, resizing in place, the total limit and the
 * parsing of its size option. Sizes are in paragraphs of 16 bytes, so the largest block, 4096, is
 * 65536 bytes. Limit, amount in use and fault counters are shared by the whole process, so the
 * tests measure against the current use and the fixture puts limit and counters back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/pc.h"

namespace {
// The counters are cleared here because a test that stops at a failed ASSERT may leave a fault
// armed, which would then hit the next test's allocation.
struct PlatformMemoryLimit : ::testing::Test {
    uint64_t saved = dos_mem_limit();
    void TearDown() override {
        dos_mem_set_limit(saved);
        dos_faults().mem_alloc_fail = 0;
        dos_faults().mem_resize_fail = 0;
    }
};
}  // namespace

TEST_F(PlatformMemoryLimit, BlocksAreAtMost64KAndAligned) {
    uint64_t before = dos_mem_in_use();
    EXPECT_EQ(dos_mem_alloc(0), nullptr);
    // 4097 paragraphs are 65552 bytes, 16 more than a block may have.
    EXPECT_EQ(dos_mem_alloc(4097), nullptr);
    void* a = dos_mem_alloc(4096);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    EXPECT_EQ(dos_mem_paragraphs(a), 4096u);
    EXPECT_EQ(dos_mem_in_use(), before + 65536);
    static_cast<uint8_t*>(a)[65535] = 1;  // the whole block is usable
    dos_mem_free(a);
    EXPECT_EQ(dos_mem_in_use(), before);
    EXPECT_EQ(dos_mem_paragraphs(a), 0u);
}

TEST_F(PlatformMemoryLimit, ResizeInPlaceWithinTheBlockAndTheLimit) {
    void* a = dos_mem_alloc(16);
    ASSERT_NE(a, nullptr);
    static_cast<uint8_t*>(a)[0] = 42;
    EXPECT_TRUE(dos_mem_resize(a, 512));
    EXPECT_EQ(dos_mem_paragraphs(a), 512u);
    EXPECT_EQ(static_cast<uint8_t*>(a)[0], 42);  // in place: the data stays
    EXPECT_FALSE(dos_mem_resize(a, 4097));
    EXPECT_TRUE(dos_mem_resize(a, 8));
    int x;
    EXPECT_FALSE(dos_mem_resize(&x, 8));       // not a block
    // The value counts the calls still to fail: the next resize is refused, and the same request
    // then succeeds.
    dos_faults().mem_resize_fail = 1;
    EXPECT_FALSE(dos_mem_resize(a, 100));
    EXPECT_TRUE(dos_mem_resize(a, 100));
    dos_mem_free(a);
}

TEST_F(PlatformMemoryLimit, TheTotalLimitRefusesAndFreeingGivesBack) {
    // Leaves room for exactly three full blocks beyond whatever is in use already.
    dos_mem_set_limit(dos_mem_in_use() + 3 * 65536);
    std::vector<void*> blocks;
    for (int i = 0; i < 3; ++i) {
        blocks.push_back(dos_mem_alloc(4096));
        ASSERT_NE(blocks.back(), nullptr);
    }
    EXPECT_EQ(dos_mem_alloc(1), nullptr);
    EXPECT_TRUE(dos_mem_resize(blocks[0], 2048));   // shrinking always works
    // Shrinking the first block gave back 2048 paragraphs and this block takes them all, so the
    // total is at the limit again and growth by even one paragraph must fail.
    EXPECT_NE(blocks.emplace_back(dos_mem_alloc(2048)), nullptr);
    EXPECT_FALSE(dos_mem_resize(blocks[0], 2049));   // growing beyond the limit
    for (void* b : blocks) dos_mem_free(b);
    dos_faults().mem_alloc_fail = 1;
    // The blocks are freed by now, so this refusal comes from the armed fault and not from the
    // limit.
    EXPECT_EQ(dos_mem_alloc(1), nullptr);
    void* b = dos_mem_alloc(1);
    EXPECT_NE(b, nullptr);
    dos_mem_free(b);
}

// The suffixes are powers of two. The last two texts overflow 64 bits in different places: the
// first while its digits are read, the second, 99999999999, only when multiplied by 2^30.
TEST(PlatformMemory, SizesOfTheMemoryOption) {
    struct Case { const char* text; bool ok; uint64_t bytes; } cases[] = {
        {"256M", true, 256ull << 20}, {"640K", true, 640ull << 10}, {"1G", true, 1ull << 30},
        {"1000", true, 1000}, {"64kb", true, 64ull << 10}, {"0", true, 0},
        {"", false, 0}, {"M", false, 0}, {"12X", false, 0}, {"-5M", false, 0}, {"5 M", false, 0},
        {"99999999999999999999", false, 0}, {"99999999999G", false, 0},
    };
    for (const Case& c : cases) {
        // The start value 7 shows that "0" really stores a zero.
        uint64_t v = 7;
        EXPECT_EQ(dos_parse_size(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.bytes) << c.text;
        }
    }
}

// Memory blocks come zeroed, also where an earlier block lay.
TEST_F(PlatformMemoryLimit, FreshBlocksAreZero) {
    for (int round = 0; round < 3; ++round) {
        auto* a = static_cast<uint8_t*>(dos_mem_alloc(4096));
        ASSERT_NE(a, nullptr);
        for (uint32_t i = 0; i < 65536; ++i) ASSERT_EQ(a[i], 0) << "round " << round << ", byte " << i;
        // Dirties the whole block before it is freed, so a later round given the same memory would
        // see 0xA5 if it were not cleared.
        std::memset(a, 0xA5, 65536);
        dos_mem_free(a);
    }
}
