// Terminal output: snapshot differences to escape sequences.
#include "platform/terminal_render.h"

#include <cstdio>
#include <cstring>

#include "platform/cp866.h"

namespace {

// Turns the difference between two screen snapshots into escape sequences. term_render_frame
// either repaints everything or lets scroll_lines shift whole rows in the terminal, then rewrites
// the cells that still differ. Each written cell goes through term_cell_style, which reads its
// bytes by mode and adapter, and term_sgr, which spells the style out when it changes.
// TermRenderer carries the state between calls: `last` must mirror what the terminal shows, so
// scroll_lines edits it in step with the lines it moves. A terminal below 25 rows or 80 columns
// gets the notice instead, and clearing `valid` forces a full repaint.
const uint32_t kCga[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
// CGA order blue/red and cyan/brown are swapped against the ANSI order.
const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void append_num(std::string& out, unsigned v) {
    char buf[12];
    int n = std::snprintf(buf, sizeof buf, "%u", v);
    out.append(buf, size_t(n));
}

// Each parameter starts with a semicolon, so the caller must already have opened the sequence, as
// term_sgr does with its leading 0. In 16-colour mode the upper eight colours use the bright
// bases: colour 12 as background gives 100 + kAnsi[4] = 101.
void append_colour(std::string& out, int colour, bool background, TermColours mode) {
    colour &= 15;
    if (mode == TERM_COLOURS_TRUE) {
        uint32_t rgb = kCga[colour];
        out += background ? ";48;2;" : ";38;2;";
        append_num(out, (rgb >> 16) & 0xFF);
        out += ';';
        append_num(out, (rgb >> 8) & 0xFF);
        out += ';';
        append_num(out, rgb & 0xFF);
        return;
    }
    int base = colour < 8 ? (background ? 40 : 30) : (background ? 100 : 90);
    out += ';';
    append_num(out, unsigned(base + kAnsi[colour & 7]));
}

void append_cup(std::string& out, int row, int col) {
    out += "\x1b[";
    append_num(out, unsigned(row + 1));
    out += ';';
    append_num(out, unsigned(col + 1));
    out += 'H';
}

bool cell_same(const ScreenSnapshot& a, const ScreenSnapshot& b, int r, int c) {
    return a.ch[r][c] == b.ch[r][c] && a.attr[r][c] == b.attr[r][c] &&
           a.font[r][c] == b.font[r][c] && a.flags[r][c] == b.flags[r][c];
}

bool row_same(const ScreenSnapshot& a, int ra, const ScreenSnapshot& b, int rb) {
    return std::memcmp(a.ch[ra], b.ch[rb], 80) == 0 && std::memcmp(a.attr[ra], b.attr[rb], 80) == 0 &&
           std::memcmp(a.font[ra], b.font[rb], 80) == 0 && std::memcmp(a.flags[ra], b.flags[rb], 80) == 0;
}

// A row of the last frame whose content the terminal no longer knows.
void row_forget(ScreenSnapshot& s, int row) {
    // Character 0 with flags 0xFF stands for unknown content: a new cell would need both to
    // compare equal, so the cell loop writes the row again.
    std::memset(s.ch[row], 0, 80);
    std::memset(s.flags[row], 0xFF, 80);
}

// When a block of whole rows moved up or down by one (a window scrolled
// across the full width), the terminal moves its lines too, so that only
// the row that came in is written.  `last` is brought up to date.
void scroll_lines(TermRenderer& r, const ScreenSnapshot& s, std::string& out) {
    for (int d : {1, -1}) {
        int run_start = -1, best_start = -1, best_len = 0;
        for (int row = 0; row < 25; ++row) {
            int src = row + d;
            // A row that also equals its own old content does not count as moved; otherwise a
            // stretch of identical blank rows would look like a scroll.
            bool moved = src >= 0 && src < 25 && row_same(s, row, r.last, src) && !row_same(s, row, r.last, row);
            if (!moved) {
                run_start = -1;
                continue;
            }
            if (run_start < 0) run_start = row;
            if (row - run_start + 1 > best_len) {
                best_len = row - run_start + 1;
                best_start = run_start;
            }
        }
        if (best_len < 3) continue;
        // The terminal lines top..bottom scroll by one inside a scroll region.
        int top = d == 1 ? best_start : best_start - 1;
        // With d = 1 and rows 5 to 7 showing the old rows 6 to 8, the region is 5 to 8 and row 8
        // comes in. With d = -1 and rows 5 to 7 showing the old 4 to 6, it is 4 to 7 and row 4
        // comes in.
        int bottom = d == 1 ? best_start + best_len : best_start + best_len - 1;
        out += "\x1b[0m\x1b[";
        append_num(out, unsigned(top + 1));
        out += ';';
        append_num(out, unsigned(bottom + 1));
        out += 'r';
        if (d == 1) {
            // ESC D scrolls the region when the cursor is on its bottom line, and setting the
            // region has just moved the cursor, so it is placed first.
            append_cup(out, bottom, 0);
            out += "\x1b" "D";
            // Top to bottom, so each row is read before it is overwritten; the downward case runs
            // the other way for the same reason.
            for (int row = top; row < bottom; ++row) {
                std::memcpy(r.last.ch[row], r.last.ch[row + 1], 80);
                std::memcpy(r.last.attr[row], r.last.attr[row + 1], 80);
                std::memcpy(r.last.font[row], r.last.font[row + 1], 80);
                std::memcpy(r.last.flags[row], r.last.flags[row + 1], 80);
            }
            row_forget(r.last, bottom);
        } else {
            append_cup(out, top, 0);
            out += "\x1b" "M";
            for (int row = bottom; row > top; --row) {
                std::memcpy(r.last.ch[row], r.last.ch[row - 1], 80);
                std::memcpy(r.last.attr[row], r.last.attr[row - 1], 80);
                std::memcpy(r.last.font[row], r.last.font[row - 1], 80);
                std::memcpy(r.last.flags[row], r.last.flags[row - 1], 80);
            }
            row_forget(r.last, top);
        }
        // Restoring the full region moves the cursor again, so the cell loop has to start with an
        // unknown position.
        out += "\x1b[r";
        return;
    }
}

bool two_colour(int adapter) { return adapter == ADAPTER_CGA || adapter == ADAPTER_HERCULES; }
bool monochrome(int adapter) { return adapter == ADAPTER_MDA || adapter == ADAPTER_HERCULES; }

}  // namespace

uint32_t term_cga_rgb(int colour) { return kCga[colour & 15]; }
int term_ansi_of_cga(int colour) { return kAnsi[colour & 7]; }

CellStyle term_cell_style(const ScreenSnapshot& s, int row, int col) {
    CellStyle st;
    uint8_t a = s.attr[row][col];
    if (!s.graphics) {
        if (monochrome(s.adapter)) {
            // The monochrome attributes: 0x70 inverse, 0x00 blank, foreground
            // 1 underlined, the intensity bit bright, bit 7 blink.
            int fg = a & 7, bg = (a >> 4) & 7;
            st.blink = a & 0x80;
            // 0x70 is black on light grey, 0x00 and 0x08 are blank, 0x01 is underlined light grey
            // and 0x09 underlined white. A mixed value such as 0x17 falls to the last branch:
            // plain light grey on black.
            if (bg == 7 && fg == 0) { st.fg = 0; st.bg = 7; }
            else if (bg == 0 && fg == 0) { st.fg = 0; st.bg = 0; }
            else { st.fg = (a & 0x08) ? 15 : 7; st.bg = 0; st.underline = fg == 1 && bg == 0; }
            return st;
        }
        st.fg = a & 15;
        st.bg = (a >> 4) & 7;
        st.blink = a & 0x80;
        return st;
    }
    // video_snapshot packs the font number into bits 0-2 and the underline into bit 3, so font 5
    // underlined arrives as 0x0D: italic, faint and underlined.
    uint8_t f = s.font[row][col];
    st.italic = f & 1;
    st.bold = f & 2;
    st.faint = f & 4;
    st.underline = f & 8;
    if (two_colour(s.adapter)) {
        // One foreground colour on black; an inverted cell is black on it.
        bool inv = s.flags[row][col] & CELL_INVERTED;
        st.fg = inv ? 0 : 15;
        st.bg = inv ? 15 : 0;
    } else {
        // The colours the cell shows (an inverted cell's already swapped).
        st.fg = a & 15;
        st.bg = (a >> 4) & 15;
    }
    return st;
}

std::string term_sgr(const CellStyle& st, TermColours colours) {
    // The leading 0 clears whatever was set before, so no codes are needed to switch attributes
    // off. Plain 7 on 0 in 16 colours becomes ESC [ 0 ; 37 ; 40 m.
    std::string out = "\x1b[0";
    if (st.bold) out += ";1";
    if (st.faint) out += ";2";
    if (st.italic) out += ";3";
    if (st.underline) out += ";4";
    if (st.blink) out += ";5";
    append_colour(out, st.fg, false, colours);
    append_colour(out, st.bg, true, colours);
    out += 'm';
    return out;
}

void term_render_invalidate(TermRenderer& r) {
    r.valid = false;
    // Without this a terminal that is still too small after a resize would keep the notice with
    // its old size.
    r.notice_shown = false;
}

// Appends `text` broken at blanks into lines of at most `cols` characters
// (UTF-8; a word longer than a line stands alone on its line).  A 0x1F is
// a blank that does not break ("80 x 25" stays whole).
static void append_wrapped(std::string& out, const std::string& text, int cols) {
    auto width = [](const std::string& w) {
        int n = 0;
        for (unsigned char c : w) n += (c & 0xC0) != 0x80;
        return n;
    };
    int used = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        int w = width(word);
        // The 1 is the blank before the word: with cols 10 and 4 used, a word of 5 fits and one of
        // 6 starts a new line.
        if (used > 0 && used + 1 + w > cols) {
            out += "\r\n";
            used = 0;
        } else if (used > 0) {
            out += ' ';
            ++used;
        }
        for (char& c : word)
            if (c == '\x1f') c = ' ';
        out += word;
        used += w;
        at = end + 1;
    }
    out += "\r\n";
}

void term_render_small_notice(TermRenderer& r, std::string& out) {
    char size[40];
    std::snprintf(size, sizeof size, "%d\x1fx\x1f%d", r.cols, r.rows);
    out += "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
    int cols = r.cols > 0 ? r.cols : 80;
    // The literal is split after \x1f because the digits 25 would otherwise be read as part of the
    // hex escape.
    append_wrapped(out, std::string("SKRIBAN: окно терминала слишком мало, нужно не меньше 80\x1fx\x1f" "25 (сейчас ") + size + ").",
                   cols);
    append_wrapped(out, std::string("SKRIBAN needs a terminal of at least 80\x1fx\x1f" "25 (now ") + size +
                            "). Please enlarge the window.", cols);
    r.notice_shown = true;
    r.cursor_visible = false;
    r.valid = false;
}

void term_render_frame(TermRenderer& r, const ScreenSnapshot& s, std::string& out) {
    if (r.rows < 25 || r.cols < 80) {
        if (!r.notice_shown) term_render_small_notice(r, out);
        // Rings during the notice count as rung, so they do not sound later when the window is
        // large enough.
        r.bells = s.bells;
        return;
    }
    bool full = !r.valid || r.notice_shown || s.graphics != r.last.graphics || s.adapter != r.last.adapter;
    std::string body;
    body.reserve(full ? 24000 : 256);
    if (full) body += "\x1b[0m\x1b[H\x1b[2J";
    else scroll_lines(r, s, body);
    bool pen_known = false;
    CellStyle pen;
    int at_row = -1, at_col = -1;  // where the terminal cursor is, -1 unknown
    bool wrote = false;
    for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 80; ++col) {
            if (!full && cell_same(s, r.last, row, col)) continue;
            // Writing a character advances the cursor, so a run of changed cells needs one
            // positioning, at its start.
            if (row != at_row || col != at_col) append_cup(body, row, col);
            CellStyle st = term_cell_style(s, row, col);
            if (!pen_known || !(st == pen)) {
                body += term_sgr(st, r.colours);
                pen = st;
                pen_known = true;
            }
            body += cp866_to_utf8(s.ch[row][col]);
            wrote = true;
            at_row = row;
            at_col = col + 1;
            if (at_col >= 80) at_row = -1;  // pending wrap: position unknown
        }
    }
    bool visible = s.cursor_row >= 0 && s.cursor_row < 25 && s.cursor_col >= 0 && s.cursor_col < 80;
    bool moved = full || s.cursor_row != r.last.cursor_row || s.cursor_col != r.last.cursor_col;
    // Writing cells displaces the cursor, so it is put back even when the program did not move it.
    if (visible && (wrote || moved)) {
        if (pen_known) body += "\x1b[0m";
        append_cup(body, s.cursor_row, s.cursor_col);
    } else if (pen_known) {
        body += "\x1b[0m";
    }
    if (visible != r.cursor_visible || full) {
        body += visible ? "\x1b[?25h" : "\x1b[?25l";
        r.cursor_visible = visible;
    }
    if (wrote) {
        out += "\x1b[?2026h";
        out += body;
        out += "\x1b[?2026l";
    } else {
        out += body;
    }
    if (s.bells != r.bells) out += '\a';
    r.bells = s.bells;
    r.last = s;
    r.valid = true;
    r.notice_shown = false;
}
