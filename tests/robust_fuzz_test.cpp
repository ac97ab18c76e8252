// A short round of every fuzz target as an ordinary test: the seeds of
// fuzz/seeds and a few hundred inputs mutated from them (seeded, so a
// failure replays), plus the inputs the long runs found that once broke a
// reader.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "../fuzz/robust_check.h"
#include "../fuzz/targets.h"
#include "platform/pc.h"
#include "platform/terminal_decode.h"
#include "base/printer_driver.h"
#include "base/print_units.h"
#include "text/heap.h"
#include "text/para.h"
#include "text/text_store.h"

namespace {

struct FuzzFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void throw_failure(const char* target, const char* what) {
    throw FuzzFailure(std::string(target) + ": " + what);
}

std::vector<std::string> seeds_of(const std::string& target) {
    std::vector<std::string> out;
    std::string dir = std::string(SKR_SOURCE_DIR) + "/fuzz/seeds/" + target;
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        std::string bytes;
        if (FILE* f = std::fopen((dir + "/" + n).c_str(), "rb")) {
            char buf[4096];
            size_t k;
            while ((k = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, k);
            std::fclose(f);
        }
        out.push_back(bytes);
    }
    return out;
}

// Bytes that matter to the readers: line ends, escapes, braces, ESC.
const char kInteresting[] = "\r\n\x1a\xff\x00{}[~;O\x1b 0123456789!_.-MACRO\x8c\xe0";

std::string mutate(const std::vector<std::string>& seeds, std::mt19937& rng) {
    std::string s = seeds[rng() % seeds.size()];
    int ops = 1 + int(rng() % 6);
    for (int i = 0; i < ops; ++i) {
        size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
        switch (rng() % 6) {
        case 0: if (!s.empty() && at < s.size()) s[at] = char(rng()); break;
        case 1: s.insert(at, 1, kInteresting[rng() % (sizeof kInteresting - 1)]); break;
        case 2: if (at < s.size()) s.erase(at, 1 + rng() % 8); break;
        case 3: if (at < s.size()) s.insert(at, s.substr(at, 1 + rng() % 40)); break;
        case 4: { const std::string& o = seeds[rng() % seeds.size()]; s.insert(at, o.substr(0, rng() % (o.size() + 1))); break; }
        case 5: s.insert(at, std::string(1 + rng() % 300, kInteresting[rng() % (sizeof kInteresting - 1)])); break;
        }
    }
    return s;
}

class RobustFuzz : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        fuzz_failure_hook = throw_failure;
        fuzz_setup_once();
    }
    void TearDown() override { fuzz_failure_hook = nullptr; }
};

TEST_P(RobustFuzz, SeedsAndMutationsKeepTheReaderSound) {
    const FuzzTarget& target = fuzz_targets[GetParam()];
    std::vector<std::string> seeds = seeds_of(target.name);
    ASSERT_FALSE(seeds.empty()) << "no seeds for " << target.name;
    std::mt19937 rng(14);
    // The readers that write files take longer per input.
    int rounds = (std::string(target.name) == "text_file" || std::string(target.name) == "setup") ? 150 : 1500;
    auto run = [&](const std::string& input, const std::string& what) {
        try {
            target.run(reinterpret_cast<const uint8_t*>(input.data()), input.size());
        } catch (const FuzzFailure& e) {
            std::string hex;
            char b[4];
            for (unsigned char c : input.substr(0, 200)) { std::snprintf(b, sizeof b, "%02x", c); hex += b; }
            ADD_FAILURE() << what << ": " << e.what() << "\ninput (hex): " << hex;
        }
    };
    for (size_t i = 0; i < seeds.size() && !HasFailure(); ++i) run(seeds[i], "seed " + std::to_string(i));
    for (int i = 0; i < rounds && !HasFailure(); ++i) run(mutate(seeds, rng), "mutation " + std::to_string(i));
}

INSTANTIATE_TEST_SUITE_P(Robust, RobustFuzz, ::testing::Range(0, fuzz_target_count),
                         [](const ::testing::TestParamInfo<int>& p) { return std::string(fuzz_targets[p.param].name); });

// Found by the long runs: ALT or CTRL with a keypad digit became the grey
// key "on the same place" by counting through the key names, which skip
// the keypad minus and plus; keypad 0 and '.' named the keypad digit again
// and the decoder recursed until the stack ran out.
TEST(RobustTerminal, AltAndCtrlWithKeypadDigitsAreTheGreyKeys) {
    struct Case { const char* bytes; uint8_t scan; };
    const Case cases[] = {
        {"\x1b\x1bOp", 162},   // ALT keypad 0: ALT-INS
        {"\x1b\x1bOn", 163},   // ALT keypad '.': ALT-DEL
        {"\x1b\x1bOt", 155},   // ALT keypad 4: ALT-LEFT
        {"\x1b\x1bOw", 151},   // ALT keypad 7: ALT-HOME
        {"\x1b\x1bOr", 160},   // ALT keypad 2: ALT-DOWN
    };
    for (const Case& c : cases) {
        TermDecoder d;
        std::vector<Keystroke> out;
        term_decoder_feed(d, std::string(c.bytes), out);
        term_decoder_timeout(d, out);
        ASSERT_EQ(out.size(), 1u) << c.bytes + 1;
        EXPECT_EQ(out[0].scan, c.scan) << c.bytes + 1;
        EXPECT_EQ(out[0].ch, 0) << c.bytes + 1;
    }
}

// Found by the long runs: a driver of fine dots with a narrow font 0 (or
// coarse dots with a wide one) gives more symbols or millimetres than 16
// bits hold; the conversion of such a count to 16 bits was undefined (in
// practice 0 symbols, so a text's right margin fell to its left margin).
// Such counts are now the largest count.
TEST(RobustUnits, CountsBeyond16BitsAreTheLargestCount) {
    struct Case { uint16_t dpi; uint8_t width; int32_t mm; int16_t symbols; int32_t n; int16_t mm_back; };
    const Case cases[] = {
        {65535, 1, 210, 32767, 250, 0},
        {65535, 1, -210, -32768, 1, 0},
        {1, 255, 0, 0, 250, 32767},
        {240, 24, 100, 39, 62, 157},   // ordinary counts are as before
    };
    for (const Case& c : cases) {
        printer_driver_use_builtin();
        print_select(0, 0);
        printer_driver.horizontal_dpi = c.dpi;
        printer_driver.fonts[0].default_width = c.width;
        EXPECT_EQ(mm_to_symbols(c.mm), c.symbols) << c.dpi << " dpi, " << c.mm << " mm";
        EXPECT_EQ(symbols_to_mm(c.n), c.mm_back) << c.dpi << " dpi, " << c.n << " symbols";
    }
    // A text 210 mm wide then has its right margin at the last column.
    printer_driver.horizontal_dpi = 65535;
    printer_driver.fonts[0].default_width = 1;
    TextBuffer t{};
    text_init(&t);
    t.print_width_mm = 210;
    margin_from_print_width(&t);
    EXPECT_EQ(t.right_margin, 250);
    text_clear(&t);
    printer_driver_use_builtin();
}

}  // namespace
