// The pixel window's picture: text cells of each adapter, the cursor, blink,
// the changed rectangle and the aspect-correct scales.
#include <gtest/gtest.h>

#include <vector>

#include "platform/window_render.h"

namespace {

// A font whose every glyph line is `bits`.
std::vector<uint8_t> solid_font(int h, uint8_t bits) { return std::vector<uint8_t>(size_t(256 * h), bits); }

// A screen of 80 by 25 cells, two bytes each, the character and then its attribute: 2000 cells
// make 4000 bytes. It starts as blanks in colour 7 on 0.
struct TextScreen {
    std::vector<uint8_t> cells = std::vector<uint8_t>(4000, 0);
    TextScreen() {
        for (int i = 0; i < 2000; ++i) { cells[i * 2] = ' '; cells[i * 2 + 1] = 0x07; }
    }
    // Row 3, column 4 is cell 244, so its character is byte 488 and its attribute byte 489. The
    // caller keeps r below 25 and c below 80.
    void put(int r, int c, uint8_t ch, uint8_t attr) { cells[(r * 80 + c) * 2] = ch; cells[(r * 80 + c) * 2 + 1] = attr; }
};

// The picture holds one byte per pixel, a colour number, in rows that follow each other without
// padding.
uint8_t at(const WindowPicture& p, int x, int y) { return p.pixels[size_t(y) * size_t(p.width) + size_t(x)]; }

}  // namespace

TEST(WindowRender, TextCellsHaveTheAdaptersGeometry) {
    struct Case { int adapter; int w, h; };
    // With 80 columns and 25 rows, 640 pixels give cells 8 wide and 720 give 9; 200 lines give
    // cells 8 high and 350 give 14.
    const Case cases[] = {{ADAPTER_CGA, 640, 200}, {ADAPTER_EGA, 640, 350}, {ADAPTER_HERCULES, 720, 350},
                          {ADAPTER_MDA, 720, 350}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adapter);
        TextScreen s;
        // The font must have as many lines per glyph as the adapter's cell, so its height is asked
        // for and not fixed.
        std::vector<uint8_t> font = solid_font(window_cell_height(c.adapter), 0x81);
        WindowTextView v;
        // The view is given bare pointers, so the screen and the font have to outlive the drawing.
        v.cells = s.cells.data();
        v.font = font.data();
        v.adapter = c.adapter;
        WindowPicture p;
        window_draw_text(v, p);
        EXPECT_EQ(p.width, c.w);
        EXPECT_EQ(p.height, c.h);
        int cw = window_cell_width(c.adapter);
        // Glyph bits 7 and 0 lit in every cell: columns 0 and 7 of each cell.
        EXPECT_EQ(at(p, cw * 5, 3), 7);
        EXPECT_EQ(at(p, cw * 5 + 7, 3), 7);
        EXPECT_EQ(at(p, cw * 5 + 1, 3), 0);
        if (cw == 9) {
            EXPECT_EQ(at(p, cw * 5 + 8, 3), 0);   // blank ninth column for letters
        }
    }
}

TEST(WindowRender, LineCharactersJoinAcrossTheNinthColumn) {
    TextScreen s;
    s.put(0, 0, 0xC4, 0x07);   // ─
    s.put(0, 1, 'A', 0x07);
    // With each glyph pixel lit, only the ninth column can tell the two characters apart: x 8 in
    // the first cell, x 17 in the second.
    std::vector<uint8_t> font = solid_font(14, 0xFF);
    WindowTextView v;
    v.cells = s.cells.data();
    v.font = font.data();
    v.adapter = ADAPTER_HERCULES;
    WindowPicture p;
    window_draw_text(v, p);
    EXPECT_EQ(at(p, 8, 5), 7);    // ─ repeats its eighth pixel
    EXPECT_EQ(at(p, 17, 5), 0);   // A keeps a blank column
}

TEST(WindowRender, CursorAndBlinkingCharactersFollowTheirPhase) {
    TextScreen s;
    // 0x9E splits into the blink bit 0x80, background 1 and foreground 14.
    s.put(3, 4, 'X', 0x9E);   // blinking yellow on blue
    std::vector<uint8_t> font = solid_font(14, 0xFF);
    WindowTextView v;
    v.cells = s.cells.data();
    v.font = font.data();
    v.adapter = ADAPTER_EGA;
    v.cursor_row = 10;
    v.cursor_col = 20;
    WindowPicture on, off;
    window_draw_text(v, on);
    v.cursor_on = false;
    v.blink_on = false;
    window_draw_text(v, off);
    // The same pixel inside the glyph is colour 14 in the visible phase and falls back to the
    // background, 1, in the hidden one.
    EXPECT_EQ(at(on, 4 * 8 + 2, 3 * 14 + 2), 14);
    EXPECT_EQ(at(off, 4 * 8 + 2, 3 * 14 + 2), 1);
    // The BIOS shape 6-7 is the last two lines of a 14-line cell.
    TextScreen plain;
    // An empty font leaves the cursor as the only thing lit on the plain screen.
    std::vector<uint8_t> blank = solid_font(14, 0);
    v.cells = plain.cells.data();
    v.font = blank.data();
    v.cursor_on = true;
    window_draw_text(v, on);
    EXPECT_EQ(at(on, 20 * 8, 10 * 14 + 11), 0);
    EXPECT_EQ(at(on, 20 * 8, 10 * 14 + 12), 7);
    EXPECT_EQ(at(on, 20 * 8 + 7, 10 * 14 + 13), 7);
    WindowRect r;
    // The older picture still shows the first screen, so here it only matters that a difference is
    // found.
    ASSERT_TRUE(window_changed_rect(off, on, r));
    v.cursor_on = false;
    window_draw_text(v, off);
    ASSERT_TRUE(window_changed_rect(off, on, r));
    EXPECT_EQ(r.x, 160);
    EXPECT_EQ(r.y, 152);
    EXPECT_EQ(r.w, 8);
    EXPECT_EQ(r.h, 2);
    EXPECT_FALSE(window_changed_rect(on, on, r));
}

// The vertical scale is the whole number nearest to a 4:3 shape. For 640x350 at level 2 the width
// is 1280, the ideal height 960, and 960 / 350 = 2.74 gives 3; for 640x200 it is 4.8, which gives
// 5.
TEST(WindowRender, ScalesKeepTheFourToThreeShape) {
    struct Case { int w, h, level, sx, sy; };
    const Case cases[] = {
        {640, 350, 1, 1, 1}, {640, 350, 2, 2, 3}, {640, 350, 3, 3, 4},
        {640, 200, 1, 1, 2}, {640, 200, 2, 2, 5},
        {720, 348, 1, 1, 2}, {720, 348, 2, 2, 3},
    };
    for (const Case& c : cases) {
        int sx, sy;
        window_scale(c.w, c.h, c.level, sx, sy);
        EXPECT_EQ(sx, c.sx) << c.w << "x" << c.h << " level " << c.level;
        EXPECT_EQ(sy, c.sy) << c.w << "x" << c.h << " level " << c.level;
    }
}
