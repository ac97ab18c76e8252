// Display adapters and video modes.
#include "screen/adapter.h"

#include <cstring>

#include "platform/pc.h"
#include "screen/screen_fonts.h"
#include "screen/window.h"

namespace {

const AdapterParams params_mda = {0xB000, 0xB000, 0, 160, false, "MDA .SFN"};
const AdapterParams params_hercules = {0xB000, 0xB000, 14, 315, false, "EGA .SFN"};
const AdapterParams params_cga = {0xB800, 0xB800, 8, 320, true, "CGA .SFN"};
const AdapterParams params_ega = {0xB800, 0xA000, 14, 1120, false, "EGA .SFN"};

int16_t fonts_result = 1;

// What the BIOS keeps about a monochrome 80-column card while the Hercules
// card is in graphics mode: 30 bytes from 0040:0049.
const uint8_t hercules_bios_data[30] = {
    0x07,                    // video mode
    0x50, 0x00,              // columns
    0x00, 0x80,              // page size
    0x00, 0x00,              // page offset
    0, 0, 0, 0, 0, 0, 0, 0,  // cursor positions of the eight pages
    0, 0, 0, 0, 0, 0, 0, 0,
    0x00, 0x00,              // cursor shape
    0x00,                    // active page
    0xB4, 0x03,              // CRT controller port
    0x0A,                    // mode register copy
    0x00,                    // palette
};
// 720 x 348 pixels in four interleaved banks.
const uint8_t hercules_crtc[][2] = {
    {0, 0x35}, {1, 0x2D}, {2, 0x2E}, {3, 0x07}, {4, 0x5B},
    {5, 0x02}, {6, 0x57}, {7, 0x57}, {9, 0x03},
};

void hercules_graphics_on() {
    std::memcpy(bios_data_area() + 0x49, hercules_bios_data, sizeof hercules_bios_data);
    port_out(0x3BF, 1);      // graphics allowed
    port_out(0x3B8, 0);      // display off
    for (const auto& r : hercules_crtc) {
        port_out(0x3B4, r[0]);
        port_out(0x3B5, r[1]);
    }
    for (uint32_t off = 0; off < 0x10000; ++off) video_write(0xB000, off, 0);
    port_out(0x3B8, 0x0A);   // graphics, display on, page 0
}

void records_clear() {
    CellRecord blank;
    for (int r = 0; r < SCREEN_ROWS; ++r)
        for (int c = 0; c < SCREEN_COLS; ++c) video_cell_set(r, c, blank);
}

}  // namespace

ScreenAdapter screen_adapter = {ADAPTER_TYPE_NONE, params_ega, 0xB800, 160};

const AdapterParams& adapter_params_of(AdapterType type) {
    switch (type) {
        case ADAPTER_TYPE_MDA: return params_mda;
        case ADAPTER_TYPE_HERCULES: return params_hercules;
        case ADAPTER_TYPE_CGA: return params_cga;
        default: return params_ega;
    }
}

AdapterType detect_adapter() {
    if ((bios_display_combination() & 0xFF) == 0x1A) return ADAPTER_TYPE_VGA;
    if (int8_t(bios_ega_info_bl()) < 4) return ADAPTER_TYPE_EGA;
    if ((bios_equipment_list() & 0x30) == 0x30) {
        // A Hercules card toggles bit 7 of its status port with the
        // vertical retrace; a plain MDA leaves it alone.
        uint8_t first = port_in(0x3BA) & 0x80;
        int changes = 0;
        for (int i = 0; i < 32768; ++i) {
            if ((port_in(0x3BA) & 0x80) != first && ++changes >= 10) return ADAPTER_TYPE_HERCULES;
        }
        return ADAPTER_TYPE_MDA;
    }
    return ADAPTER_TYPE_CGA;
}

int16_t screen_init(int16_t graphics_wanted) {
    int16_t result = 1;
    if (screen_adapter.type == ADAPTER_TYPE_NONE) {
        AdapterType a = settings.adapter_choice >= 0 ? settings.adapter_choice : detect_adapter();
        if (a > ADAPTER_TYPE_EGA) a = ADAPTER_TYPE_EGA;
        if (a == 2) a = ADAPTER_TYPE_CGA;   // no such adapter: take the colour card
        if (a < 0) a = ADAPTER_TYPE_MDA;
        screen_adapter.type = a;
        video_set_adapter_in_use(AdapterKind(a));
        fonts_result = screen_fonts_load();
        result = fonts_result;
    }
    run_state.graphics_mode = int16_t(graphics_wanted && screen_adapter.type > 0);
    set_video_mode(run_state.graphics_mode);
    return result;
}

void screen_toggle_graphics() {
    if (screen_adapter.type <= 0) return;
    run_state.graphics_mode = int16_t(!run_state.graphics_mode);
    set_video_mode(run_state.graphics_mode);
}

void set_video_mode(int16_t graphics) {
    if (screen_adapter.type <= 0) graphics = 0;   // MDA has no graphics mode
    run_state.graphics_mode = int16_t(graphics != 0);
    if (run_state.graphics_mode) {
        screen_adapter.row_stride = screen_adapter.params.graphics_stride;
        screen_adapter.video_segment = screen_adapter.params.graphics_segment;
    } else {
        screen_adapter.row_stride = 160;
        screen_adapter.video_segment = screen_adapter.params.text_segment;
    }
    switch (screen_adapter.type) {
        case ADAPTER_TYPE_CGA: bios_set_video_mode(run_state.graphics_mode ? 0x06 : 0x03); break;
        case ADAPTER_TYPE_EGA: bios_set_video_mode(run_state.graphics_mode ? 0x10 : 0x03); break;
        case ADAPTER_TYPE_HERCULES:
            if (run_state.graphics_mode)
                hercules_graphics_on();
            else
                bios_set_video_mode(0x07);
            break;
        default: bios_set_video_mode(0x07); break;
    }
    records_clear();
    // The mode set cleared the screen, so no cursor mark is drawn: the
    // cursor counts as hidden, and the next hide_cursor in graphics mode
    // must not invert a cell of the fresh screen.
    bios_set_cursor(SCREEN_ROWS, 0);
    pen.font_bitmap = screen_font_bitmap(pen.font);
}

void screen_reset() {
    screen_adapter.type = ADAPTER_TYPE_NONE;
    run_state.graphics_mode = 0;
    screen_adapter.params = params_ega;
    screen_adapter.video_segment = 0xB800;
    screen_adapter.row_stride = 160;
    fonts_result = 1;
    screen_fonts_reset();
    window_reset();
}
