// Loading the printer driver file and sending its escape sequences.
#include "printing/driver_file.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/binary_file.h"
#include "platform/pc.h"
#include "printing/print_output.h"
#include "base/data_files.h"
#include "text/heap.h"

namespace {

// Reads a printer driver file into printer_driver and sends the escape sequences held there.
// printer_driver_load takes the file whole into a DriverReader and walks it strictly in order:
// fixed header, fixed records, then the parts of variable length. Each read is checked against the
// bytes left, and a bad file ends the program. The result is built in a local record and replaces
// the driver in force only after the end mark has been found. sequence_send later fills parameters
// into the loaded sequences and passes the bytes to print_output.
enum { HEADER_SIZE = 77, PASS_SIZE = 5, FONT_SIZE = 44, FONT_SET_SIZE = 20 };

// Blocks of the loaded driver file, freed when another file replaces it.
std::vector<void*> loaded_blocks;

// Does not return, so the reading code can use a value straight after its check without an error
// path.
[[noreturn]] void driver_fatal(const char* text) {
    dos_console_write(text);
    dos_console_write("\n");
    dos_exit(1);
}

// The whole file, read into host memory once and walked with a cursor.
struct DriverReader {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
    // Everything allocated for this file, handed over to loaded_blocks once the load has
    // succeeded.
    std::vector<void*> blocks;

    void need(size_t n) {
        // pos never passes the end, so the subtraction cannot wrap, whereas pos + n might for a
        // large n.
        if (bytes.size() - pos < n) driver_fatal("Bad driver structure");
    }
    uint16_t u16() {
        need(2);
        uint16_t v = le16_at(bytes.data() + pos);
        pos += 2;
        return v;
    }
    // The pointer leads into bytes and dies with the reader, so whatever is to be kept must be
    // copied.
    const uint8_t* take(size_t n) {
        need(n);
        const uint8_t* p = bytes.data() + pos;
        pos += n;
        return p;
    }
    void* alloc(uint32_t n, const char* message) {
        // Asking for at least one byte makes null mean out of memory and nothing else. A table
        // without entries is therefore not null, and users must go by its count.
        void* p = mem_alloc_raw(n == 0 ? 1 : n);
        if (!p) driver_fatal(message);
        blocks.push_back(p);
        return p;
    }
    void* table(uint32_t n) { return alloc(n, "No memory for printer driver"); }
    // A u16 length and the bytes, as a NUL-terminated string.
    char* name() {
        uint16_t n = u16();
        const uint8_t* p = take(n);
        char* s = (char*)table(uint32_t(n) + 1);
        std::memcpy(s, p, n);
        s[n] = 0;
        return s;
    }
    // A name that may be absent (length 0: null).
    char* optional_name() {
        size_t at = pos;
        uint16_t n = u16();
        if (n == 0) return nullptr;
        // Steps back to the length, because name() reads it again itself.
        pos = at;
        return name();
    }
    // A u16 length and the bytes, as a counted sequence; null when empty.
    EscSequence sequence() {
        uint16_t n = u16();
        if (n == 0) return nullptr;
        // The count of a sequence in memory is one byte.
        if (n > 255) driver_fatal("Bad driver structure");
        const uint8_t* p = take(n);
        // The count goes in front of the bytes, where sequence_send looks for it: 1B 45 is kept as
        // 02 1B 45.
        uint8_t* s = (uint8_t*)alloc(uint32_t(n) + 1, "No memory for ESC sequence");
        s[0] = uint8_t(n);
        std::memcpy(s + 1, p, n);
        return s;
    }
};

bool read_file_whole(int h, std::vector<uint8_t>& out) {
    uint8_t buf[4096];
    for (;;) {
        // A negative result is a read error and zero is the end of the file; a short read just
        // goes round again.
        long n = dos_read(h, buf, sizeof buf);
        if (n < 0) return false;
        if (n == 0) return true;
        out.insert(out.end(), buf, buf + n);
    }
}


}  // namespace

int printer_driver_load(const char* name) {
    int h = open_data_file(name, DOS_READ);
    if (h < 0) return 0;
    DriverReader r;
    bool ok = read_file_whole(h, r.bytes);
    // Closed before the checks, since each of them may end the program.
    dos_close(h);
    if (!ok) driver_fatal("Bad driver structure");

    PrinterDriver d;   // starts as the record's defaults, every field set below
    // The size is tested first so that a file of 0 or 1 bytes is not read past its end. Nothing is
    // taken yet, so the header below starts again at offset 0.
    if (r.bytes.size() < 2 || le16_at(r.bytes.data()) != PRINTER_DRIVER_MAGIC)
        driver_fatal("Bad structure of printer driver file");
    // Numbers are little-endian at fixed offsets; header bytes not picked out here are passed
    // over.
    const uint8_t* hd = r.take(HEADER_SIZE);
    d.magic = le16_at(hd + 0);
    d.font_count = le16_at(hd + 2);
    d.init_count = le16_at(hd + 4);
    d.init_file_count = le16_at(hd + 6);
    d.font_set_count = le16_at(hd + 8);
    d.horizontal_dpi = le16_at(hd + 26);
    d.graphics_block_max = le16_at(hd + 28);
    d.move_units_per_inch = le16_at(hd + 34);
    d.move_max = le16_at(hd + 36);
    d.vertical_dpi = le16_at(hd + 50);
    d.vertical_move_max = le16_at(hd + 52);
    d.underline_pass = hd[62];
    d.underline_row = hd[63];
    d.bitmap_count = hd[64];
    d.graphics_rows = hd[65];
    d.graphics_columns = hd[66];
    d.column_bytes = hd[73];
    d.pass_count = hd[74];
    d.quality_levels = hd[75];
    d.start_font = hd[76];

    // The tables are sized for the records in memory, which differ from those in the file. That is
    // why only the bitmap table is copied in one piece and the others are filled field by field.
    d.init_sequences = (EscSequence*)r.table(uint32_t(d.init_count) * sizeof(EscSequence));
    d.init_files = (char**)r.table(uint32_t(d.init_file_count) * sizeof(char*));
    d.bitmap_table = (uint8_t*)r.table(uint32_t(d.bitmap_count) * 4);
    d.passes = (PassRecord*)r.table(uint32_t(d.pass_count) * sizeof(PassRecord));
    d.fonts = (PrinterFont*)r.table(uint32_t(d.font_count) * sizeof(PrinterFont));

    if (d.bitmap_count) std::memcpy(d.bitmap_table, r.take(size_t(d.bitmap_count) * 4), size_t(d.bitmap_count) * 4);
    for (int i = 0; i < d.pass_count; i++) {
        const uint8_t* p = r.take(PASS_SIZE);
        PassRecord* q = new (&d.passes[i]) PassRecord;
        q->advance = p[0];
        q->bitmap = p[1];
        q->min_quality = p[2];
        q->merge_below = p[3];
        q->merge_bitmap = p[4];
    }
    std::vector<bool> has_widths(d.font_count);
    for (int i = 0; i < d.font_count; i++) {
        const uint8_t* p = r.take(FONT_SIZE);
        // The block is raw memory, so the constructor has to run. It gives width_table and the
        // redirect tables their starting values, which stay in place when the file has no such
        // table.
        PrinterFont* f = new (&d.fonts[i]) PrinterFont;
        f->first_code = p[8];
        f->last_code = p[9];
        f->default_width = p[10];
        f->space_width = p[11];
        // Only whether these four bytes are all zero matters; the widths themselves come later,
        // after the font's names and sequences.
        has_widths[size_t(i)] = (p[24] | p[25] | p[26] | p[27]) != 0;
    }
    // Nothing in the file labels the parts from here on. Reading one too many, too few or out of
    // order shifts all that follows.
    for (int i = 0; i < d.init_count; i++) d.init_sequences[i] = r.sequence();
    for (int i = 0; i < d.init_file_count; i++) d.init_files[i] = r.name();
    for (int i = 0; i < d.font_count; i++) {
        PrinterFont* f = &d.fonts[i];
        f->name = r.name();
        f->file_name = r.optional_name();
        f->select = r.sequence();
        f->deselect = r.sequence();
        f->download_file = r.optional_name();
        if (has_widths[size_t(i)]) {
            // Both end codes count: 32 to 255 gives 224 widths.
            int n = int(f->last_code) - int(f->first_code) + 1;
            // A table for an empty code range cannot be indexed.
            if (n <= 0) driver_fatal("Bad driver structure");
            f->width_table = (uint8_t*)r.table(uint32_t(n));
            std::memcpy(f->width_table, r.take(size_t(n)), size_t(n));
        }
        // One length serves both tables, and entry k belongs to code first_code + k. The font
        // indices in them are not checked here; font_at in the composing code turns a bad one into
        // null.
        uint16_t n = r.u16();
        if (n) {
            f->font_redirect = (uint8_t*)r.table(n);
            std::memcpy(f->font_redirect, r.take(n), n);
            f->code_redirect = (uint8_t*)r.table(n);
            std::memcpy(f->code_redirect, r.take(n), n);
            f->redirect_length = n;
        }
        if (r.u16() != 0) driver_fatal("TRANSLATION not yet implemented");
    }
    // An empty sequence is loaded as null, and sending it does nothing. For horizontal_move null
    // also has a meaning: lines are then not justified.
    d.job_start = r.sequence();
    d.job_end = r.sequence();
    d.graphics_prefix = r.sequence();
    d.graphics_suffix = r.sequence();
    d.horizontal_move = r.sequence();
    d.vertical_move = r.sequence();
    d.page_start = r.sequence();
    d.form_feed = r.sequence();
    d.underline_on = r.sequence();
    d.underline_off = r.sequence();
    d.font_sets = (FontSet*)r.table(uint32_t(d.font_set_count) * sizeof(FontSet));
    for (int i = 0; i < d.font_set_count; i++) {
        const uint8_t* p = r.take(FONT_SET_SIZE);
        FontSet* s = new (&d.font_sets[i]) FontSet;
        // The first 8 bytes give the printer font for each font number 0 to 7; the other 12 must
        // be zero.
        std::memcpy(s->font_of, p, 8);
        std::memcpy(s->assignment, p + 8, 12);
        for (int k = 0; k < 12; k++)
            if (s->assignment[k]) driver_fatal("ASSIGNMENT INIT/LOAD/TERM not yet implemented");
        s->name = r.name();
    }
    // Finding the mark here shows that the lengths read on the way added up.
    if (r.u16() != PRINTER_DRIVER_END_MARK) driver_fatal("Bad driver structure");

    // The old blocks go only now that the new file is complete, and pointers kept into the former
    // driver's tables are dead from here on. Tables of the built-in driver are not in this list,
    // so they are not freed.
    for (void* p : loaded_blocks) mem_free(p);
    loaded_blocks = std::move(r.blocks);
    printer_driver = d;
    printer_driver_loaded = 1;
    return 1;
}

void sequence_send(EscSequence s, int32_t parameter) {
    if (!s) return;
    int n = s[0];
    uint8_t* b = s + 1;
    for (int i = 0; i < n; i++) {
        if (b[i] != 0xFF) {
            print_output(&b[i], 1);
            continue;
        }
        // A parameter escape: 0xFF, width, letter (cut short at the end).
        if (i + 2 >= n) break;
        // A reference, not a copy: "M" and "Z" turn a width of 0xFF into 1 in the stored sequence
        // itself. Sequences must therefore lie in writable memory; later sends find 1 and give the
        // same bytes.
        uint8_t& w = b[i + 1];
        uint8_t letter = b[i + 2];
        i += 2;
        switch (letter) {
        case 'B': {
            // 300 is 0x012C, so it goes out as 2C 01 with w = 2 and as 2C otherwise.
            uint8_t out[2] = {uint8_t(parameter & 0xFF), uint8_t((parameter >> 8) & 0xFF)};
            print_output(out, w == 2 ? 2 : 1);
            break;
        }
        case 'D': {
            // The sign is dropped, and the 64-bit step lets even the lowest 32-bit value be
            // negated. With w = 3, 7 becomes 007 and 1234 keeps its last digits, 234.
            std::string digits = std::to_string(parameter < 0 ? -(int64_t)parameter : (int64_t)parameter);
            if (w != 0xFF) {
                if (digits.size() < w) digits.insert(0, w - digits.size(), '0');
                else digits = digits.substr(digits.size() - w);
            }
            print_output((const uint8_t*)digits.data(), long(digits.size()));
            break;
        }
        case 'M': {
            if (w == 0xFF) w = 1;
            for (int k = w - 1; k >= 0; k--) {
                // Highest nibble first: 0x1A5 with w = 3 gives 41 4A 45. Past eight nibbles the
                // shift would exceed 32 bits, so zero is used.
                uint32_t nibble = k < 8 ? (uint32_t(parameter) >> (4 * k)) & 0x0F : 0;
                uint8_t c = uint8_t(0x40 + nibble);
                print_output(&c, 1);
            }
            break;
        }
        case 'Z': {
            if (w == 0xFF) w = 1;
            static const uint8_t zero = 0;
            // Counted in 64 bits so that the product cannot overflow; a parameter of zero or less
            // sends nothing.
            for (int64_t k = 0; k < int64_t(parameter) * w; k++) print_output(&zero, 1);
            break;
        }
        default:
            break;
        }
    }
}
