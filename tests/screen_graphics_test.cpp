// Graphics mode at the pixel level on the emulated CGA, EGA and Hercules,
// and the screen font files.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "screen_fixture.h"

namespace {

// Graphics rows are interleaved in two banks: odd scan lines lie 0x2000 above the even ones, 80
// bytes per line, so an 8-line text row takes 4 lines of each bank. Cell (3, 5) at y = 7 is 0x2000
// + 80 * (12 + 3) + 5 = 0x24B5.
uint8_t cga_byte(int r, int c, int y) {
    return video_read(0xB800, uint32_t(0x2000 * (y % 2) + 80 * (4 * r + y / 2) + c));
}
bool herc_pixel(int x, int line) {
    uint32_t off = uint32_t(0x2000 * (line % 4) + 90 * (line / 4) + x / 8);
    return (video_read(0xB000, off) >> (7 - x % 8)) & 1;
}
// One entry per pixel, line by line, so pixel (x, line) is at line * 720 + x; the insert-line test
// indexes it that way.
std::vector<bool> herc_picture() {
    std::vector<bool> p;
    for (int line = 0; line < 348; ++line)
        for (int x = 0; x < 720; ++x) p.push_back(herc_pixel(x, line));
    return p;
}
// The whole screen as colour numbers, so that comparing two pictures also catches a stray pixel
// far from the cells under test.
std::vector<uint8_t> ega_picture() {
    std::vector<uint8_t> p;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) p.push_back(video_pixel(x, y));
    return p;
}

// A data directory of its own for the font file tests.
struct FontDir {
    // Must be alive, with its files written, before `start`: the first screen_init of a run is the
    // one that reads the fonts.
    std::string path;
    FontDir() {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char t[] = "/tmp/skr-fonts-XXXXXX";
        path = mkdtemp(t);
        setenv("SKRIBAN_DATA", path.c_str(), 1);
    }
    ~FontDir() {
        unsetenv("SKRIBAN_DATA");
        std::string cmd = "rm -rf '" + path + "'";
        (void)std::system(cmd.c_str());
    }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream f(path + "/" + name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};

}  // namespace

class ScreenGraphics : public ScreenFixture {};

TEST_F(ScreenGraphics, CgaGlyphAndUnderlineAtTheCellAddresses) {
    start(ADAPTER_EGA, ADAPTER_TYPE_CGA, 1);   // -AC on an EGA
    EXPECT_EQ(bios_video_mode(), 0x06);
    EXPECT_EQ(screen_adapter.params.char_height, 8);
    whole_screen(0x07);
    screen_goto(3, 5);
    // 0xFF and the character after it form a style code that takes no cell: the second A lands in
    // column 6, underlined.
    screen_put_text("A\xFF_A");
    // A font is 256 glyphs in character order, here 8 bytes each, one byte per scan line.
    const uint8_t* g = screen_font_bitmap(0) + 'A' * 8;
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(cga_byte(3, 5, y), g[y]) << "line " << y;
        EXPECT_EQ(cga_byte(3, 6, y), y == 7 ? 0xFF : g[y]) << "underlined, line " << y;
    }
    CellRecord rec = video_cell_get(3, 6);
    EXPECT_EQ(rec.ch, 'A');
    EXPECT_TRUE(rec.underline);
    screen_goto(3, 5);
    screen_invert_cells(1);
    // ~ works on a promoted int, so without the cast the result would be negative and never equal
    // the byte read back.
    for (int y = 0; y < 8; ++y) EXPECT_EQ(cga_byte(3, 5, y), uint8_t(~g[y]));
    screen_goto(3, 5);
    screen_invert_cells(1);
    for (int y = 0; y < 8; ++y) EXPECT_EQ(cga_byte(3, 5, y), g[y]);
    screen_goto(3, 5);
    screen_clear_cells(2);
    for (int y = 0; y < 8; ++y) EXPECT_EQ(cga_byte(3, 6, y), 0);
}

TEST_F(ScreenGraphics, CgaInsertLineMovesTheRowsDownInsideTheWindow) {
    start(ADAPTER_CGA, -1, 1);
    whole_screen(0x07);
    // Row r is filled with one letter, 'a' + r: rows 4 to 8 hold e, f, g, h, i, so a glyph tells
    // which row it came from.
    for (int r = 4; r <= 8; ++r) {
        screen_goto(int16_t(r), 0);
        screen_put_text(std::string(80, char('a' + r)).c_str());
    }
    // Top 5, left 10, 3 rows, 1 column; the clip that follows is inclusive, rows 5 to 7. Inserting
    // at row 0 must give Z, f, g there and push h out.
    define_window(nullptr, 0, 5, 10, 3, 1, 0x07, 5, 10, 7, 10, 5, 10, 7, 10);   // one column
    window_insert_line(0, 0, "Z");
    const uint8_t* font = screen_font_bitmap(0);
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(cga_byte(5, 10, y), font['Z' * 8 + y]);
        EXPECT_EQ(cga_byte(6, 10, y), font['f' * 8 + y]);
        EXPECT_EQ(cga_byte(7, 10, y), font['g' * 8 + y]);
        EXPECT_EQ(cga_byte(8, 10, y), font['i' * 8 + y]) << "below the window";
        EXPECT_EQ(cga_byte(6, 11, y), font['g' * 8 + y]) << "beside the window";
    }
    EXPECT_EQ(video_cell_get(6, 10).ch, 'f');
}

TEST_F(ScreenGraphics, EgaGlyphColoursUnderlineAndInversionTwice) {
    start(ADAPTER_EGA, -1, 1);
    EXPECT_EQ(bios_video_mode(), 0x10);
    // Low four bits are the foreground, 0x0E, and the next ones the background, 0x01; the pixel
    // loop expects just these two colours.
    whole_screen(0x1E);
    screen_goto(2, 7);
    screen_put_text("\xFF_g");
    const uint8_t* g = screen_font_bitmap(0) + 'g' * 14;
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 8; ++x) {
            bool on = (g[y] >> (7 - x)) & 1;
            if (y == 13) on = true;
            EXPECT_EQ(video_pixel(7 * 8 + x, 2 * 14 + y), on ? 0x0E : 0x01) << x << "," << y;
        }
    EXPECT_EQ(video_cell_get(2, 7).attr, 0x1E);
    std::vector<uint8_t> before = ega_picture();
    // Three cells from column 6, so the underlined g in column 7 is in the middle, between two
    // blanks.
    screen_goto(2, 6);
    screen_invert_cells(3);
    // A pixel of the underline, hence foreground before: 0x0E ^ 15 = 1. Inverting flips all four
    // colour bits, which is why a second pass restores the picture exactly.
    EXPECT_EQ(video_pixel(7 * 8 + 1, 2 * 14 + 13), 0x0E ^ 15);
    EXPECT_TRUE(video_cell_get(2, 7).flags & CELL_INVERTED);
    screen_goto(2, 6);
    screen_invert_cells(3);
    EXPECT_TRUE(ega_picture() == before);
    EXPECT_FALSE(video_cell_get(2, 7).flags & CELL_INVERTED);
}

TEST_F(ScreenGraphics, GraphicsCursorIsAnXorMark) {
    start(ADAPTER_EGA, -1, 1);
    whole_screen(0x07);
    screen_goto(5, 5);
    screen_put_text("x");
    std::vector<uint8_t> before = ega_picture();
    window_set_cursor(5, 5);
    EXPECT_FALSE(ega_picture() == before);
    hide_cursor();
    EXPECT_TRUE(ega_picture() == before);
    hide_cursor();   // already hidden: nothing
    EXPECT_TRUE(ega_picture() == before);
    // The second call draws the mark over the first one, and two XORs cancel.
    window_set_cursor(5, 5);
    window_set_cursor(5, 5);
    EXPECT_TRUE(ega_picture() == before) << "set twice at one place leaves no mark";

    // a mode set clears the screen and the mark with it: hiding afterwards
    // draws nothing
    window_set_cursor(0, 0);
    // The mode set has to forget the mark as well as clear the picture; if it were still held as
    // shown, the hide below would XOR a fresh one onto the empty screen.
    set_video_mode(1);
    before = ega_picture();
    hide_cursor();
    EXPECT_TRUE(ega_picture() == before);
    EXPECT_FALSE(video_cell_get(0, 0).flags & CELL_INVERTED);
}

TEST_F(ScreenGraphics, HerculesBoxCharactersJoinAndLettersKeepAGap) {
    start(ADAPTER_HERCULES, ADAPTER_TYPE_HERCULES, 1);
    EXPECT_EQ(bios_data_area()[0x49], 0x07);
    EXPECT_EQ(bios_data_area()[0x49 + 28], 0x0A) << "mode register copy";
    EXPECT_EQ(bios_data_area()[0x49 + 26], 0xB4) << "CRT controller port";
    whole_screen(0x07);
    screen_goto(4, 10);
    // Columns 10-11 get the double line, 12-13 the single one, 14-15 plain H and 16 the underlined
    // H. Cells are 9 pixels wide, so column c starts at pixel 9 * c.
    screen_put_text("\xCD\xCD\xC4\xC4HH\xFF_H");
    const uint8_t* font = screen_font_bitmap(0);
    for (uint8_t box : {uint8_t(0xCD), uint8_t(0xC4)}) {
        int col = box == 0xCD ? 10 : 12;
        int lines_full = 0;
        for (int y = 0; y < 14; ++y) {
            // Only glyph lines with all 8 bits set must run through unbroken; the check covers 18
            // pixels, including the ninth of both cells, which the font does not hold.
            if (font[box * 14 + y] != 0xFF) continue;
            ++lines_full;
            for (int x = 9 * col; x < 9 * (col + 2); ++x) EXPECT_TRUE(herc_pixel(x, 4 * 14 + y)) << x;
        }
        // Without a full line in the glyph the loop above would have checked nothing and passed.
        EXPECT_GT(lines_full, 0);
    }
    for (int y = 0; y < 14; ++y) {
        EXPECT_FALSE(herc_pixel(9 * 14 + 8, 4 * 14 + y)) << "the 9th pixel of a letter is blank";
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(herc_pixel(9 * 14 + x, 4 * 14 + y), bool((font['H' * 14 + y] >> (7 - x)) & 1));
    }
    for (int x = 9 * 16; x < 9 * 17; ++x) EXPECT_TRUE(herc_pixel(x, 4 * 14 + 13)) << "underline, 9 pixels";
}

TEST_F(ScreenGraphics, HerculesInsertLineMovesExactly14LinesInsideTheWindow) {
    start(ADAPTER_HERCULES, ADAPTER_TYPE_HERCULES, 1);
    whole_screen(0x07);
    const char* letters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!@#$%^&*()-=+[]{}<>";
    for (int r = 3; r <= 10; ++r) {
        screen_goto(int16_t(r), 0);
        // The 81 characters are all different and each row starts at another offset, so
        // neighbouring rows differ in every column and a copy from the wrong row shows.
        std::string row = (std::string(letters) + letters).substr(size_t(r % 5), 80);
        screen_put_text(row.c_str());
    }
    // columns 3-7: pixels 27..71, both edges inside a byte
    define_window(nullptr, 0, 5, 3, 4, 5, 0x07, 5, 3, 8, 7, 5, 3, 8, 7);
    std::vector<bool> before = herc_picture();
    uint8_t was = video_cell_get(6, 3).ch;
    // Window row 1 is screen row 6: old rows 6 and 7 move to 7 and 8, old row 8 drops out, and
    // window row 0 stays.
    window_insert_line(1, 0, "");
    std::vector<bool> after = herc_picture();
    int moved = 0;
    for (int line = 0; line < 348; ++line)
        for (int x = 0; x < 720; ++x) {
            bool in_x = x >= 27 && x <= 71;
            bool got = after[size_t(line) * 720 + size_t(x)];
            if (in_x && line >= 14 * 7 && line < 14 * 9) {
                ASSERT_EQ(got, before[size_t(line - 14) * 720 + size_t(x)]) << x << "," << line;
                ++moved;
            } else if (in_x && line >= 14 * 6 && line < 14 * 7) {
                ASSERT_FALSE(got) << "the opened row is blank: " << x << "," << line;
            } else {
                ASSERT_EQ(got, before[size_t(line) * 720 + size_t(x)]) << "untouched: " << x << "," << line;
            }
        }
    // 5 columns of 9 pixels by 2 rows of 14 lines, which proves that the moved area was really
    // compared.
    EXPECT_EQ(moved, 45 * 28);
    EXPECT_EQ(video_cell_get(7, 3).ch, was) << "the cell records moved along";
    EXPECT_EQ(video_cell_get(6, 3).ch, ' ');
}

class ScreenFontFiles : public ScreenFixture {};

TEST_F(ScreenFontFiles, A3584ByteFileIsTakenOnEgaAndRefusedOnCga) {
    FontDir dir;
    std::vector<uint8_t> f3(3584);
    // 7 is odd, so any 256 successive bytes are all different and a copy shifted by less than that
    // fails the memcmp.
    for (size_t i = 0; i < f3.size(); ++i) f3[i] = uint8_t(i * 7 + 1);
    dir.write("EGA3.SFN", f3);
    std::vector<uint8_t> c3(3584, 0x5A);
    dir.write("CGA3.SFN", c3);

    start(ADAPTER_EGA, -1, 1);
    EXPECT_EQ(screen_init(1), 1) << "later calls answer 1";
    // A font without a usable file shares the pointer of font 0, so comparing pointers tells
    // whether the file was taken.
    ASSERT_NE(screen_font_table[3], screen_font0);
    EXPECT_EQ(0, std::memcmp(screen_font_table[3], f3.data(), f3.size()));
    EXPECT_EQ(screen_font_table[1], screen_font0) << "missing font 1 shows with font 0";

    // The adapter and fonts stay fixed after the first init, so each further machine needs a
    // reset; the directory and its files remain.
    reset_all();
    start(ADAPTER_HERCULES, -1, 1);
    ASSERT_NE(screen_font_table[3], screen_font0) << "Hercules uses the EGA fonts";
    EXPECT_EQ(0, std::memcmp(screen_font_table[3], f3.data(), f3.size()));

    reset_all();
    start(ADAPTER_CGA, -1, 1);
    EXPECT_EQ(screen_font_table[3], screen_font0) << "3584 div 256 = 14, not 8";
}

TEST_F(ScreenFontFiles, TheFirstInitChoosesAdapterAndFontsForTheWholeRun) {
    FontDir dir;
    // Different fill bytes in the two files show which adapter's set was loaded.
    dir.write("CGA1.SFN", std::vector<uint8_t>(2048, 0x3C));
    dir.write("EGA1.SFN", std::vector<uint8_t>(3584, 0x66));
    start(ADAPTER_EGA, ADAPTER_TYPE_CGA, 1);   // -AC on an EGA
    EXPECT_EQ(screen_adapter.type, ADAPTER_TYPE_CGA);
    EXPECT_EQ(bios_video_mode(), 0x06);
    EXPECT_EQ(screen_adapter.params.char_height, 8);
    ASSERT_NE(screen_font_table[1], screen_font0);
    const uint8_t* font1 = screen_font_table[1];
    EXPECT_EQ(font1[0], 0x3C) << "the CGA fonts";

    // A later init neither detects again nor reads the font files again.
    dir.write("CGA1.SFN", std::vector<uint8_t>(2048, 0x11));
    // The machine is an EGA, so if the next init detected again, the type would change from CGA.
    settings.adapter_choice = -1;
    EXPECT_EQ(screen_init(0), 1);
    EXPECT_EQ(screen_adapter.type, ADAPTER_TYPE_CGA);
    EXPECT_EQ(bios_video_mode(), 0x03);
    // Both checks are needed: the pointer shows that no new table was made, the byte that the old
    // one was not refilled with 0x11.
    EXPECT_EQ(screen_font_table[1], font1);
    EXPECT_EQ(font1[0], 0x3C);
    EXPECT_EQ(screen_init(1), 1);
    EXPECT_EQ(bios_video_mode(), 0x06);
}

TEST_F(ScreenFontFiles, TheLengthRuleAllowsTrailingBytes) {
    FontDir dir;
    // The length is divided by 256, dropping the remainder, and must give the cell height of 14:
    // 3839 gives 14 and is taken, 3840 gives 15 and 3583 gives 13, both refused.
    std::vector<uint8_t> f(3584 + 255, 0x11), g(3584 + 256, 0x22), h(3583, 0x33);
    dir.write("EGA1.SFN", f);
    dir.write("EGA2.SFN", g);
    dir.write("EGA3.SFN", h);
    start(ADAPTER_EGA, -1, 1);
    EXPECT_NE(screen_font_table[1], screen_font0);
    EXPECT_EQ(screen_font_table[2], screen_font0);
    EXPECT_EQ(screen_font_table[3], screen_font0);
}

TEST_F(ScreenFontFiles, MissingFilesFallBackToTheBuiltInFont) {
    FontDir dir;   // empty
    start(ADAPTER_CGA, -1, 1);
    whole_screen(0x07);
    screen_goto(0, 0);
    // The literal is split because \xFF2A would be read as one hex escape. The code 0xFF, 2
    // selects font 2, which has no file here.
    screen_put_text("\xFF" "2A");
    for (int y = 0; y < 8; ++y) EXPECT_EQ(cga_byte(0, 0, y), builtin_font_8x8['A' * 8 + y]);
    // A blank built-in glyph would match an empty screen, so the comparison above counts only if
    // some bit is set.
    bool any = false;
    for (int y = 0; y < 8; ++y) any |= builtin_font_8x8['A' * 8 + y] != 0;
    EXPECT_TRUE(any) << "the built-in font has glyphs";

    reset_all();
    start(ADAPTER_EGA, -1, 1);
    whole_screen(0x07);
    screen_goto(0, 0);
    screen_put_text("A");
    // 8-line glyphs spread over the 14 lines of an EGA cell
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(video_pixel(x, y), ((builtin_font_8x8['A' * 8 + y * 8 / 14] >> (7 - x)) & 1) ? 7 : 0);
}

TEST_F(ScreenFontFiles, TheBuiltFontFilesComeFromOneFaceWithVariants) {
    auto read = [](const char* name) {
        std::ifstream f(std::string(SKR_DATA_BUILD_DIR) + "/" + name, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    };
    std::vector<uint8_t> cga0 = read("CGA0.SFN"), ega0 = read("EGA0.SFN"), ega1 = read("EGA1.SFN"),
                         ega2 = read("EGA2.SFN"), ega4 = read("EGA4.SFN");
    // A file that cannot be opened reads as an empty vector, so the sizes are asserted before
    // memcmp and `glyph` reach into the data.
    ASSERT_EQ(cga0.size(), 2048u);
    ASSERT_EQ(ega0.size(), 3584u);
    EXPECT_EQ(0, std::memcmp(cga0.data(), builtin_font_8x8, 2048)) << "font 0 is built from the same source";
    auto glyph = [](const std::vector<uint8_t>& f, int c) { return std::vector<uint8_t>(f.begin() + c * 14, f.begin() + c * 14 + 14); };
    EXPECT_NE(glyph(ega1, 'A'), glyph(ega0, 'A')) << "italic";
    EXPECT_NE(glyph(ega2, 'A'), glyph(ega0, 'A')) << "bold";
    EXPECT_NE(glyph(ega4, 'A'), glyph(ega0, 'A')) << "second face";
    EXPECT_EQ(glyph(ega1, 0xCD), glyph(ega0, 0xCD)) << "frames join in every font";
}

TEST_F(ScreenGraphics, AdapterChoiceDetectionAndToggle) {
    // `graphics_mode_after` is the BIOS mode once graphics has been asked for; MDA stays in its
    // text mode, 0x07.
    struct Case { AdapterKind machine; int16_t choice; AdapterType expect; int graphics_mode_after; };
    const Case cases[] = {
        {ADAPTER_VGA, -1, ADAPTER_TYPE_EGA, 0x10},
        {ADAPTER_EGA, -1, ADAPTER_TYPE_EGA, 0x10},
        {ADAPTER_CGA, -1, ADAPTER_TYPE_CGA, 0x06},
        {ADAPTER_MDA, -1, ADAPTER_TYPE_MDA, 0x07},
        {ADAPTER_EGA, ADAPTER_TYPE_MDA, ADAPTER_TYPE_MDA, 0x07},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.machine));
        reset_all();
        start(k.machine, k.choice, 1);
        EXPECT_EQ(screen_adapter.type, k.expect);
        EXPECT_EQ(bios_video_mode(), k.graphics_mode_after);
        EXPECT_EQ(run_state.graphics_mode != 0, k.expect != ADAPTER_TYPE_MDA);
        // From graphics this goes to text; on MDA it must change nothing. The text stride is 80
        // cells of 2 bytes, 160.
        screen_toggle_graphics();
        EXPECT_EQ(run_state.graphics_mode, 0);
        EXPECT_EQ(screen_adapter.row_stride, 160);
        if (k.expect != ADAPTER_TYPE_MDA) {
            screen_toggle_graphics();
            EXPECT_EQ(screen_adapter.row_stride, screen_adapter.params.graphics_stride);
        }
    }
    reset_all();
    // Called directly, detection names a VGA as such, while screen_init in the first case above
    // settles on the EGA type for it.
    EXPECT_EQ(detect_adapter(), ADAPTER_TYPE_EGA);
    pc_set_machine_adapter(ADAPTER_VGA);
    EXPECT_EQ(detect_adapter(), ADAPTER_TYPE_VGA);
    pc_set_machine_adapter(ADAPTER_HERCULES);
    EXPECT_EQ(detect_adapter(), ADAPTER_TYPE_HERCULES);
}
