// The editor's texts in the status bar: the mode field (DOC/JUS/HYP or TEXT,
// OVR, the typing font) and the position note (lines, line, column, font).
#pragma once
#include <cstdint>

struct TextBuffer;

// Builds the 19-character mode field of `t` into out (at least 20 bytes).
void mode_field_build(const TextBuffer* t, char* out);
// Builds the position note of `t` into out (at least 40 bytes).  When the
// cursor stands on a character, `attr_at_cursor` is that character's
// CharAttr (pass -1 when it does not stand on one).  `new_lines` counts
// lines being typed that the text does not hold yet.
void position_note_build(const TextBuffer* t, int attr_at_cursor, char* out, int32_t new_lines = 0);
// Writes the mode field of the text being edited.
void status_line_draw();
// Writes the position note of the text being edited (nothing in a prompt).
void position_note_draw();
