// Removing runs of lines at the cursor.
#include "text/lines_ops.h"

#include "base/errors.h"
#include "text/heap.h"
#include "text/history.h"
#include "text/text_store.h"

// Walks the cursor over the run to find its ends, then unlinks it in one piece. The walk stops at
// either end of the text, so the result may be smaller than asked.
int32_t lines_cut(TextBuffer* text, int32_t n, TextBuffer* dest) {
    check_or_report(dest == nullptr || dest->tag == TEXT_TAG, "TX", 402);
    LineNode* first = nullptr;
    LineNode* last = nullptr;
    int32_t keep = 0;
    int32_t count = 0;
    if (n > 0) {
        if (!text_has_line(text)) return 0;
        first = text->cur_line;
        keep = text->line_no;
        while (count < n && text_has_line(text) && text_next(text)) ++count;
        // The cursor now stands below the run, so the line above it is the last one cut.
        last = text->prev_line;
    } else if (n < 0) {
        last = text->prev_line;
        const int64_t up = -static_cast<int64_t>(n);   // INT32_MIN too
        while (count < up && text_prev(text)) ++count;
        first = text->cur_line;
        keep = text->line_no;
    }
    if (count == 0) return 0;

    // Unlink first..last: the cursor stays between the neighbours.
    LineNode* before = first->prev;
    LineNode* after = last->next;
    text->prev_line = before;
    if (before) before->next = after;
    text->cur_line = after;
    if (after) after->prev = before;

    text->line_count -= count;
    // Walking down raised line_no: from 5 with n = 3 it reached 8 and returns to 5.
    text->line_no = keep;
    // Must precede the relinking below, while first..last still has its own links.
    if (text->history && dest) history_note_moved_out(text, first, count);
    if (dest) {
        // Linked in just above dest's current line, which stays current.
        first->prev = dest->prev_line;
        if (dest->prev_line) dest->prev_line->next = first;
        last->next = dest->cur_line;
        if (dest->cur_line) dest->cur_line->prev = last;
        dest->prev_line = last;
        dest->line_count += count;
        dest->line_no += count;
        if (dest->history) history_note_moved_in(dest, count);
    } else if (!text->history || !history_keep_cut(text, first, last, count)) {
        // last->next still points at a line that stays in the text; without this cut the loop
        // would free the remainder too.
        last->next = nullptr;
        for (LineNode* p = first; p;) {
            LineNode* next = p->next;
            mem_free(p);
            p = next;
        }
    }
    return count;
}
