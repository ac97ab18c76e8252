// The text store: a text is a doubly linked list of stored lines in the
// program's heap plus a cursor, the marked block and the text's paragraph
// and page settings.  Every other module works on texts through these
// operations only; none of them touches the line list directly.
//
// Character types: stored text and LineBuffer characters are `char` arrays
// holding CP866 bytes (`const char*` in the interfaces; compare and classify
// them as unsigned bytes, e.g. (unsigned char)s[i]).  Attributes are
// `CharAttr` (uint8_t).
//
// The stored form of a line: leading spaces are counted in the node's
// `indent`, trailing spaces are dropped; 0xFF starts an escape pair:
// 0xFF '0'..'7' sets the font, 0xFF '_' underline on, 0xFF '.' underline
// off.  The character 0xFF itself is stored as 0xFF, doubled (0xFF 0xFF)
// when the byte after it would make it look like an escape (0xFF, a digit,
// '_' or '.').  Every line starts in font 0 without underline.
#pragma once
#include <cstddef>
#include <cstdint>

// One byte per character: bits 0-2 font (bit 0 italic, bit 1 bold, bit 2 the
// upper group of four fonts), bit 3 underline; bits 4-7 are 0.
using CharAttr = uint8_t;
enum : uint8_t { ATTR_FONT_MASK = 0x07, ATTR_ITALIC = 0x01, ATTR_BOLD = 0x02,
                 ATTR_UPPER_FONTS = 0x04, ATTR_UNDERLINE = 0x08 };

// The escape byte of the stored form.
constexpr unsigned char STORED_ESCAPE = 0xFF;

// A line never holds more than this many characters (the editor keeps to
// it); the visible length of a stored line is checked to be at most 255.
constexpr int LINE_MAX_CHARS = 250;

// One line of a text: one heap block of exactly
// offsetof(LineNode, text) + strlen(text) + 1 bytes.
struct TextHistory;

struct LineNode {
    LineNode* prev;      // previous line, null for the first
    LineNode* next;      // next line, null for the last
    uint8_t indent;      // leading spaces (not stored in text)
    char text[];         // stored form of the rest of the line, NUL-terminated
};

// Header bytes of a node before its text.
constexpr size_t LINE_NODE_HEADER = offsetof(LineNode, text);

// Record tag of a valid text (0 once freed).
constexpr uint8_t TEXT_TAG = 6;

// TextBuffer.flags
enum : uint8_t { TEXT_DOC_MODE = 0x01, TEXT_JUSTIFY = 0x02, TEXT_HYPHENATE = 0x04 };

// One text.  Invariants: cur_line is null exactly when line_no == line_count;
// prev_line is the node before cur_line (the last node past the end, null at
// line 0); line_count is the length of the list; block_offset moves +1/-1
// with every step down/up so that the block's anchor stays on its line.
struct TextBuffer {
    uint8_t tag;               // TEXT_TAG for a valid text
    uint8_t flags;             // TEXT_DOC_MODE | TEXT_JUSTIFY | TEXT_HYPHENATE
    uint8_t page_height;       // page height in intervals
    int16_t print_width_mm;    // 0: margins in symbols, else printing width in mm
    uint8_t block_mode;        // 0 none, 1 whole lines, 2 rectangle
    int16_t column;            // cursor column, counted with the indent
    int16_t row;               // screen row of the current line in its window
    LineNode* prev_line;       // node before the cursor, null at the top
    LineNode* cur_line;        // current node, null past the last line
    int32_t line_no;           // 0-based current line; line_count past the end
    int32_t line_count;        // number of lines
    int32_t block_offset;      // line_no minus the line of the block's anchor
    CharAttr typing_attribute; // attribute of newly typed characters
    uint8_t block_column;      // rectangle: column where the block began
    uint8_t scroll_column;     // first text column shown (horizontal scroll)
    uint8_t left_margin;       // 0-based left edge of paragraphs
    uint8_t right_margin;      // right edge of paragraphs, 5..250
    int8_t first_indent;       // first-line indent relative to left_margin
    uint8_t line_spacing;      // tenths of an interval (15 = 1.5)
    int16_t first_page;        // number of the first page
    TextHistory* history;      // undo history (window texts), null for none
};

// A line spread out for editing: chars is NUL-terminated (no escapes), attrs
// holds the CharAttr of the character at the same index.
struct LineBuffer {
    char chars[256];
    uint8_t attrs[256];
};

// The editor's work line (also scratch for the text-wide operations: the
// edit loop stores its line back before it calls them), the line into which
// a replacement text is decoded, and the buffer line_insert / line_replace
// encode into.
constexpr size_t ENCODE_BUFFER_SIZE = 518;
constexpr int ENCODE_LIMIT = 512;   // encoding stops before passing this many bytes
extern LineBuffer work_line;
extern LineBuffer replace_line;

// ------------------------------------------------------------ texts
void text_init(TextBuffer* t);                 // zero, then the defaults
TextBuffer* text_new(const char* first_line);  // heap record; one line when not null
TextBuffer* text_clone(TextBuffer* t);         // same lines, default settings
void text_clear(TextBuffer* t);                // drop every line, keep settings
void text_free(TextBuffer* t);                 // text_clear, tag 0, free the record

// ------------------------------------------------------------ cursor
bool text_has_line(const TextBuffer* t);        // cur_line is not null
bool text_has_prev(const TextBuffer* t);        // prev_line is not null
int32_t text_line_no(const TextBuffer* t);
int32_t text_line_count(const TextBuffer* t);
int text_next(TextBuffer* t);                  // 1 when moved down
int text_prev(TextBuffer* t);                  // 1 when moved up
int32_t text_move(TextBuffer* t, int32_t n);   // signed lines actually moved
int32_t text_move_top(TextBuffer* t);          // to line 0; returns lines moved (<= 0)
int32_t text_goto(TextBuffer* t, int32_t n);   // towards line n; signed lines moved
// A line to come back to after an operation that changes only that line and
// the lines below it: the node above it (which stays) and its number.
struct TextPlace {
    LineNode* above;   // null for the first line
    int32_t line_no;
};
TextPlace text_place(const TextBuffer* t);
// Back to the line after p.above, numbered p.line_no, without walking the
// lines between (from the first line the walk goes to the top).  Only when
// no line above that place was inserted or removed since.
void text_return(TextBuffer* t, TextPlace p);

// ------------------------------------------------------------ the current line
int line_indent(const TextBuffer* t);                  // 0 without a line
void line_set_indent(TextBuffer* t, int n);            // max(0, n), at most 255
int line_visible_length(const TextBuffer* t);          // without indent; checked <= 255 (TX)
// The stored text without the indent into out (room for ENCODE_BUFFER_SIZE
// bytes: no node holds more than line_encode makes); 0 without a line.
int line_get_stored(const TextBuffer* t, char* out);
int line_get(const TextBuffer* t, char* chars, uint8_t* attrs);  // decoded; 0 without a line

// Stored form of chars/attrs into out (ENCODE_BUFFER_SIZE bytes); returns out.
// The characters after the point where the stored form passes ENCODE_LIMIT
// bytes are left out.
char* line_encode(const char* chars, const uint8_t* attrs, char* out);
// 1 when line_encode keeps every character of chars/attrs but blanks at the
// end; a line that changes attributes at many characters may not fit (for
// commands that must not lose characters, such as joining two lines).
int line_encode_fits(const char* chars, const uint8_t* attrs);
// Stored form into chars/attrs (room for 256 each: a stored form decodes to at
// most 255 characters; longer input is cut there).
void line_decode(const char* stored, char* chars, uint8_t* attrs);

// Insert s (stored form) before the current line; it becomes current.  Its
// indent is base_indent plus the leading spaces of s.  A text longer than
// ENCODE_BUFFER_SIZE - 1 bytes is decoded and encoded again first, as
// line_encode would store its characters (at most 512 bytes and the last
// character's escapes).
void line_insert_stored(TextBuffer* t, int base_indent, const char* s);
// Replace the current line's indent and text (past the end: insert).
void line_replace_stored(TextBuffer* t, int base_indent, const char* s);
// The same for a stored text of `length` bytes (no NUL among them; none
// needed after them), for callers that know the length.
void line_insert_stored_n(TextBuffer* t, int base_indent, const char* s, size_t length);
void line_replace_stored_n(TextBuffer* t, int base_indent, const char* s, size_t length);
// Encode into encode_buffer, then insert / replace.
void line_insert(TextBuffer* t, int base_indent, const char* chars, const uint8_t* attrs);
void line_replace(TextBuffer* t, int base_indent, const char* chars, const uint8_t* attrs);
