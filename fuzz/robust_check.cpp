/*
 * Walks the node list of a TextBuffer through its own pointers, so the cursor of the text under
 * test stays where it was. The consistency check goes from the cursor back to the first line,
 * counts the steps, then goes forward over the whole list and returns the first contradiction as a
 * short message. The content routine flattens the same list into one string that can be compared.
 * The last routines give the process one scratch directory, which is removed at exit.
 */
#include "robust_check.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "text/text_store.h"

// Steps over the stored bytes unit by unit, so the second byte of a pair is not taken for a start.
// The bytes 'a', 0xFF, '1', 'b', 0xFF, 0xFF count 3: the font escape adds nothing and the doubled
// 0xFF is one character.
int robust_stored_length(const char* stored) {
    int n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(stored); *p; ++p) {
        if (*p == STORED_ESCAPE) {
            unsigned char c = p[1];
            if (c == STORED_ESCAPE) { ++p; ++n; continue; }
            if ((c >= '0' && c <= '7') || c == '_' || c == '.') { ++p; continue; }
            // A character CP866 lacks: 0xFF, its slot 1..15, its class byte.
            if (c >= 1 && c <= 15 && p[2]) { p += 2; ++n; continue; }
        }
        ++n;
    }
    return n;
}

std::string robust_text_problem(const TextBuffer* t, int max_chars) {
    if (!t) return "no text";
    if (t->tag != TEXT_TAG) return "tag " + std::to_string(t->tag);
    if (t->line_count < 0) return "line_count " + std::to_string(t->line_count);
    if (t->line_no < 0 || t->line_no > t->line_count)
        return "line_no " + std::to_string(t->line_no) + " of " + std::to_string(t->line_count);
    if ((t->cur_line == nullptr) != (t->line_no == t->line_count))
        return "cur_line null is not line_no == line_count";
    // Back from the cursor to the first line: that many lines lie before it.
    const LineNode* start = t->cur_line ? t->cur_line : t->prev_line;
    if (t->cur_line && t->cur_line->prev != t->prev_line) return "prev_line is not cur_line->prev";
    int32_t before = 0;
    const LineNode* head = start;
    if (t->cur_line) {
        for (const LineNode* n = t->cur_line->prev; n; n = n->prev) {
            if (++before > t->line_count) return "the list loops backwards";
            head = n;
        }
    } else if (t->prev_line) {
        // With the cursor past the end, prev_line itself lies before it, hence the start at 1. In
        // a text of three lines two steps back give 3, which must equal line_no.
        before = 1;
        for (const LineNode* n = t->prev_line->prev; n; n = n->prev) {
            if (++before > t->line_count) return "the list loops backwards";
            head = n;
        }
        if (t->prev_line->next) return "the last line has a successor";
    }
    if (before != t->line_no)
        return "line_no " + std::to_string(t->line_no) + " but " + std::to_string(before) + " lines before the cursor";
    // Forward over the whole list.
    int32_t count = 0;
    const LineNode* last = nullptr;
    for (const LineNode* n = head; n; n = n->next) {
        if (++count > t->line_count) return "more lines than line_count " + std::to_string(t->line_count);
        if (n->next && n->next->prev != n) return "broken back link after line " + std::to_string(count - 1);
        if (n->prev != last) return "broken back link at line " + std::to_string(count - 1);
        // The end is looked for within ENCODE_BUFFER_SIZE bytes first, because
        // robust_stored_length reads on until it meets a NUL.
        size_t bytes = strnlen(n->text, ENCODE_BUFFER_SIZE);
        if (bytes >= ENCODE_BUFFER_SIZE) return "line " + std::to_string(count - 1) + " has no end";
        int len = robust_stored_length(n->text);
        if (n->indent + len > max_chars)
            return "line " + std::to_string(count - 1) + " holds " + std::to_string(n->indent + len) + " characters";
        last = n;
    }
    if (count != t->line_count)
        return "list of " + std::to_string(count) + " lines, line_count " + std::to_string(t->line_count);
    if (!t->cur_line && t->prev_line != last) return "prev_line past the end is not the last line";
    if (t->column < 0 || t->column > LINE_MAX_CHARS) return "column " + std::to_string(t->column);
    if (t->block_mode > 2) return "block_mode " + std::to_string(t->block_mode);
    if (t->block_mode) {
        int32_t anchor = t->line_no - t->block_offset;
        if (anchor < 0 || anchor > t->line_count)
            return "block anchor at line " + std::to_string(anchor) + " of " + std::to_string(t->line_count) +
                   " (mode " + std::to_string(t->block_mode) + ", cursor on line " + std::to_string(t->line_no) + ")";
        if (t->block_column > LINE_MAX_CHARS) return "block_column " + std::to_string(t->block_column);
    }
    if (t->scroll_column > LINE_MAX_CHARS) return "scroll_column " + std::to_string(t->scroll_column);
    return "";
}

std::string robust_text_content(const TextBuffer* t) {
    std::string out;
    if (!t) return out;
    const LineNode* head = t->cur_line ? t->cur_line : t->prev_line;
    // The guard bounds both walks by line_count, so a list that loops still comes to an end.
    int guard = 0;
    while (head && head->prev && ++guard <= t->line_count) head = head->prev;
    char chars[256];
    uint8_t attrs[256];
    guard = 0;
    for (const LineNode* n = head; n && guard++ <= t->line_count; n = n->next) {
        line_decode(n->text, chars, attrs);
        std::string line(n->indent, ' ');
        std::string at(n->indent, '\0');
        for (size_t i = 0; chars[i]; ++i) {
            line += chars[i];
            at += char(attrs[i]);
        }
        // A trailing blank is dropped only when its attribute byte is 0; a blank with another
        // attribute stays, since it may show.
        while (!line.empty() && line.back() == ' ' && at.back() == 0) {
            line.pop_back();
            at.pop_back();
        }
        out += line;
        out += '\1';
        out += at;
        out += '\n';
    }
    return out;
}

namespace {
std::string& scratch_dir() {
    static std::string dir;
    return dir;
}
void scratch_remove() {
    std::error_code ec;
    if (!scratch_dir().empty()) std::filesystem::remove_all(scratch_dir(), ec);
}
}  // namespace

std::string robust_scratch_path(const char* name) {
    std::string& dir = scratch_dir();
    if (dir.empty()) {
        // Saving syncs every file: a memory file system makes that cheap.
        const char* tmp = std::getenv("TMPDIR");
        std::string base = tmp && *tmp ? tmp : access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string templ = base + "/skr-robust-XXXXXX";
        if (!mkdtemp(templ.data())) std::abort();
        dir = templ;
        // Registered after scratch_dir() has built its string, so at exit scratch_remove runs
        // before that string is destroyed.
        std::atexit(scratch_remove);
    }
    return dir + "/" + name;
}
