// Fast paths of the emulated display adapter for the ways the screen code
// paints cells.  Each call leaves the adapter exactly as the byte-by-byte
// sequence it names would: the same bytes in every plane and framebuffer,
// the same latches, the same register values; it only looks at the register
// state once per call instead of once per byte.
#pragma once
#include <cstdint>

#include "platform/pc.h"

// EGA, one paint step at a plane offset `off` with a mask and a colour:
//     port_out(0x3CE, 8); port_out(0x3CF, mask);
//     (void)video_read(segment, off); video_write(segment, off, colour);
// In write mode 2 that paints `colour` into the pixels the mask selects and
// keeps the latched pixels elsewhere (through the data-rotate function).

// A glyph box: for each line i < lines, at off = first + i * stride, the
// step (off, bits[i], fg) and then the step (off, ~bits[i], bg).
void video_ega_paint_glyph(uint16_t segment, uint32_t first, uint32_t stride, int lines, const uint8_t* bits,
                           uint8_t fg, uint8_t bg);
// A run of glyph boxes side by side, line by line: for each k < cells, the
// glyph box at first + k whose line i is bits[i * cells + k].
void video_ega_paint_glyph_run(uint16_t segment, uint32_t first, uint32_t stride, int lines, int cells,
                               const uint8_t* bits, uint8_t fg, uint8_t bg);
// A box of bytes: for each line i < lines, for each k < bytes, the step
// (first + i * stride + k, mask, colour).
void video_ega_paint_box(uint16_t segment, uint32_t first, uint32_t stride, int lines, int bytes, uint8_t mask,
                         uint8_t colour);

// Plain adapter memory: the `length` bytes from segment:offset, which
// video_read and video_write read and store one by one, to be read and
// written in place.  Null when any of them is not plain memory (the EGA
// window, outside the adapter) or length is 0.
uint8_t* video_bytes(uint16_t segment, uint32_t offset, uint32_t length);

// The cell records in place, row by row (25 rows of 80): what
// video_cell_get(row, col) answers is at [row * 80 + col].
const CellRecord* video_cell_rows();

// The EGA's whole state: planes, latches, sequencer and graphics controller
// registers with their index registers.  Saved and put back by tests that
// run one paint two ways from the same start.
struct EgaState {
    uint8_t planes[4][0x10000];
    uint8_t latch[4];
    uint8_t seq_index, seq[8];
    uint8_t gc_index, gc[9];
};
void video_ega_state_save(EgaState& s);
// The latches and registers alone (the planes left out of `s`).
void video_ega_registers_save(EgaState& s);
void video_ega_state_load(const EgaState& s);
