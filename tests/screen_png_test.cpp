// The --png picture: the pixels of graphics mode, text mode drawn 8 x 14.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/cp866.h"
#include "screen/png.h"
#include "screen_fixture.h"

namespace {

// Width and height from the IHDR chunk; 0 when the file is not a PNG.
void png_size(const std::string& path, uint32_t& w, uint32_t& h) {
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    w = h = 0;
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (d.size() < 24 || std::memcmp(d.data(), sig, 8) != 0 || std::memcmp(&d[12], "IHDR", 4) != 0) return;
    w = uint32_t(d[16]) << 24 | uint32_t(d[17]) << 16 | uint32_t(d[18]) << 8 | d[19];
    h = uint32_t(d[20]) << 24 | uint32_t(d[21]) << 16 | uint32_t(d[22]) << 8 | d[23];
}

// A screen as the program shows it after start-up: the menu line, the
// status line and one framed text window with fonts and underline.
void draw_startup_like_screen() {
    show_menu_line(CP866(" Текст  Абзац  Блок  Страница  Поиск  Печать  Окно  Настройка  Выход"));
    status_show_mode_field("DOC JUS HYP");
    status_show_title("NONAME.TXT");
    status_show_note("1:1");
    status_show_indicators();
    define_window("NONAME.TXT", frame_double | show_title, 4, 1, 20, 78, 0x1E, 4, 1, 23, 78, 3, 0, 24, 79);
    draw_window();
    std::string russian = std::string(CP866("Обычный ")) + "\xFF" "1" + CP866("курсив") + "\xFF" "0 \xFF" "2" +
                          CP866("жирный") + "\xFF" "0 \xFF_" + CP866("подчёркнутый") + "\xFF. " + CP866("текст");
    window_write_text(0, 0, russian.c_str());
    window_write_text(1, 0, "Plain \xFF" "1italic\xFF" "0 \xFF" "2bold\xFF" "0 \xFF" "4second face\xFF" "0 \xFF_underline\xFF.");
    window_set_cursor(2, 0);
}

}  // namespace

class ScreenPng : public ScreenFixture {};

TEST_F(ScreenPng, PicturesOfBothModesOnEachAdapter) {
    struct Case { AdapterKind machine; int16_t graphics; uint32_t w, h; };
    const Case cases[] = {
        {ADAPTER_EGA, 1, 640, 350}, {ADAPTER_CGA, 1, 640, 200}, {ADAPTER_HERCULES, 1, 720, 348},
        {ADAPTER_EGA, 0, 640, 350}, {ADAPTER_MDA, 1, 640, 350},
    };
    const char* keep = std::getenv("SKR_PNG_KEEP");   // a directory to keep the pictures in
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.machine) * 10 + k.graphics);
        reset_all();
        start(k.machine, -1, k.graphics);
        draw_startup_like_screen();
        char name[64];
        std::snprintf(name, sizeof name, "screen-%d-%d.png", int(k.machine), int(k.graphics));
        std::string path = keep ? std::string(keep) + "/" + name
                                : "/tmp/skr-png-" + std::to_string(getpid()) + "-" + name;
        ASSERT_TRUE(screen_write_png(path.c_str()));
        uint32_t w, h;
        png_size(path, w, h);
        EXPECT_EQ(w, k.w);
        EXPECT_EQ(h, k.h);
        if (!keep) std::remove(path.c_str());
    }
    EXPECT_FALSE(screen_write_png("/nonexistent-dir/x.png"));
}
