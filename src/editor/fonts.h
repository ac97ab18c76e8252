// Font and attribute commands: the attribute of newly typed characters or of
// every character of the marked block, and re-coding a line between the two
// national code tables.
#pragma once
#include <cstdint>

struct TextBuffer;

// The attribute changes of the font commands.
enum FontTransform : uint8_t {
    FONT_SET = 0,          // font a, underline off (the whole byte replaced)
    FONT_UNDERLINE = 1,    // bit 3 inverted
    FONT_ITALIC = 2,       // bit 0 inverted: font + 1 when even, - 1 when odd
    FONT_BOLD = 3,         // bit 1 inverted
};
uint8_t font_transform_apply(FontTransform transform, uint8_t attr, int a);
// The typing font moved to the other group of four (CTRL-F9), underline kept.
uint8_t attr_alternative_group(uint8_t attr);

// The two re-coding tables, indexed by byte - 0x80.
extern const uint8_t recode_to_alt[128];    // the other national code -> CP866
extern const uint8_t recode_to_euro[128];   // CP866 -> the other national code

// Applies the transform to the marked block of the text being edited, or,
// without a block, to its typing attribute.
void font_command(FontTransform transform, int a, int b);
// Re-codes the current line of `text`: every byte of its stored form from
// 0x80 up, except the 0xFF escapes and what follows them, through `table`.
void recode_block_chars(TextBuffer* text, const uint8_t* table);

// The key commands (called from the edit loop).
void font_key_alt_f1();
void font_key_ctrl_f9();
void font_key_alt_f10();
