/*
 * Drives the emulated display adapters through the BIOS-style calls, the I/O ports and the memory
 * window, then checks what landed in text memory, cell records, planes and pixels. The adapter is
 * global state shared by the tests, so the fixture selects VGA around each one, and a test sets
 * its own video mode when it depends on one. Graphics results are read back by plane or by pixel.
 * The last two tests compare different routes to the same memory: paint calls against single port
 * steps, and direct pointers against the read and write calls.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/video.h"

namespace {
struct PlatformVideo : ::testing::Test {
    void SetUp() override { pc_set_machine_adapter(ADAPTER_VGA); }
    void TearDown() override { pc_set_machine_adapter(ADAPTER_VGA); }

    // Row r of the text memory as characters.
    static std::string text_row(int r, int from = 0, int n = 80) {
        // A text row takes 160 bytes: characters lie at even offsets and attributes at the odd
        // ones after them. Row 2, column 10 is therefore at 2 * 160 + 20 = 340, its attribute at
        // 341.
        std::string s;
        const uint8_t* t = video_text_memory();
        for (int c = from; c < from + n; ++c) s += char(t[r * 160 + c * 2]);
        return s;
    }
    static uint8_t text_attr(int r, int c) { return video_text_memory()[r * 160 + c * 2 + 1]; }
    // Gives row r the letter 'A' + r and the attribute r, so after a scroll each row still tells
    // where it came from: 'D' with attribute 3 began as row 3.
    static void fill_rows() {
        uint8_t* t = video_text_memory();
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) {
                t[r * 160 + c * 2] = uint8_t('A' + r);
                t[r * 160 + c * 2 + 1] = uint8_t(r);
            }
    }
    // The graphics controller takes a register number at 0x3CE and its value at 0x3CF, so the
    // index has to go first. The value stays in force until written again, which is why the tests
    // put registers back after use.
    static void ega_set(int index, uint8_t value) {
        port_out(0x3CE, uint8_t(index));
        port_out(0x3CF, value);
    }
    // Sequencer register 2 has one bit per plane; planes whose bit is clear keep their bytes on a
    // write.
    static void map_mask(uint8_t m) {
        port_out(0x3C4, 2);
        port_out(0x3C5, m);
    }
    // Selects the plane through the read map register and reads one byte. The read also reloads
    // the latches of all planes, so a test that depends on latched data must do its own read after
    // the last call of this helper.
    static uint8_t plane(int p, uint32_t off) {
        ega_set(4, uint8_t(p));
        return video_read(0xA000, off);
    }
};
}  // namespace

TEST_F(PlatformVideo, ScrollMovesARectangleAndFillsWithTheAttribute) {
    bios_set_video_mode(0x03);
    fill_rows();
    // Arguments are the line count, then top, left, bottom and right, all inclusive, then the fill
    // attribute. Row 2 receives row 3 ('D'), row 4 receives row 5 ('F'), and row 5 is blanked.
    // Columns 9 and 20 and row 6 lie just outside.
    bios_scroll(1, 2, 10, 5, 19, 0x1E);      // up by one
    EXPECT_EQ(text_row(2, 10, 10), "DDDDDDDDDD");
    EXPECT_EQ(text_row(4, 10, 10), "FFFFFFFFFF");
    EXPECT_EQ(text_row(5, 10, 10), std::string(10, ' '));
    EXPECT_EQ(text_attr(5, 10), 0x1E);
    EXPECT_EQ(text_row(2, 9, 1), "C");        // outside the rectangle nothing moves
    EXPECT_EQ(text_row(2, 20, 1), "C");
    EXPECT_EQ(text_row(6, 10, 1), "G");
    EXPECT_EQ(text_attr(3, 10), 4);           // attributes move with the characters

    fill_rows();
    // A negative count moves down: row 2 shows old row 0 ('A') and row 24 shows old row 22 ('W'),
    // while rows 0 and 1 become blank.
    bios_scroll(-2, 0, 0, 24, 79, 0x07);      // down by two
    EXPECT_EQ(text_row(0), std::string(80, ' '));
    EXPECT_EQ(text_row(1), std::string(80, ' '));
    EXPECT_EQ(text_row(2, 0, 1), "A");
    EXPECT_EQ(text_row(24, 0, 1), "W");

    fill_rows();
    bios_scroll(0, 3, 0, 3, 79, 0x70);        // 0 clears
    EXPECT_EQ(text_row(3), std::string(80, ' '));
    EXPECT_EQ(text_attr(3, 79), 0x70);
    EXPECT_EQ(text_row(4, 0, 1), "E");
    fill_rows();
    // The rectangle has three rows, so a count of 30 leaves nothing to move; the count must not
    // carry the copy past the rectangle.
    bios_scroll(30, 10, 0, 12, 79, 0x07);     // more lines than rows clears too
    EXPECT_EQ(text_row(11), std::string(80, ' '));
    fill_rows();
    bios_scroll(1, 5, 10, 4, 20, 0x07);       // an empty rectangle does nothing
    EXPECT_EQ(text_row(5, 10, 1), "F");
}

// Each cell has a record with font and underline beside its character. bios_scroll has to move
// these along: the record goes from row 10 to row 9, row 10 takes the plain one from row 11, and
// the vacated row 15 gets the fill attribute. The records-only scroll then brings it back down to
// row 10.
TEST_F(PlatformVideo, CellRecordsMoveWithTheScroll) {
    CellRecord c;
    c.ch = 'x';
    c.font = 3;
    c.underline = true;
    video_cell_set(10, 5, c);
    bios_scroll(1, 5, 0, 15, 79, 0x17);
    EXPECT_EQ(video_cell_get(9, 5).font, 3);
    EXPECT_TRUE(video_cell_get(9, 5).underline);
    EXPECT_EQ(video_cell_get(10, 5).font, 0);
    EXPECT_EQ(video_cell_get(15, 5).attr, 0x17);
    video_cells_scroll(-1, 5, 0, 15, 79, 0x07);
    EXPECT_EQ(video_cell_get(10, 5).font, 3);
}

TEST_F(PlatformVideo, ModesClearTheCursorHidesOnRow25AndTheSnapshotReadsTheRightPlace) {
    fill_rows();
    bios_set_video_mode(0x03);
    EXPECT_EQ(text_row(0), std::string(80, ' '));
    EXPECT_EQ(text_attr(0, 0), 0x07);
    bios_set_cursor(4, 7);
    static ScreenSnapshot s;
    video_snapshot(s);
    EXPECT_EQ(s.cursor_row, 4);
    EXPECT_EQ(s.cursor_col, 7);
    EXPECT_FALSE(s.graphics);
    // Rows run from 0 to 24, so row 25 is just below the screen; the snapshot must report that
    // position and not clamp it to a visible row.
    bios_set_cursor(25, 0);
    video_snapshot(s);
    EXPECT_GE(s.cursor_row, 25);

    // Memory and record get different characters for the same cell, so the snapshot shows which of
    // them it took: 'T' from memory in text mode, 'G' from the record in graphics mode.
    video_text_memory()[0] = 'T';
    CellRecord c;
    c.ch = 'G';
    c.attr = 0x1E;
    c.font = 2;
    video_cell_set(0, 0, c);
    video_snapshot(s);
    EXPECT_EQ(s.ch[0][0], 'T');               // text mode: the video memory
    EXPECT_EQ(s.font[0][0], 2);               // the font from the record
    bios_set_video_mode(0x10);
    video_cell_set(0, 0, c);
    video_snapshot(s);
    EXPECT_TRUE(s.graphics);
    EXPECT_EQ(s.ch[0][0], 'G');               // graphics mode: the record
    EXPECT_EQ(s.attr[0][0], 0x1E);
    // Mode 0x10 is the 640 by 350 EGA mode, and the snapshot names that adapter although the
    // fixture chose a VGA machine.
    EXPECT_EQ(s.adapter, ADAPTER_EGA);
    EXPECT_EQ(video_pixel_width(), 640);
    EXPECT_EQ(video_pixel_height(), 350);
}

TEST_F(PlatformVideo, DetectionAnswersAccordingToTheMachine) {
    // The expected answers are those that detection code tells adapters apart by. 0x1A is the
    // function number a VGA BIOS returns to show it knows the call; a BL still at 0x10 means no
    // EGA BIOS; equipment bits 4 and 5 give 0x20 for 80-column colour and 0x30 for monochrome.
    struct Case { AdapterKind machine; int dcc; int bl; int equip_video; bool sync_toggles; int text_mode; } cases[] = {
        {ADAPTER_VGA, 0x1A, 3, 0x00, false, 0x03},
        {ADAPTER_EGA, 0x00, 3, 0x00, false, 0x03},
        {ADAPTER_CGA, 0x00, 0x10, 0x20, false, 0x03},
        {ADAPTER_HERCULES, 0x00, 0x10, 0x30, true, 0x07},
        {ADAPTER_MDA, 0x00, 0x10, 0x30, false, 0x07},
    };
    for (const Case& c : cases) {
        pc_set_machine_adapter(c.machine);
        EXPECT_EQ(bios_display_combination(), c.dcc) << c.machine;
        EXPECT_EQ(int8_t(bios_ega_info_bl()) < 4, c.bl < 4) << c.machine;
        EXPECT_EQ(bios_equipment_list() & 0x30, c.equip_video) << c.machine;
        EXPECT_EQ(bios_video_mode(), c.text_mode) << c.machine;
        // Bit 7 of the status port separates Hercules from MDA, since it toggles on Hercules
        // alone. The loop counts reads that differ from the first sample, not the edges between
        // them, and stops at ten; a steady bit uses up all 32768 reads.
        uint8_t first = port_in(0x3BA) & 0x80;
        int changes = 0;
        for (int i = 0; i < 32768 && changes < 10; ++i)
            if ((port_in(0x3BA) & 0x80) != first) ++changes;
        EXPECT_EQ(changes >= 10, c.sync_toggles) << c.machine;
    }
}

TEST_F(PlatformVideo, EgaWriteModeZeroWithSetResetRotateFunctionAndBitMask) {
    bios_set_video_mode(0x10);
    map_mask(0x0F);
    ega_set(5, 0);                    // write mode 0
    ega_set(1, 0);
    ega_set(8, 0xFF);
    video_write(0xA000, 0, 0xA5);     // plain: every plane gets the byte
    for (int p = 0; p < 4; ++p) EXPECT_EQ(plane(p, 0), 0xA5);

    map_mask(0x05);                   // planes 0 and 2 only
    video_write(0xA000, 1, 0x3C);
    EXPECT_EQ(plane(0, 1), 0x3C);
    EXPECT_EQ(plane(1, 1), 0x00);
    EXPECT_EQ(plane(2, 1), 0x3C);
    map_mask(0x0F);

    // Colour 6 is binary 0110, so planes 1 and 2 fill with ones and planes 0 and 3 with zeros.
    // Register 1 enables this plane by plane and must be cleared afterwards, or the later writes
    // would ignore their data too.
    ega_set(0, 0x06);                 // set/reset colour 6 on every plane
    ega_set(1, 0x0F);
    video_write(0xA000, 2, 0x00);     // the data does not matter
    EXPECT_EQ(plane(0, 2), 0x00);
    EXPECT_EQ(plane(1, 2), 0xFF);
    EXPECT_EQ(plane(2, 2), 0xFF);
    EXPECT_EQ(plane(3, 2), 0x00);
    ega_set(1, 0);

    ega_set(3, 0x01);                 // rotate right by one
    video_write(0xA000, 3, 0x01);
    EXPECT_EQ(plane(0, 3), 0x80);
    ega_set(3, 0);

    // The bit mask keeps the latched pixels: read loads the latches.
    video_read(0xA000, 0);            // latches = 0xA5 on every plane
    // Bits set in the mask come from the written byte, the others from the latches: the high half
    // of 0xA5 and the low half of 0xFF give 0xAF.
    ega_set(8, 0x0F);
    video_write(0xA000, 0, 0xFF);
    EXPECT_EQ(plane(1, 0), 0xAF);
    ega_set(8, 0xFF);

    video_read(0xA000, 0);            // XOR with the latches inverts
    // 0x18 puts function 3, XOR, in bits 3 and 4 and leaves the rotate count at 0. The byte is now
    // 0xAF, and 0xAF XOR 0xFF is 0x50.
    ega_set(3, 0x18);
    video_write(0xA000, 0, 0xFF);
    EXPECT_EQ(plane(3, 0), 0x50);
    ega_set(3, 0);
}

TEST_F(PlatformVideo, EgaWriteModeTwoPaintsAColourThroughTheMask) {
    bios_set_video_mode(0x10);
    map_mask(0x0F);
    ega_set(5, 2);                    // write mode 2
    ega_set(8, 0xF0);                 // the left four pixels
    video_read(0xA000, 80);
    video_write(0xA000, 80, 0x09);    // colour 9 = planes 0 and 3
    ega_set(8, 0x0F);
    // This second read is needed: the latches still hold the byte from before colour 9 was
    // painted, and writing with them would turn the left four pixels back to 0.
    video_read(0xA000, 80);
    video_write(0xA000, 80, 0x02);    // colour 2 on the right four
    ega_set(5, 0);
    ega_set(8, 0xFF);
    EXPECT_EQ(video_pixel(0, 1), 9);
    EXPECT_EQ(video_pixel(3, 1), 9);
    EXPECT_EQ(video_pixel(4, 1), 2);
    EXPECT_EQ(video_pixel(7, 1), 2);
    EXPECT_EQ(video_pixel(8, 1), 0);
    // Write mode 1 copies the latches: a byte moves in all four planes.
    video_read(0xA000, 80);
    ega_set(5, 1);
    video_write(0xA000, 160, 0);
    ega_set(5, 0);
    EXPECT_EQ(video_pixel(0, 2), 9);
    EXPECT_EQ(video_pixel(4, 2), 2);
    // The BIOS scroll moves 14-line rows in all planes.
    bios_scroll(-1, 0, 0, 24, 79, 0x00);
    EXPECT_EQ(video_pixel(0, 15), 9);
    EXPECT_EQ(video_pixel(0, 1), 0);
}

TEST_F(PlatformVideo, CgaAndHerculesFramebuffersInterleave) {
    pc_set_machine_adapter(ADAPTER_CGA);
    bios_set_video_mode(0x06);
    video_write(0xB800, 0x2000 + 80, 0x80);   // odd line 3, leftmost pixel
    EXPECT_EQ(video_pixel(0, 3), 15);
    EXPECT_EQ(video_pixel(0, 2), 0);
    EXPECT_EQ(video_adapter_in_use(), ADAPTER_CGA);

    pc_set_machine_adapter(ADAPTER_HERCULES);
    // The configuration port must permit graphics before the mode port can switch it on.
    port_out(0x3BF, 1);
    port_out(0x3B8, 0x0A);                    // graphics, display on
    EXPECT_EQ(video_pixel_width(), 720);
    static ScreenSnapshot s;
    video_snapshot(s);
    EXPECT_TRUE(s.graphics);
    EXPECT_EQ(s.adapter, ADAPTER_HERCULES);
    // Hercules spreads its lines over four banks of 0x2000 bytes, 90 bytes a line: line y is in
    // bank y % 4 at row y / 4. Bit 0 of byte 1 is pixel 8 + 7 = 15.
    video_write(0xB000, 3 * 0x2000 + 2 * 90 + 1, 0x01);  // line 4*2+3 = 11, x = 15
    EXPECT_EQ(video_pixel(15, 11), 15);
    EXPECT_EQ(video_pixel(14, 11), 0);
    bios_set_video_mode(0x07);                // the BIOS mode set ends graphics
    EXPECT_EQ(video_pixel_width(), 0);
}

// The whole-glyph and whole-box paints against the port-by-port steps they
// stand for, from the same random start: planes, latches, every register and
// the rest of the adapter's memory must come out the same.  The starts cover
// every data-rotate function, map masks, colour compare on and off, the other
// write modes, overlapping and zero strides, and shapes that run off the end
// of the planes or lie outside them.
TEST_F(PlatformVideo, EgaPaintCallsEqualTheirStepsPortByPort) {
    bios_set_video_mode(0x10);
    // The fixed seed repeats the same 600 cases on every run, and the trace names the failing
    // round. Adding or moving a draw changes all cases after it.
    std::mt19937 rng(1986);
    auto begin = std::make_unique<EgaState>(), fast = std::make_unique<EgaState>(),
         slow = std::make_unique<EgaState>();
    // The memory at 0xB0000 is not part of EgaState, so it is saved, restored and compared by hand
    // alongside it. Segments such as 0xAFFF and 0xB800 reach it.
    uint8_t* mono = video_bytes(0xB000, 0, 0x10000);
    ASSERT_NE(mono, nullptr);
    std::vector<uint8_t> mono_begin(0x10000), mono_fast(0x10000);
    auto byte = [&] { return uint8_t(rng()); };

    const uint16_t segments[] = {0xA000, 0xA000, 0xA000, 0xA000, 0xA800, 0xAFFF, 0x9FFF, 0xB800};
    const uint32_t strides[] = {80, 80, 80, 1, 3, 0, 90, 0x8000};
    int fast_shapes = 0;
    for (int round = 0; round < 600; ++round) {
        SCOPED_TRACE(round);
        bool glyph = rng() % 2;
        uint16_t seg = segments[rng() % 8];
        uint32_t stride = strides[rng() % 8];
        int lines = int(rng() % 17), bytes = int(rng() % 24);
        // Two starts in three fall within the first 28000 bytes; the rest lie in the last 1199
        // bytes of the planes or exactly at their end, so that shapes run off.
        uint32_t first = rng() % 3 ? uint32_t(rng() % 28000) : uint32_t(0x10000 - rng() % 1200);
        uint8_t bits[16], fg = uint8_t(rng() % 16), bg = uint8_t(rng() % 16), mask = byte();
        for (auto& b : bits) b = byte();

        // New planes now and then; between, new bytes where the usual shapes paint.
        if (round % 25 == 0) {
            for (auto& plane : begin->planes)
                for (auto& b : plane) b = byte();
            for (auto& b : mono_begin) b = byte();
        } else {
            // 1500 fresh bytes cover the tallest, widest box at the usual strides: at 80 it ends
            // at 15 * 80 + 22 = 1222, at 90 at 1372.
            for (auto& plane : begin->planes)
                for (uint32_t o = first; o < first + 1500 && o < 0x10000; ++o) plane[o] = byte();
        }
        for (auto& l : begin->latch) l = byte();
        for (auto& r : begin->seq) r = byte();
        for (auto& r : begin->gc) r = byte();
        begin->seq_index = uint8_t(rng() % 8);
        begin->gc_index = uint8_t(rng() % 16);
        // Three rounds in four are forced to write mode 2 by replacing the low two bits; the other
        // bits of the register stay random.
        if (rng() % 4) begin->gc[5] = uint8_t((begin->gc[5] & ~3) | 2);   // mostly write mode 2
        if (rng() % 2) begin->seq[2] = 0x0F;
        if ((begin->gc[5] & 3) == 2 && seg == 0xA000 && stride == 80 && first + 80u * 16 + 24 < 0x10000) ++fast_shapes;

        // Both runs must start from the same state, so it is loaded again before the second one,
        // after the first result has been saved.
        video_ega_state_load(*begin);
        std::memcpy(mono, mono_begin.data(), mono_begin.size());
        if (glyph)
            video_ega_paint_glyph(seg, first, stride, lines, bits, fg, bg);
        else
            video_ega_paint_box(seg, first, stride, lines, bytes, mask, fg);
        video_ega_state_save(*fast);
        std::memcpy(mono_fast.data(), mono, mono_fast.size());

        video_ega_state_load(*begin);
        std::memcpy(mono, mono_begin.data(), mono_begin.size());
        // One step is mask, latch read, write. It leaves the controller index at 8 and the last
        // mask in that register, and the paint calls must leave the same; with zero lines nothing
        // may change.
        auto step = [&](uint32_t off, uint8_t m, uint8_t colour) {
            port_out(0x3CE, 8);
            port_out(0x3CF, m);
            (void)video_read(seg, off);
            video_write(seg, off, colour);
        };
        for (int i = 0; i < lines; ++i) {
            uint32_t off = first + uint32_t(i) * stride;
            if (glyph) {
                step(off, bits[i], fg);
                // The second step reads again, so the foreground pixels just written are in the
                // latches and survive the background. For bits 0xC0 the left two pixels get fg,
                // the other six bg.
                step(off, uint8_t(~bits[i]), bg);
            } else {
                for (int k = 0; k < bytes; ++k) step(off + uint32_t(k), mask, fg);
            }
        }
        video_ega_state_save(*slow);

        ASSERT_EQ(0, std::memcmp(fast->planes, slow->planes, sizeof slow->planes))
            << (glyph ? "glyph" : "box") << " seg " << seg << " first " << first << " stride " << stride
            << " lines " << lines << " bytes " << bytes << " mode " << int(begin->gc[5]);
        ASSERT_EQ(0, std::memcmp(fast->latch, slow->latch, sizeof slow->latch)) << "latches";
        ASSERT_EQ(fast->gc_index, slow->gc_index);
        ASSERT_EQ(0, std::memcmp(fast->gc, slow->gc, sizeof slow->gc)) << "graphics controller";
        ASSERT_EQ(fast->seq_index, slow->seq_index);
        ASSERT_EQ(0, std::memcmp(fast->seq, slow->seq, sizeof slow->seq)) << "sequencer";
        ASSERT_TRUE(std::memcmp(mono_fast.data(), mono, mono_fast.size()) == 0) << "the memory at 0xB0000";
    }
    // Guards against a change in the draws that leaves the common case nearly untested. The odds
    // give roughly 60 such shapes in 600 rounds.
    EXPECT_GT(fast_shapes, 30) << "the screen code's shape was tried often enough";
}

TEST_F(PlatformVideo, PlainMemoryIsTheBytesThatReadAndWriteReach) {
    // A range is plain when it is not empty and lies wholly within 0xB0000 to 0xBFFFF, with the
    // address being seg * 16 + off. 0xAFFF:0x10 is exactly 0xB0000 and passes; 0xAFFF:0x0F is one
    // byte lower and fails; two bytes at 0xB000:0xFFFF cross the upper end.
    struct Case { uint16_t seg; uint32_t off, len; bool plain; };
    const Case cases[] = {
        {0xB800, 0, 0x4000, true},  {0xB000, 0, 0x10000, true}, {0xB000, 0xFFFF, 1, true},
        {0xB000, 0xFFFF, 2, false}, {0xB800, 0x8000, 1, false}, {0xA000, 0, 16, false},
        {0xAFFF, 0x10, 4, true},    {0xAFFF, 0x0F, 4, false},   {0xB000, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.seg) + ":" + std::to_string(c.off) + "+" + std::to_string(c.len));
        uint8_t* p = video_bytes(c.seg, c.off, c.len);
        ASSERT_EQ(p != nullptr, c.plain);
        if (!p) continue;
        // Checked in both directions, a write call seen through the pointer and a pointer write
        // seen by the read call, at the first and the last byte of the range.
        video_write(c.seg, c.off, 0x5A);
        EXPECT_EQ(p[0], 0x5A);
        p[c.len - 1] = 0xC3;
        EXPECT_EQ(video_read(c.seg, c.off + c.len - 1), 0xC3);
    }
}
