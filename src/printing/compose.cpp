// Line composition: decoding, measuring and justifying one line, then the
// driver's passes over it; head moves and paper feed.
#include "printing/compose.h"

#include <cstring>

#include "base/printer_driver.h"
#include "printing/driver_file.h"
#include "printing/print_menu.h"
#include "printing/print_output.h"
#include "printing/printer_fonts.h"
#include "base/print_units.h"
#include "text/text_store.h"

// Turns one stored text line into printer output. compose_and_print fills the static buffers with
// codes, printer fonts and dot widths, and print_passes then runs the driver's passes over those
// same buffers, as text or as graphics. Vertical movement is not sent at once but gathered in
// pending_feed until paper_feed sends it. The buffers and the pass state are shared globals, so
// one line must be finished before the next is begun.
ComposeLine compose_line;

// Records what the printer has already been told. Code that sends a font or underline sequence
// outside text_pass must update it as well, as print_job_start does after the init sequences.
ComposeState compose_state;

namespace {

uint8_t compose_gap[COMPOSE_LINE_SIZE];   // a gap mark of a justified line
char decoded_chars[256];
uint8_t decoded_attrs[256];

// Null for an index outside the table. Indices can come from the font_redirect bytes of a driver
// file, which are not range-checked on loading, so callers have to allow for null.
const PrinterFont* font_at(int index) {
    if (index < 0 || index >= printer_driver.font_count || !printer_driver.fonts) return nullptr;
    return &printer_driver.fonts[index];
}

bool is_resident(int index) {
    const PrinterFont* f = font_at(index);
    return f && !f->file_name;
}

void send_byte(uint8_t b) { print_output(&b, 1); }

// Picks the stroke that has to run on below the line: 179 for 180 or 218, 186 for 185 or 201.
// Characters whose stroke only goes up, such as 192, 193 and 217, give a blank.
uint8_t box_stroke_of(uint8_t c) {
    switch (c) {
    case 179: case 180: case 191: case 194: case 195: case 197: case 218:
        return 179;
    case 185: case 186: case 187: case 201: case 203: case 204: case 206:
        return 186;
    default:
        return ' ';
    }
}

// The printer font that the current font set gives to font number n.
int set_font_index(int n) {
    const PrinterDriver& d = printer_driver;
    if (!d.font_sets || settings.print_font_set < 0 || settings.print_font_set >= d.font_set_count) return 0;
    return d.font_sets[settings.print_font_set].font_of[n & 7];
}

// Adds n dots to the pending feed.  The feed is counted in 16 bits: when a
// long run of empty lines would pass that, what is pending goes out first,
// so that no feed is lost.
void feed_add(int32_t n) {
    if (int32_t(compose_state.pending_feed) + n > 32767) paper_feed();
    compose_state.pending_feed = int16_t(compose_state.pending_feed + n);
}

}  // namespace

void compose_reset() {
    compose_state.printer_font = 0;
    compose_state.space_width = 0;
    compose_state.underline_sent = 0;
    compose_state.pending_feed = 0;
    compose_state.spacing_left = 0;
    compose_state.box_repeat_mode = 0;
    compose_line.length = 0;
}

int compose_and_print(int indent, const char* stored, int justify) {
    const PrinterDriver& d = printer_driver;
    int32_t w = font_default_width(0);
    int32_t left = print_job_state.left_offset + int32_t(indent) * w;
    // Starts from the indent without left_offset, because it is compared with print_width, which
    // leaves that offset out too.
    int32_t line_width = int32_t(indent) * w;

    line_decode(stored, decoded_chars, decoded_attrs);
    int n = int(std::strlen(decoded_chars));
    if (n > 255) n = 255;
    for (int i = 0; i < n; i++) {
        compose_line.chars[i] = uint8_t(decoded_chars[i]);
        compose_line.underline[i] = (decoded_attrs[i] & ATTR_UNDERLINE) ? 1 : 0;
        compose_line.font[i] = decoded_attrs[i] & ATTR_FONT_MASK;   // a font number for now
        compose_gap[i] = 0;
    }

    // Sent with the first line really composed, not at the page break: print_line returns before
    // this point while a page is being skipped, so a skipped page gets no page_start.
    if (print_state.page_start_pending) {
        sequence_send(d.page_start, 0);
        print_state.page_start_pending = 0;
    }

    // Gap widths are counted in dots, which blanks alone cannot match, so a driver without
    // horizontal_move prints the line unjustified.
    if (justify && d.horizontal_move) {
        // Every run of blanks becomes one gap mark.
        int k = 0;
        // Compacts in place; k never passes i, so no entry is overwritten before it is read. "ab
        // c d" shrinks from 7 entries to 6, with gap marks at 2 and 4.
        for (int i = 0; i < n; i++) {
            if (compose_line.chars[i] == ' ' && k > 0 && compose_gap[k - 1]) continue;
            compose_line.chars[k] = compose_line.chars[i];
            compose_line.underline[k] = compose_line.underline[i];
            compose_line.font[k] = compose_line.font[i];
            compose_gap[k] = compose_line.chars[i] == ' ';
            k++;
        }
        n = k;
    }
    compose_line.length = int16_t(n);

    int gaps = 0, boxes = 0;
    for (int i = 0; i < n; i++) {
        if (compose_gap[i]) {
            gaps++;
            compose_line.font[i] = uint8_t(set_font_index(compose_line.font[i]));
            // Width 0 keeps the gaps out of line_width, so that all the room not taken by text is
            // shared out below.
            compose_line.width[i] = 0;
            compose_line.stroke[i] = ' ';
            continue;
        }
        int fi = set_font_index(compose_line.font[i]);
        const PrinterFont* f = font_at(fi);
        uint8_t c = compose_line.chars[i];
        uint8_t stroke = box_stroke_of(c);
        if (stroke != ' ') boxes++;
        if (f && f->font_redirect && f->code_redirect) {
            // The stroke is translated while f is still the font before redirection; once f is
            // replaced, first_code and the table belong to another font. With first_code 32, code
            // 179 is looked up at entry 147.
            int ks = int(stroke) - f->first_code;
            if (stroke != ' ' && ks >= 0 && ks < f->redirect_length) stroke = f->code_redirect[ks];
            int k = int(c) - f->first_code;
            if (k >= 0 && k < f->redirect_length) {
                c = f->code_redirect[k];
                fi = f->font_redirect[k];
                f = font_at(fi);
            }
        }
        int width = 0;
        if (f) {
            if (f->width_table)
                width = (c >= f->first_code && c <= f->last_code) ? f->width_table[c - f->first_code] : 0;
            else
                width = f->default_width;
        }
        // A character without a width, or whose font index is out of range, becomes a blank. If it
        // were printed, the head would move by dots that the composed positions do not count.
        if (width == 0) c = ' ';
        compose_line.chars[i] = c;
        compose_line.font[i] = uint8_t(fi);
        compose_line.width[i] = int16_t(width);
        compose_line.stroke[i] = stroke;
        line_width += width;
    }

    if (gaps) {
        int32_t spare = print_job_state.print_width - line_width;
        // With 50 dots to spare and 4 gaps, per_gap is 12 and rest is 2, giving widths 13, 13, 12
        // and 12. A line already too wide gets gaps of 0.
        int32_t per_gap = spare / gaps;
        if (per_gap < 0) per_gap = 0;
        int32_t rest = spare - gaps * per_gap;
        if (rest < 0) rest = 0;
        for (int i = 0; i < n; i++) {
            if (!compose_gap[i]) continue;
            compose_line.chars[i] = ' ';
            compose_line.width[i] = int16_t(per_gap + (rest > 0 ? 1 : 0));
            if (rest > 0) rest--;
            compose_gap[i] = 0;
        }
    }

    compose_state.spacing_left = int16_t(print_job_state.line_spacing);
    if (!print_passes(left)) return 0;

    // Fills the space between lines so that vertical rules join up. With a spacing of 24 dots and
    // passes advancing 8 in all, 16 are left and the strokes are printed twice more, at the widths
    // of the characters they replace.
    if (compose_state.box_repeat_mode && boxes > 0 && compose_state.spacing_left != 0) {
        for (int i = 0; i < n; i++) compose_line.chars[i] = compose_line.stroke[i];
        while (compose_state.spacing_left > 0) {
            int16_t before = compose_state.spacing_left;
            if (!print_passes(left)) return 0;
            // Passes that advance nothing would keep this loop running for ever.
            if (compose_state.spacing_left == before) break;
        }
    }
    // Whatever spacing is left (also after the repeated strokes) goes into
    // the pending feed, so that the line advances the paper by exactly its
    // line spacing.
    feed_add(compose_state.spacing_left);
    compose_state.spacing_left = 0;
    return 1;
}

int print_passes(int32_t left) {
    const PrinterDriver& d = printer_driver;
    for (int i = 0; i < d.pass_count; i++) {
        const PassRecord& p = d.passes[i];
        if (settings.print_quality >= p.min_quality) {
            if (p.bitmap == 0) {
                text_pass(left);
            } else {
                // Below merge_below the pass carries a second bitmap along with its own; otherwise
                // the second is 0.
                int second = settings.print_quality < p.merge_below ? p.merge_bitmap : 0;
                if (!graphics_pass(i + 1, left, p.bitmap, second)) return 0;
            }
        }
        // The advance counts even when the quality setting skipped the pass. It may overshoot: 20
        // dots and three passes of 8 leave -4, which compose_and_print then takes back off the
        // pending feed.
        if (compose_state.spacing_left >= 1) {
            feed_add(p.advance);
            compose_state.spacing_left = int16_t(compose_state.spacing_left - p.advance);
        }
    }
    return 1;
}

void text_pass(int32_t left) {
    const PrinterDriver& d = printer_driver;
    bool any = false;
    for (int i = 0; i < compose_line.length && !any; i++)
        any = compose_line.chars[i] != ' ' && is_resident(compose_line.font[i]);
    // Returning before paper_feed leaves the feed pending, so a run of empty lines adds up to one
    // longer movement.
    if (!any) return;
    paper_feed();
    // Holds the dots passed over but not yet sent. They must go out before a character or a switch
    // of underline or font, or that would take effect too far left.
    int32_t m = left;
    for (int i = 0; i < compose_line.length; i++) {
        int16_t ul = compose_line.underline[i];
        if (ul != compose_state.underline_sent) {
            head_move(m);
            m = 0;
            sequence_send(compose_state.underline_sent ? d.underline_off : d.underline_on, 0);
            compose_state.underline_sent = ul;
        }
        int fi = compose_line.font[i];
        // is_resident also guarantees that font_at is not null for the new font below. The held
        // move goes out first because its blanks are measured by the old font's space_width.
        if (fi != compose_state.printer_font && is_resident(fi)) {
            head_move(m);
            m = 0;
            if (const PrinterFont* old = font_at(compose_state.printer_font)) sequence_send(old->deselect, 0);
            compose_state.printer_font = int16_t(fi);
            const PrinterFont* f = font_at(fi);
            if (f->download_file) print_file_send(f->download_file);
            sequence_send(f->select, 0);
            compose_state.space_width = f->space_width;
        }
        if (compose_line.chars[i] != ' ' && is_resident(fi)) {
            head_move(m);
            send_byte(compose_line.chars[i]);
            // The printer moves on by itself after a character, so counting starts again from
            // zero.
            m = 0;
        } else {
            m += compose_line.width[i];
        }
    }
    // Switched off at the end of the line, so that the blanks leading into the next line are not
    // underlined.
    if (compose_state.underline_sent) {
        sequence_send(d.underline_off, 0);
        compose_state.underline_sent = 0;
    }
}

// Whole blanks first, then the remainder by horizontal_move. With a space of 12 dots, 100 dots
// make 8 blanks and 4 dots over; at 240 dpi and 120 units per inch that is 2 units. Fractions of a
// unit are dropped.
void head_move(int32_t dots) {
    const PrinterDriver& d = printer_driver;
    int32_t s = compose_state.space_width;
    while (s > 0 && dots >= s) {
        send_byte(' ');
        dots -= s;
    }
    if (dots > 0 && d.horizontal_move && d.move_max && d.horizontal_dpi) {
        int32_t u = int32_t(int64_t(dots) * d.move_units_per_inch / d.horizontal_dpi);
        while (u > 0) {
            int32_t step = u < d.move_max ? u : d.move_max;
            sequence_send(d.horizontal_move, step);
            u -= step;
        }
    }
}

void paper_feed() {
    const PrinterDriver& d = printer_driver;
    // With nothing to feed, a carriage return brings the head back so that the next pass prints
    // over the same line.
    if (compose_state.pending_feed <= 0) {
        compose_state.pending_feed = 0;
        send_byte(0x0D);
        return;
    }
    while (compose_state.pending_feed > 0) {
        int16_t step = compose_state.pending_feed;
        // A limit of 0 means no limit. With a limit of 216, a feed of 500 goes out as 216, 216 and
        // 68.
        if (d.vertical_move_max > 0 && step > d.vertical_move_max) step = int16_t(d.vertical_move_max);
        sequence_send(d.vertical_move, step);
        compose_state.pending_feed = int16_t(compose_state.pending_feed - step);
    }
    compose_state.pending_feed = 0;
}
