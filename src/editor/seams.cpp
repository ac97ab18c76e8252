// The editor's calls into parts that are still being built.  Each function
// carries out the real operation once its module is in; until then it does
// nothing and reports that nothing was done.
#include "editor/seams.h"

#include "shell/seams.h"
#include "text/text_store.h"

void seam_block_normalize(TextBuffer* t) { (void)t; }

void seam_block_cut(TextBuffer* t) { (void)t; }

int seam_pocket_paste(TextBuffer* t, int as_lines) {
    (void)t;
    (void)as_lines;
    return 0;
}

void seam_block_map_attr(TextBuffer* t, FontTransform transform, int a) {
    (void)t;
    (void)transform;
    (void)a;
}

int seam_text_find(TextBuffer* t) {
    (void)t;
    return 0;
}

int seam_text_replace_here(TextBuffer* t) {
    (void)t;
    return 0;
}

int seam_search_pattern_set() { return 0; }

void seam_help_view() { shell_help_view(); }

void seam_show_menu_hint() { shell_show_menu_hint(); }
