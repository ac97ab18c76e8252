// The margin settings of a text and their consistency rules.
#include "text/para.h"

#include <algorithm>

#include "base/print_units.h"
#include "text/text_store.h"

void margins_clamp(TextBuffer* t) {
    int rm = std::clamp<int>(t->right_margin, 5, 250);
    t->right_margin = uint8_t(rm);
    if (t->left_margin > rm - 5) t->left_margin = uint8_t(rm - 5);
    if (t->left_margin + t->first_indent > rm - 5) t->first_indent = 0;
    if (t->print_width_mm != 0) {
        // The width in millimetres follows the columns.  A width that already
        // measures that many symbols is kept, and a new one is the smallest
        // that does, so that taking the right margin back from the width
        // (margin_from_print_width) gives the same column again.
        int n = rm - t->left_margin + 1;
        if (mm_to_symbols(t->print_width_mm) != n) {
            int mm = std::max<int>(symbols_to_mm(n), 0);
            while (mm < 32767 && mm_to_symbols(mm) < n && mm_to_symbols(mm + 1) <= n) ++mm;
            t->print_width_mm = int16_t(mm);
        }
    }
}

void margin_from_print_width(TextBuffer* t) {
    if (t->print_width_mm == 0) return;
    int rm = std::min(mm_to_symbols(t->print_width_mm) + t->left_margin - 1, 250);
    t->right_margin = uint8_t(std::max(rm, 0));
}

void margins_from_paragraph(TextBuffer* t) {
    if (line_nonblank(t)) {
        int indent = line_indent(t);
        int rm = indent + line_visible_length(t);
        t->right_margin = uint8_t(std::min(rm, 255));
        int lm = 0;
        if (text_next(t)) {
            lm = line_indent(t);
            text_prev(t);
        }
        t->left_margin = uint8_t(lm);
        t->first_indent = int8_t(std::clamp(indent - lm, -128, 127));
    }
    margins_clamp(t);
}
