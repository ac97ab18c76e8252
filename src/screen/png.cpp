// The screen as a PNG picture.  Graphics mode: the adapter's pixels (CGA
// 640 x 200 and Hercules 720 x 348 in two colours, EGA 640 x 350 in the
// sixteen colours).  Text mode: every cell drawn 8 x 14 from font 0 in its
// attribute's colours, 640 x 350.
#include "screen/png.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/pc.h"
#include "screen/adapter.h"
#include "screen/screen_fonts.h"
#include "screen/window.h"
#include "base/settings.h"

namespace {

// Indexed by a colour nibble: bit 0 is blue, bit 1 green, bit 2 red, each worth 0xAA, and bit 3
// adds 0x55 to all three. Entry 12 (8 + 4) is thus FF 55 55. Entry 6 breaks the rule: its green is
// halved to give brown.
const uint8_t palette16[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// Each byte of pixels is one palette index, so it must be below 16, and the vector must hold width
// * height of them, row after row.
bool write_indexed(const char* path, int width, int height, const std::vector<uint8_t>& pixels) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    // With no error handlers given, libpng reports a failure in any later call by jumping back
    // here, which skips destructors. Keep objects that own memory out of the code below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[16];
    for (int i = 0; i < 16; ++i) colours[i] = {palette16[i][0], palette16[i][1], palette16[i][2]};
    png_set_PLTE(png, info, colours, 16);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(&pixels[size_t(y) * size_t(width)]));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only now, so a full disk can first show in this result.
    return std::fclose(f) == 0;
}

}  // namespace

bool screen_write_png(const char* path) {
    if (!path) return false;
    std::vector<uint8_t> pixels;
    int width, height;
    if (run_state.graphics_mode && video_pixel_width() > 0 && video_pixel_height() > 0) {
        width = video_pixel_width();
        height = video_pixel_height();
        pixels.resize(size_t(width) * size_t(height));
        bool two = screen_adapter.type == ADAPTER_TYPE_CGA || screen_adapter.type == ADAPTER_TYPE_HERCULES;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t p = video_pixel(x, y) & 15;
                pixels[size_t(y) * size_t(width) + size_t(x)] = two ? (p ? 15 : 0) : p;
            }
    } else {
        width = SCREEN_COLS * 8;
        height = SCREEN_ROWS * 14;
        pixels.resize(size_t(width) * size_t(height));
        const uint8_t* font = screen_font_8x14();
        const uint16_t seg = screen_adapter.params.text_segment;
        int cur_row = 0, cur_col = 0;
        bios_get_cursor(cur_row, cur_col);
        for (int r = 0; r < SCREEN_ROWS; ++r)
            for (int c = 0; c < SCREEN_COLS; ++c) {
                uint32_t off = uint32_t(r) * 160u + uint32_t(c) * 2u;
                uint8_t ch = video_read(seg, off), attr = video_read(seg, off + 1);
                uint8_t fg = attr & 15, bg = (attr >> 4) & 7;
                for (int y = 0; y < 14; ++y) {
                    uint8_t bits = font[ch * 14 + y];
                    if (r == cur_row && c == cur_col && y >= 12) bits = 0xFF;   // the cursor
                    for (int x = 0; x < 8; ++x)
                        pixels[size_t(r * 14 + y) * size_t(width) + size_t(c * 8 + x)] =
                            (bits & (0x80 >> x)) ? fg : bg;
                }
            }
    }
    return write_indexed(path, width, height, pixels);
}
