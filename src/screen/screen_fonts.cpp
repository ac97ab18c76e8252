// Loading the screen fonts.  Font 0 lives in a static buffer that holds the
// built-in 8 x 8 glyphs until EGA0.SFN (or CGA0.SFN, MDA0.SFN) replaces
// them; fonts 1-7 are allocated from the heap when their files are read.
#include "screen/screen_fonts.h"

#include <cstring>

#include "platform/pc.h"
#include "screen/adapter.h"
#include "base/data_files.h"
#include "base/settings.h"
#include "text/heap.h"

// screen_font0 and builtin_font_8x8 are generated at build time.
const uint8_t* screen_font_table[SCREEN_FONT_COUNT] = {
    screen_font0, screen_font0, screen_font0, screen_font0,
    screen_font0, screen_font0, screen_font0, screen_font0,
};

namespace {

bool fonts_loaded = false;
int16_t fonts_result = 1;
uint8_t* allocated[SCREEN_FONT_COUNT] = {};

// The 8 x 8 glyphs spread over h lines, for an adapter whose font 0 file is
// missing: its cells are h lines high, and 8-line glyphs read at h bytes a
// glyph would be garbage.
void stretch_builtin(uint8_t* out, int h) {
    for (int c = 0; c < 256; ++c)
        for (int y = 0; y < h; ++y) out[c * h + y] = builtin_font_8x8[c * 8 + y * 8 / h];
}

// Reads font file `name` for cells of h lines into a buffer: font 0 into the
// static buffer, the others into a heap block.  Null when not taken.
const uint8_t* font_file_read(const char* name, int index, int h) {
    int fd = open_data_file(name, DOS_READ);
    if (fd < 0) return nullptr;
    long length = dos_file_length(fd);
    if (h <= 0 || length < 0 || length / 256 != h) {
        dos_close(fd);
        return nullptr;
    }
    uint8_t* buffer;
    if (index == 0) {
        buffer = screen_font0;
        if (length > SCREEN_FONT0_SIZE) length = SCREEN_FONT0_SIZE;
    } else {
        buffer = static_cast<uint8_t*>(mem_alloc_raw(uint32_t(length)));
        if (!buffer) {
            dos_close(fd);
            return nullptr;
        }
    }
    long got = dos_read(fd, buffer, length);
    dos_close(fd);
    if (got < 256L * h) {
        if (index == 0)
            stretch_builtin(screen_font0, h);
        else
            mem_release(buffer);
        return nullptr;
    }
    if (index > 0) allocated[index] = buffer;
    return buffer;
}

}  // namespace

const uint8_t* screen_font_bitmap(uint8_t font) { return screen_font_table[font & 7]; }

int16_t screen_fonts_load() {
    if (fonts_loaded) return fonts_result;
    fonts_loaded = true;
    screen_adapter.params = adapter_params_of(screen_adapter.type);
    int h = screen_adapter.params.char_height;
    int16_t result = 1;
    bool font0_loaded = false;
    for (int i = 0; i < SCREEN_FONT_COUNT; ++i) {
        if (i > 0 && !settings.screen_font_wanted[i]) continue;
        char name[16];
        std::strncpy(name, screen_adapter.params.font_template, sizeof name - 1);
        name[sizeof name - 1] = 0;
        name[3] = char('0' + i);
        const uint8_t* font = font_file_read(name, i, h);
        if (!font) {
            result = 0;
            continue;
        }
        screen_font_table[i] = font;
        if (i == 0) font0_loaded = true;
    }
    if (!font0_loaded && h > 0 && h != 8) stretch_builtin(screen_font0, h);
    fonts_result = result;
    return result;
}

void screen_fonts_reset() {
    for (int i = 0; i < SCREEN_FONT_COUNT; ++i) {
        if (allocated[i]) mem_release(allocated[i]);
        allocated[i] = nullptr;
        screen_font_table[i] = screen_font0;
    }
    std::memset(screen_font0, 0, sizeof screen_font0);
    std::memcpy(screen_font0, builtin_font_8x8, sizeof builtin_font_8x8);
    fonts_loaded = false;
    fonts_result = 1;
}

const uint8_t* screen_font_8x14() {
    if (fonts_loaded && screen_adapter.params.char_height == 14) return screen_font0;
    static uint8_t font[256 * 14];
    static bool ready = false;
    if (!ready) {
        ready = true;
        int fd = open_data_file("EGA0.SFN", DOS_READ);
        bool ok = false;
        if (fd >= 0) {
            long length = dos_file_length(fd);
            if (length / 256 == 14) ok = dos_read(fd, font, sizeof font) == long(sizeof font);
            dos_close(fd);
        }
        if (!ok) stretch_builtin(font, 14);
    }
    return font;
}
