// The editor's calls into parts of the program that are still being built
// (blocks and the Pocket, search and replace, the help viewer, the menu
// hint).  Each is one small function here so that it can be switched to the
// real call in one place.
#pragma once
#include <cstdint>
#include "editor/fonts.h"

struct TextBuffer;

// Cursor to the block's first line (a rectangle: to its left column).
void seam_block_normalize(TextBuffer* t);
// The Pocket is cleared and the marked block moved into it.
void seam_block_cut(TextBuffer* t);
// The Pocket copied into t before its current line, as lines or as a
// rectangle at the cursor column; the pasted part becomes t's block.
// Returns 0 (nothing done) when the Pocket is empty.
int seam_pocket_paste(TextBuffer* t, int as_lines);
// The Pocket holds at least one line.
int seam_pocket_has_lines();
// Every character of the marked block through the transform.
void seam_block_map_attr(TextBuffer* t, FontTransform transform, int a);
// The search pattern from the cursor on; 1 when found (cursor on it).
int seam_text_find(TextBuffer* t);
// Replaces the match at the cursor; 1 when replaced.
int seam_text_replace_here(TextBuffer* t);
// There is a search pattern to look for.
int seam_search_pattern_set();
// The help viewer.
void seam_help_view();
// Every window drawn again (after the help took the whole screen).
void seam_redraw_windows();
// Rows 0 and 1 back to the menu hint and the menu bar.
void seam_show_menu_hint();
