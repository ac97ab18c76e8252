// Graphics printer fonts, the raster buffer of a graphics pass, and sending
// files and pictures to the printer.
#include "printing/printer_fonts.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/binary_file.h"
#include "keyboard/keyboard.h"
#include "platform/cp866.h"
#include "platform/pc.h"
#include "printing/compose.h"
#include "base/printer_driver.h"
#include "printing/driver_file.h"
#include "printing/print_output.h"
#include "base/data_files.h"
#include "text/heap.h"

// Turns a composed line into printer graphics, one pass at a time, and sends files and pictures
// through the same print_output. graphics_pass walks compose_line and appends dot columns to
// raster_state, blank ones through raster_blank and drawn ones through raster_char, which loads a
// font the first time it is needed. Both flush the buffer when the next columns do not fit, and
// graphics_pass flushes what remains, so raster_state is empty between passes.
RasterState raster_state;

namespace {

int32_t underline_offset = 0;   // from the end of the column just written
uint8_t underline_mask = 0;


int32_t char_count(const PrinterFont* f) { return int32_t(f->last_code) - int32_t(f->first_code) + 1; }

// Bytes of one bitmap of font f.
int32_t bitmap_size(const PrinterFont* f) {
    const PrinterDriver& d = printer_driver;
    // Codes 32 to 255 are 224 characters; at 24 columns of 3 bytes each that makes 16128 bytes.
    return char_count(f) * d.graphics_columns * d.column_bytes;
}

uint8_t** bitmap_table(const PrinterFont* f) { return (uint8_t**)f->bitmaps; }

void or_underline() {
    if (!underline_mask) return;
    // fill already stands after the column, so the offset is negative and counts back into it. The
    // test below keeps the write inside the filled part.
    int32_t at = raster_state.fill + underline_offset;
    if (at >= 0 && at < raster_state.fill) raster_state.buffer[at] |= underline_mask;
}

void send_text(const char* s) { print_output((const uint8_t*)s, long(std::strlen(s))); }

}  // namespace

int font_load(PrinterFont* f) {
    // A font without a file or one already loaded counts as success, so raster_char can call this
    // for every character.
    if (!f->file_name || f->bitmaps) return 1;
    const PrinterDriver& d = printer_driver;
    print_notice(0, CP866("Загружается шрифт %s из файла %s"), "Loading font %s from file %s", f->name,
                 f->file_name);
    int h = open_data_file(f->file_name, DOS_READ);
    if (h < 0) {
        print_notice(1, CP866("Нет шрифтового файла %s"), "Cannot find font file %s", f->file_name);
        return 0;
    }
    uint8_t hd[14] = {};
    long got = dos_read(h, hd, sizeof hd);
    int magic = le16_at(hd), ncols = le16_at(hd + 2), nrows = le16_at(hd + 4), nr = le16_at(hd + 6),
        first = le16_at(hd + 8);
    // Offsets into the bitmaps are computed from the driver's and the font's numbers, not from the
    // file, so the file must agree with them exactly.
    if (got != 14 || magic != PRINTER_FONT_MAGIC || ncols != d.graphics_columns || nrows != d.graphics_rows ||
        nr != char_count(f) || first != f->first_code) {
        dos_close(h);
        print_notice(1, CP866("Неправильная структура шрифтового файла %s"), "Bad font file %s", f->file_name);
        char line[200];
        std::snprintf(line, sizeof line, "2101=%d ncols(%d)=%d nrows(%d)=%d first(%d)=%d nrChar(%d)=%d\n", magic,
                      d.graphics_columns, ncols, d.graphics_rows, nrows, f->first_code, first, char_count(f), nr);
        dos_console_write(line);
        get_key();
        return 0;
    }
    dos_seek(h, nr, 1);
    bool failed = false;
    uint8_t** table = (uint8_t**)mem_alloc_raw(uint32_t(d.bitmap_count ? d.bitmap_count : 1) * sizeof(uint8_t*));
    if (!table) {
        failed = true;
    } else {
        // font_unload walks the whole table after a failure, so entries not reached yet must be
        // null.
        for (int i = 0; i < d.bitmap_count; i++) table[i] = nullptr;
        f->bitmaps = table;
        int32_t size = bitmap_size(f);
        for (int i = 0; i < d.bitmap_count; i++) {
            uint8_t* b = size > 0 ? (uint8_t*)mem_alloc_raw(uint32_t(size)) : nullptr;
            if (!b) {
                failed = true;
                break;
            }
            table[i] = b;
            // A short file leaves the rest of the bitmap empty.
            long n = dos_read(h, b, size);
            if (n < 0) n = 0;
            if (n < size) std::memset(b + n, 0, size_t(size - n));
        }
    }
    dos_close(h);
    if (failed) {
        font_unload(f);
        print_notice(1, CP866("Нет памяти для шрифта %s"), "No memory for font %s", f->name);
        return 0;
    }
    return 1;
}

void font_unload(PrinterFont* f) {
    uint8_t** table = bitmap_table(f);
    if (!table) return;
    // The count must be the one font_load used, so the fonts have to be unloaded before another
    // driver takes its place.
    for (int i = 0; i < printer_driver.bitmap_count; i++) mem_free(table[i]);
    mem_free(table);
    f->bitmaps = nullptr;
}

int graphics_pass(int pass, int32_t left, int bitmap, int second_bitmap) {
    const PrinterDriver& d = printer_driver;
    auto graphics_font = [&](int i) {
        int fi = compose_line.font[i];
        return fi < d.font_count && d.fonts[fi].file_name != nullptr;
    };
    bool any = false;
    // Spaces do not count as graphics, so a line of only spaces or characters of fonts without a
    // file sends nothing.
    for (int i = 0; i < compose_line.length && !any; i++) any = compose_line.chars[i] != ' ' && graphics_font(i);
    if (!any) return 1;
    paper_feed();
    underline_offset = 0;
    underline_mask = 0;
    raster_blank(left);
    int c = d.column_bytes;
    for (int i = 0; i < compose_line.length; i++) {
        if (compose_line.underline[i] && pass == d.underline_pass && d.underline_row > 0) {
            // Rows count from 1, starting at the top bit of the first byte. Row 23 with 3-byte
            // columns gives r 22, offset -1 (the last byte) and mask 0x02.
            int r = d.underline_row - 1;
            underline_offset = r / 8 - c;
            underline_mask = uint8_t(0x80 >> (r % 8));
        } else {
            underline_offset = 0;
            underline_mask = 0;
        }
        // Characters of other fonts still take up their width as blank columns, which keeps the
        // graphics characters after them in place.
        if (compose_line.chars[i] == ' ' || !graphics_font(i)) {
            raster_blank(compose_line.width[i]);
        } else if (!raster_char(i, bitmap, second_bitmap)) {
            // Columns not yet sent are thrown away, or they would come out at the start of the
            // next pass.
            raster_state.fill = 0;
            underline_mask = 0;
            return 0;
        }
    }
    underline_mask = 0;
    raster_flush();
    return 1;
}

void raster_blank(int32_t columns) {
    int c = printer_driver.column_bytes;
    if (c <= 0) return;
    for (int32_t k = 0; k < columns; k++) {
        if (raster_state.fill > RASTER_SIZE - c) raster_flush();
        std::memset(raster_state.buffer + raster_state.fill, 0, size_t(c));
        raster_state.fill += c;
        or_underline();
    }
}

int raster_char(int position, int bitmap, int second_bitmap) {
    const PrinterDriver& d = printer_driver;
    PrinterFont* f = &d.fonts[compose_line.font[position]];
    int32_t k = int32_t(compose_line.chars[position]) - f->first_code;
    if (!font_load(f)) return 0;
    int c = d.column_bytes;
    if (c <= 0) return 1;
    int32_t width = compose_line.width[position];
    // Flushing early keeps a character in one buffer load when it fits; a wider one is split in
    // the loop.
    if (raster_state.fill + width * c > RASTER_SIZE) raster_flush();
    uint8_t** table = bitmap_table(f);
    int32_t size = bitmap_size(f);
    const uint8_t* src = (bitmap >= 1 && bitmap <= d.bitmap_count) ? table[bitmap - 1] : nullptr;
    // Without a second bitmap the first is merged with itself, which changes nothing. Bitmap
    // numbers count from 1, and one out of range adds no dots.
    int merge = second_bitmap ? second_bitmap : bitmap;
    const uint8_t* msrc = (merge >= 1 && merge <= d.bitmap_count) ? table[merge - 1] : nullptr;
    int32_t at = k * d.graphics_columns * c;
    for (int32_t col = 0; col < width; col++) {
        if (raster_state.fill + c > RASTER_SIZE) raster_flush();   // wider than the whole buffer
        for (int b = 0; b < c; b++, at++) {
            // Outside the character's bitmap (a bad code or a wide column) is empty.
            uint8_t v = 0;
            if (at >= 0 && at < size) v = uint8_t((src ? src[at] : 0) | (msrc ? msrc[at] : 0));
            raster_state.buffer[raster_state.fill++] = v;
        }
        or_underline();
    }
    return 1;
}

void raster_flush() {
    const PrinterDriver& d = printer_driver;
    int32_t from = 0;
    // An empty buffer sends nothing. With a limit of 480, 1000 bytes go out as 480, 480 and 40,
    // each with its own prefix and suffix.
    while (raster_state.fill > 0) {
        // A driver without a block size sends the buffer as one block.
        int32_t n = d.graphics_block_max && raster_state.fill > d.graphics_block_max ? d.graphics_block_max : raster_state.fill;
        sequence_send(d.graphics_prefix, n);
        print_output(raster_state.buffer + from, n);
        sequence_send(d.graphics_suffix, 0);
        from += n;
        raster_state.fill -= n;
    }
    raster_state.fill = 0;
}

void print_file_send(const char* name) {
    int h = open_data_file(name, DOS_READ);
    if (h < 0) return;
    uint8_t buf[256];
    for (;;) {
        long n = dos_read(h, buf, sizeof buf);
        if (n > 0) print_output(buf, n);
        // A short or failed read ends the loop. A file of exactly 256 bytes takes a second read,
        // which gives 0.
        if (n < long(sizeof buf)) break;
    }
    dos_close(h);
}

void picture_print(int32_t left, int32_t resolution, const char* name) {
    paper_feed();
    int h = dos_open(name, DOS_READ);
    if (h < 0) return;
    uint8_t header[32];
    if (dos_read(h, header, 32) != 32) {
        dos_close(h);
        return;
    }
    char text[64];
    // In PCL this saves the cursor position, which the last sequence restores, so the picture does
    // not move the text that follows.
    send_text("\x1b&f0S");
    std::snprintf(text, sizeof text, "\r\x1b*p+%ldX", long(left));
    send_text(text);
    std::snprintf(text, sizeof text, "\x1b*t%ldR", long(resolution));
    send_text(text);
    send_text("\x1b*r1A");
    // 200 rows of 80 bytes are 640 dots across; each row goes out twice, giving 400 printed rows.
    for (int row = 0; row < 200; row++) {
        uint8_t bytes[80] = {};
        long n = dos_read(h, bytes, 80);   // rows past the end of the file are blank
        (void)n;
        for (int twice = 0; twice < 2; twice++) {
            // The count must equal the bytes that follow, or the printer would read dots as
            // commands.
            send_text("\x1b*b80W");
            print_output(bytes, 80);
        }
    }
    send_text("\x1b*rB");
    send_text("\x1b&f1S");
    dos_close(h);
}
