// The marked block of a text and the Pocket.  A block is a run of whole
// lines (block_mode 1) or a rectangle (block_mode 2) between the anchor line,
// where marking began, and the cursor line; a rectangle also spans the
// columns from `column` to `block_column`.  The Pocket is the clipboard text
// that cut blocks go into and that pastes come from.
#pragma once
#include <cstdint>

struct TextBuffer;

// The clipboard: lives for the whole run, tag 6, all flags clear.
extern TextBuffer pocket;

// Cursor to the block's first line, block_offset = -(lines - 1); for a
// rectangle `column` becomes its left and `block_column` its right edge.
void block_normalize(TextBuffer* t);
// The largest indent + visible length over the block's lines; the cursor
// comes back where it was.
int block_width(TextBuffer* t);
// Moves (move != 0) or copies the marked block of src into dest, as lines
// (as_lines != 0) or as a rectangle.  Afterwards src has no block.
void block_to_pocket(TextBuffer* src, TextBuffer* dest, int move, int as_lines);

// The attribute transforms of block_map_attr: (attribute, a, b) -> attribute.
using AttrTransform = uint8_t (*)(uint8_t attr, int a, int b);
uint8_t attr_set_font(uint8_t attr, int font, int b);       // the font itself, underline off
uint8_t attr_toggle_underline(uint8_t attr, int a, int b);  // bit 3 inverted
uint8_t attr_toggle_italic(uint8_t attr, int a, int b);     // bit 0 inverted
uint8_t attr_toggle_bold(uint8_t attr, int a, int b);       // bit 1 inverted
// Every character inside the block through transform(attr, a, b); the block
// stays marked and the cursor goes to its first line.
void block_map_attr(TextBuffer* t, AttrTransform transform, int a, int b);

// The editor's uses, each a whole command on the text being edited:
// cut the marked block into the cleared Pocket;
void pocket_cut(TextBuffer* t);
// paste the Pocket as lines or as a rectangle at the cursor (0 when the
// Pocket is empty; the pasted part becomes the text's block).
int pocket_paste(TextBuffer* t, int as_lines);
