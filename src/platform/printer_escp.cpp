// The stand-in printer's command interpreter.
#include "platform/printer_escp.h"

#include <algorithm>

namespace {

// Turns a printer's byte stream into pages of positioned glyphs, underline rules and dots, and
// hands each finished page to a sink. Bytes enter through write, which lets step take one
// character or command at a time; a command cut off at the end of a write waits in pending_ for
// the next one. The print position x, y, the style and the page under construction are shared by
// all of them. A feed past the page length emits the page, and finish must be called at the end to
// emit the last one. Once the sink refuses a page, failed stays set and later writes do nothing.
const uint8_t ESC = 0x1B;

// Integer division, so a distance that does not divide the unit evenly is rounded down.
int32_t per_inch(int n) { return ESCP_UNITS_PER_INCH / n; }

// Horizontal units of one column of a bit-image density (ESC *), 0 when
// the density is not one of the command set's.
int32_t column_units(int m) {
    // A result of 0 stops the drawing but not the parsing: column_bytes still gives a size for
    // such a density, so escape can skip its data.
    switch (m) {
    case 0: case 32: return per_inch(60);
    case 1: case 2: case 33: return per_inch(120);
    case 3: return per_inch(240);
    case 4: return per_inch(80);
    case 5: return per_inch(72);
    case 6: case 38: return per_inch(90);
    case 7: return per_inch(144);
    case 39: case 71: return per_inch(180);
    case 40: case 72: case 73: return per_inch(360);
    default: return 0;
    }
}

// Bytes per column of a bit-image density by the command set's rule.
int column_bytes(int m) { return m < 32 ? 1 : m < 64 ? 3 : 6; }

// Low byte first: 0x2C 0x01 gives 300.
uint32_t u16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

}  // namespace

EscpPrinter::EscpPrinter(const EscpSetup& setup, EscpPageSink sink) : setup_(setup), sink_(std::move(sink)) {
    // Any pin count but 9 counts as 24, so later code needs to test for 9 alone.
    if (setup_.pins != 9) setup_.pins = 24;
    if (setup_.paper_width < per_inch(1)) setup_.paper_width = per_inch(1);
    if (setup_.paper_height < per_inch(1)) setup_.paper_height = per_inch(1);
    page.width = setup_.paper_width;
    page.height = setup_.paper_height;
    // Comes after the paper size has been corrected, because page length and right margin are
    // taken from it.
    reset();
}

void EscpPrinter::reset() {
    // Draws the open underline while x still holds its end; the lines below overwrite the
    // position. What is already on the page stays, and y does not move.
    underline_end();
    style_ = Style{};
    line_spacing_ = per_inch(6);
    page_length_ = setup_.paper_height;
    left_margin_ = 0;
    right_margin_ = setup_.paper_width;
    x = left_margin_;
}

int32_t EscpPrinter::char_advance(uint8_t c) const {
    int32_t w;
    // Proportional spacing wins over condensed and pitch. Condensed print changes the width at 10
    // and 12 pitch; at 15 pitch the last branch applies and it has no effect.
    if (style_.proportional && setup_.proportional_width) {
        w = setup_.proportional_width(c, glyph_style());
    } else if (style_.proportional) {
        w = per_inch(10);
    } else if (style_.condensed && style_.pitch == 10) {
        w = ESCP_UNITS_PER_INCH * 10 / 171;   // 17.1 characters per inch
    } else if (style_.condensed && style_.pitch == 12) {
        w = per_inch(20);
    } else {
        w = per_inch(style_.pitch);
    }
    // The two double-width settings do not add up: with both on, the character is still twice as
    // wide, not four times.
    if (style_.double_width || style_.double_width_line) w *= 2;
    return w;
}

EscpGlyph EscpPrinter::glyph_style() const {
    EscpGlyph g{};
    g.x = x;
    g.y = y;
    g.face = style_.face;
    g.bold = style_.bold || style_.double_strike;
    g.italic = style_.italic;
    g.proportional = style_.proportional;
    g.draft = style_.draft;
    g.pitch = style_.pitch;
    // Reports condensed just where char_advance narrows the character, so shape and spacing agree.
    g.condensed = style_.condensed && !style_.proportional && style_.pitch != 15;
    g.width_factor = (style_.double_width || style_.double_width_line) ? 2 : 1;
    g.height_factor = style_.double_height ? 2 : 1;
    return g;
}

void EscpPrinter::underline_start() {
    // A negative underline_from_ means no rule is open, since 0 is a valid start at the paper's
    // edge. An open rule keeps its first start, so a run of characters becomes one rule.
    if (style_.underline && underline_from_ < 0) underline_from_ = x;
}

void EscpPrinter::underline_end() {
    // The rule is built from the current x and y, so this has to run before either of them jumps.
    // The style's underline flag is left alone, and the next character opens a new rule.
    int32_t end = std::min(x, setup_.paper_width);
    if (underline_from_ >= 0 && end > underline_from_) page.rules.push_back({underline_from_, end, y});
    underline_from_ = -1;
}

void EscpPrinter::move_to(int32_t new_x, bool underline_gap) {
    // The lower limit is the paper's edge, not the left margin.
    new_x = std::clamp(new_x, int32_t(0), right_margin_);
    // With underline_gap true the skipped space stays without a line. A move to the left also
    // closes the rule, which could not end before its start.
    if (underline_gap || new_x < x) {
        underline_end();
        x = new_x;
        return;
    }
    // Opening the rule before x moves makes the underline cover the space skipped.
    underline_start();
    x = new_x;
}

void EscpPrinter::print_char(uint8_t c) {
    int32_t adv = char_advance(c);
    // The second condition keeps a character wider than the whole line from wrapping: at the left
    // margin it is printed where it stands.
    if (x + adv > right_margin_ && x > left_margin_) {
        carriage_return();
        line_feed(line_spacing_);
    }
    underline_start();
    // A space leaves no glyph, but it still advances and is underlined.
    if (c != ' ') {
        EscpGlyph g = glyph_style();
        g.code = c;
        g.advance = adv;
        page.glyphs.push_back(g);
    }
    x += adv + style_.extra_space;
}

void EscpPrinter::carriage_return() {
    underline_end();
    x = left_margin_;
}

void EscpPrinter::line_feed(int32_t units) {
    underline_end();
    // Double width set for one line ends with any feed, even one of zero or negative length.
    style_.double_width_line = false;
    y += units;
    if (units > 0) moved_ = true;
    // A reverse feed stops at the top of the current page; pages already emitted cannot be
    // reached.
    if (y < 0) y = 0;
    // The distance past the page end carries over: with a page length of 1000, y = 1030 emits a
    // page and leaves y = 30. A long feed can emit several pages. The loop relies on page_length_
    // being positive.
    while (y >= page_length_ && !failed) {
        y -= page_length_;
        if (!emit_page()) return;
    }
}

void EscpPrinter::form_feed() {
    underline_end();
    style_.double_width_line = false;
    // Emits the page even when nothing is on it, so two form feeds in a row give a blank page.
    emit_page();
    y = 0;
    x = left_margin_;
}

bool EscpPrinter::emit_page() {
    underline_end();
    if (failed) return false;
    // Without a sink every page counts as accepted. A refused page is still counted in pages and
    // its contents are dropped.
    bool ok = !sink_ || sink_(page);
    pages++;
    page.glyphs.clear();
    page.rules.clear();
    page.dots.clear();
    moved_ = false;
    if (!ok) failed = true;
    return ok;
}

void EscpPrinter::bit_image(int m, int rows, const uint8_t* data, int32_t columns, int bytes, bool nine_dots) {
    int32_t step = column_units(m);
    if (step == 0) {
        unknown_commands++;
        return;
    }
    // Eight-dot images use every pin of a 9-pin head (1/72 inch apart) and
    // every third pin of a 24-pin head (1/60 inch).
    int32_t row_units = rows == 24 ? per_inch(180) : rows == 48 ? per_inch(360)
                        : setup_.pins == 9 ? per_inch(72) : per_inch(60);
    uint16_t diameter = setup_.pins == 9 ? uint16_t(per_inch(72)) : uint16_t(17);
    int32_t left = x;
    for (int32_t col = 0; col < columns; col++) {
        // Dots are placed by their centres, hence the half step here and the half row below.
        int32_t cx = left + col * step + step / 2;
        if (cx > right_margin_) break;
        const uint8_t* b = data + size_t(col) * size_t(bytes);
        int dots = nine_dots ? 9 : rows;
        for (int r = 0; r < dots; r++) {
            // The highest bit is the top dot. In nine-dot images the ninth dot is the top bit of
            // the second byte, and its other bits are ignored.
            bool on = nine_dots ? (r < 8 ? (b[0] >> (7 - r)) & 1 : (b[1] >> 7) & 1)
                                : (b[r / 8] >> (7 - r % 8)) & 1;
            if (on) page.dots.push_back({cx, y + r * row_units + row_units / 2, diameter});
        }
    }
    // x still holds the image's left edge here, so an open underline ends where the image begins.
    underline_end();
    x = std::min(right_margin_, left + columns * step);
}

// An escape sequence at p (p[0] is ESC); bytes taken, 0 when incomplete.
size_t EscpPrinter::escape(const uint8_t* p, size_t n) {
    // Each length check in this function comes before its command changes anything. After a 0 the
    // same bytes are parsed again from ESC, so an early change would be applied twice.
    if (n < 2) return 0;
    uint8_t c = p[1];
    auto need = [&](size_t k) { return n >= k; };
    const bool lq = setup_.pins == 24 && !style_.draft;
    switch (c) {
    // Without parameters.
    case '@': reset(); return 2;
    case '0': line_spacing_ = per_inch(8); return 2;
    case '1': line_spacing_ = 7 * per_inch(72); return 2;
    case '2': line_spacing_ = per_inch(6); return 2;
    case 'P': style_.pitch = 10; style_.proportional = false; return 2;
    case 'M': style_.pitch = 12; style_.proportional = false; return 2;
    case 'g': style_.pitch = 15; style_.proportional = false; return 2;
    case 'E': style_.bold = true; return 2;
    case 'F': style_.bold = false; return 2;
    case 'G': style_.double_strike = true; return 2;
    case 'H': style_.double_strike = false; return 2;
    case '4': style_.italic = true; return 2;
    case '5': style_.italic = false; return 2;
    case 0x0E: style_.double_width_line = true; return 2;
    case 0x0F: style_.condensed = true; return 2;
    // Accepted without effect, and so not counted as unknown.
    case '6': case '7': case '8': case '9': case '<': case 'O': case 'T': case '#': case '=': case '>':
        return 2;
    // One parameter.
    case '!': case '-': case '3': case 'A': case '+': case 'J': case 'j': case 'W': case 'w': case 'x':
    case 'k': case 'p': case 'N': case 'Q': case 'l': case 'R': case 't': case 'I': case 'm': case 'a':
    case 'U': case 0x19: case 's': case 'S': case 'q': case 'r': case 'i': case ' ': case '/': case '%':
    case 'h': case 'C': {
        if (!need(3)) return 0;
        uint8_t v = p[2];
        // Switches accept the number 1 and the digit '1' as on; any other value is off.
        bool on = v == 1 || v == '1';
        switch (c) {
        case '!':
            // One byte replaces all these styles at once: 9 (1 + 8) gives 12 pitch and bold, and
            // turns the others off.
            style_.pitch = (v & 1) ? 12 : 10;
            style_.proportional = v & 2;
            style_.condensed = v & 4;
            style_.bold = v & 8;
            style_.double_strike = v & 16;
            style_.double_width = v & 32;
            style_.italic = v & 64;
            underline_end();
            style_.underline = v & 128;
            break;
        case '-':
            if (!on) underline_end();
            style_.underline = on;
            break;
        // On a 24-pin head a value of 30 gives 30/180, that is 1/6 inch.
        case '3': line_spacing_ = v * (setup_.pins == 9 ? per_inch(216) : per_inch(180)); break;
        case 'A': line_spacing_ = v * (setup_.pins == 9 ? per_inch(72) : per_inch(60)); break;
        case '+': line_spacing_ = v * per_inch(360); break;
        case 'J': line_feed(v * (setup_.pins == 9 ? per_inch(216) : per_inch(180))); break;
        case 'j': line_feed(-int32_t(v) * (setup_.pins == 9 ? per_inch(216) : per_inch(180))); break;
        case 'W': style_.double_width = on; break;
        case 'w': style_.double_height = on; break;
        case 'x': style_.draft = !on; break;
        case 'k': style_.face = (v == 1 || v == 5 || v == 6 || v == 7 || v == 10) ? ESCP_FACE_SANS : ESCP_FACE_ROMAN;
            break;
        case 'p': style_.proportional = on; break;
        // Margins that leave no room for a character are refused.
        case 'Q': {
            // Columns count from the paper's edge in the current character width: 80 at 10 pitch
            // is 8 inches. A later change of pitch does not move the margin.
            int32_t w = char_advance('0'), at = int32_t(v) * w;
            if (at >= left_margin_ + w && at <= setup_.paper_width) right_margin_ = at;
            if (x > right_margin_) x = right_margin_;
            break;
        }
        case 'l': {
            int32_t w = char_advance('0'), at = int32_t(v) * w;
            if (at + w <= right_margin_) left_margin_ = at;
            if (x < left_margin_) x = left_margin_;
            break;
        }
        case ' ': style_.extra_space = v * (lq ? per_inch(180) : per_inch(120)); break;
        case 'C':
            // A zero announces a length in inches in the next byte. A value outside 1 to 22 leaves
            // the length as it was, but its byte is still taken.
            if (v == 0) {
                if (!need(4)) return 0;
                if (p[3] >= 1 && p[3] <= 22) page_length_ = p[3] * ESCP_UNITS_PER_INCH;
                return 4;
            }
            // (never below a line of 1/6 inch: a page of no height would
            // turn every feed into endless pages)
            page_length_ = std::max(per_inch(6), int32_t(v) * line_spacing_);
            break;
        default: break;   // known and of no effect on the page
        }
        return 3;
    }
    // Two parameters.
    case '$': case '\\': case 'e': case 'f': case 'c': case '?': {
        if (!need(4)) return 0;
        int32_t v = int32_t(u16(p + 2));
        // An absolute position in 1/60 inch from the left margin: 60 is one inch to its right.
        if (c == '$') move_to(left_margin_ + v * per_inch(60), true);
        if (c == '\\') {
            // 0xFFFF becomes -1. Forward moves keep the underline going across the gap, backward
            // ones break it.
            int32_t d = int16_t(uint16_t(v));   // a signed move
            move_to(x + d * (lq ? per_inch(180) : per_inch(120)), d < 0);
        }
        return 4;
    }
    case ':':
        return need(5) ? 5 : 0;
    // NUL-terminated lists (tab stops).
    case 'D': case 'B': case 'b': {
        // At most 32 horizontal or 16 vertical stops before the NUL.
        size_t from = c == 'b' ? 3 : 2, most = c == 'D' ? 32 : 16;
        // The stops are skipped, not stored; tabs use fixed steps of 8 characters. For 'b' the
        // search starts one byte later, after its extra parameter.
        for (size_t i = from; i < n && i <= from + most; i++)
            if (p[i] == 0) return i + 1;
        // Too few bytes to decide, so wait for more. With the full number of stops and no NUL, the
        // list is given up, which keeps the wait bounded.
        if (n <= from + most) return 0;
        unknown_commands++;
        return from + most;
    }
    // Bit images.
    case 'K': case 'L': case 'Y': case 'Z': case '*': case '^': {
        size_t head = c == '*' || c == '^' ? 5 : 4;
        if (!need(head)) return 0;
        int m = c == 'K' ? 0 : c == 'L' ? 1 : c == 'Y' ? 2 : c == 'Z' ? 3 : p[2];
        // The column count is the last two bytes of the head, whichever head length applies.
        int32_t columns = int32_t(u16(p + head - 2));
        bool nine = c == '^';
        int bytes = nine ? 2 : column_bytes(m);
        // The image is drawn once all its data is there: ESC * 33 with 100 columns takes 5 + 100 *
        // 3 = 305 bytes.
        size_t total = head + size_t(columns) * size_t(bytes);
        if (!need(total)) return 0;
        if (nine && m > 1) m = 1;
        bit_image(m, bytes == 1 || nine ? 8 : bytes == 3 ? 24 : 48, p + head, columns, bytes, nine);
        return total;
    }
    // Extended commands: ESC ( letter, a 16-bit length, its data.
    case '(': {
        if (!need(5)) return 0;
        // The length field lets a command that is not handled here be skipped whole, so its data
        // is not printed as text.
        size_t total = 5 + u16(p + 3);
        if (!need(total)) return 0;
        const uint8_t* d = p + 5;
        size_t len = total - 5;
        if (p[2] == '-' && len >= 3) {   // underline
            if (d[2] == 0) underline_end();
            style_.underline = d[2] != 0;
        }
        return total;
    }
    // User-defined characters: ESC & 0 first last, then per character its
    // spacing bytes and columns.
    case '&': {
        if (!need(5)) return 0;
        size_t i = 5;
        // A last code below the first defines no characters, and just the five head bytes are
        // taken.
        int count = p[4] >= p[3] ? p[4] - p[3] + 1 : 0;
        for (int k = 0; k < count; k++) {
            if (setup_.pins == 9) {
                if (!need(i + 12)) return 0;
                i += 12;
            } else {
                if (!need(i + 3)) return 0;
                // The middle one of the three spacing bytes is the number of columns, 3 bytes
                // each: 36 columns take 3 + 108 bytes. The definitions are skipped, not used.
                i += 3 + size_t(p[i + 1]) * 3;
                if (!need(i)) return 0;
            }
        }
        return i;
    }
    default:
        unknown_commands++;
        // The length of an unknown command cannot be known, so any parameters it has are read as
        // ordinary bytes.
        return 2;
    }
}

// Needs at least one byte. A result of 0 comes from escape alone, for an incomplete sequence.
size_t EscpPrinter::step(const uint8_t* p, size_t n) {
    uint8_t c = p[0];
    if (c >= 0x20 && c != 0x7F) {
        print_char(c);
        return 1;
    }
    switch (c) {
    case ESC: return escape(p, n);
    case 0x0D: carriage_return(); return 1;
    // A line feed also returns to the left margin, so text after a bare 0x0A starts a fresh line.
    case 0x0A: case 0x0B: carriage_return(); line_feed(line_spacing_); return 1;
    case 0x0C: form_feed(); return 1;
    case 0x08: move_to(x - char_advance(' '), true); return 1;
    case 0x09: {
        int32_t tab = 8 * char_advance(' ');
        // Moves to the next stop, even from a stop: 10 characters in goes to 16, and 8 goes to 16
        // as well. move_to holds it at the right margin.
        move_to(left_margin_ + ((x - left_margin_) / tab + 1) * tab, true);
        return 1;
    }
    case 0x0E: style_.double_width_line = true; return 1;
    case 0x0F: style_.condensed = true; return 1;
    case 0x12: style_.condensed = false; return 1;
    case 0x14: style_.double_width_line = false; return 1;
    case 0x00: case 0x07: case 0x11: case 0x13: case 0x18: case 0x7F: return 1;
    default:
        unknown_commands++;
        return 1;
    }
}

bool EscpPrinter::write(const uint8_t* bytes, size_t n) {
    if (failed) return false;
    const uint8_t* p = bytes;
    size_t left = n;
    if (!pending_.empty()) {
        pending_.insert(pending_.end(), bytes, bytes + n);
        // p points into pending_ from here on, so the buffer must not change until the loop is
        // done.
        p = pending_.data();
        left = pending_.size();
    }
    size_t done = 0;
    while (done < left && !failed) {
        size_t k = step(p + done, left - done);
        if (k == 0) break;
        done += k;
    }
    if (failed) {
        pending_.clear();
        return false;
    }
    if (pending_.empty()) {
        pending_.assign(p + done, p + left);
    } else {
        // Drops what was carried out and keeps the incomplete tail at the front, where the next
        // write appends to it.
        pending_.erase(pending_.begin(), pending_.begin() + long(done));
    }
    return true;
}

bool EscpPrinter::finish() {
    if (!pending_.empty()) {
        // A command still incomplete at the end counts as one unknown command, however many bytes
        // it holds.
        unknown_commands++;
        pending_.clear();
    }
    underline_end();
    // A job that merely fed paper still gives one blank page, but feeds after an emitted page do
    // not add an empty one.
    if (!failed && (!page.empty() || (moved_ && pages == 0))) emit_page();
    return !failed;
}

std::vector<EscpPage> escp_print(const EscpSetup& setup, const uint8_t* bytes, size_t n, long* unknown) {
    std::vector<EscpPage> pages;
    EscpPrinter printer(setup, [&](const EscpPage& p) {
        // The page must be copied, because the printer clears it as soon as the sink returns.
        pages.push_back(p);
        return true;
    });
    printer.write(bytes, n);
    printer.finish();
    if (unknown) *unknown = printer.unknown_commands;
    return pages;
}
