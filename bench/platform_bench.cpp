// The emulated adapter under the load of a full redraw, and the dump.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "platform/key_script.h"
#include "platform/pc.h"
#include "platform/screen_dump.h"

namespace {

// Sets one register of the graphics controller: the index port selects it, so it must be written
// before the data port.
void gc(int index, uint8_t value) {
    port_out(0x3CE, uint8_t(index));
    port_out(0x3CF, value);
}

// A whole EGA screen of glyph cells painted as the screen code does: write
// mode 2, the bit mask set to the glyph line, then to its complement.
void BM_EgaFullScreenPaint(benchmark::State& state) {
    pc_set_machine_adapter(ADAPTER_VGA);
    bios_set_video_mode(0x10);
    // Sequencer register 2 is the map mask; 0x0F lets writes reach all four planes.
    port_out(0x3C4, 2);
    port_out(0x3C5, 0x0F);
    gc(5, 2);
    for (auto _ : state) {
        for (int row = 0; row < 25; ++row)
            for (int col = 0; col < 80; ++col)
                for (int line = 0; line < 14; ++line) {
                    uint32_t off = uint32_t((row * 14 + line) * 80 + col);
                    uint8_t glyph = uint8_t(0x3C ^ line);
                    gc(8, glyph);
                    // The read fills the latches, which supply the pixels the bit mask excludes
                    // from the following write.
                    video_read(0xA000, off);
                    video_write(0xA000, off, 0x0F);
                    gc(8, uint8_t(~glyph));
                    // Latched again so that the foreground pixels just written survive the
                    // background write. With glyph 0x3C the first write colours the four middle
                    // pixels, the second the outer four.
                    video_read(0xA000, off);
                    video_write(0xA000, off, 0x01);
                }
    }
    // Puts back write mode 0 and a full bit mask, so later drawing does not inherit this state.
    gc(5, 0);
    gc(8, 0xFF);
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_EgaFullScreenPaint);

void BM_ScreenDumpFormat(benchmark::State& state) {
    static ScreenSnapshot s;
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            // Runs through codes 0x80 to 0xFF and starts over after 128 cells, so no cell holds an
            // ASCII character.
            s.ch[r][c] = uint8_t(0x80 + (r * 80 + c) % 128);
            s.attr[r][c] = 0x1E;
            s.font[r][c] = uint8_t(c & 15);
        }
    s.cursor_row = 3;
    s.cursor_col = 4;
    for (auto _ : state) benchmark::DoNotOptimize(screen_dump_format(s));
}
BENCHMARK(BM_ScreenDumpFormat);

void BM_KeyScriptParse(benchmark::State& state) {
    std::string script;
    for (int i = 0; i < 1000; ++i) script += "Привет, world{ENTER}{SHIFT-F3}{ALT-X}{65}\n";
    std::vector<ScriptKey> keys;
    KeyScriptError e;
    for (auto _ : state) {
        key_script_parse(script, keys, e);
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(script.size()));
}
BENCHMARK(BM_KeyScriptParse);

}  // namespace
