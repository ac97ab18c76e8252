// The printer driver in force: resolutions, escape sequences, printer fonts,
// font sets and print passes.  One record for the whole run.  Until a driver
// file is loaded (or when none is found) the built-in driver is in force: one
// resident font "DEFAULT", 24 dots wide for every code, at 240 dots per inch.
#pragma once
#include <cstdint>

// An escape sequence in memory: a counted string, one length byte and then
// the bytes; null means "no sequence".  Inside, the three bytes 0xFF, w,
// letter are parameter escapes (B, D, M, Z) filled in when it is sent.
typedef uint8_t* EscSequence;

// One printer font (44 bytes in the driver file; the pointer fields are
// filled from the file's tail when it is loaded).
struct PrinterFont {
    char* name = nullptr;            // NUL-terminated
    char* file_name = nullptr;       // graphics font file; null: resident font
    uint8_t first_code = 1;          // first character code it prints
    uint8_t last_code = 255;         // last character code it prints
    uint8_t default_width = 24;      // dots
    uint8_t space_width = 24;        // dots of a printed space; 0: moves never use spaces
    EscSequence select = nullptr;
    EscSequence deselect = nullptr;
    char* download_file = nullptr;   // sent before the select sequence
    uint8_t* width_table = nullptr;  // last_code - first_code + 1 widths, or null
    uint8_t* font_redirect = nullptr;   // printer font that really prints code k + first
    uint8_t* code_redirect = nullptr;   // code to send for k + first
    uint16_t redirect_length = 0;       // entries of both redirect tables
    void* bitmaps = nullptr;         // loaded bitmaps of a graphics font
};

// One font set: for each of the text's eight font numbers the index of the
// printer font that prints it.
struct FontSet {
    uint8_t font_of[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    uint8_t assignment[12] = {};     // must be 0 in a driver file
    char* name = nullptr;
};

// One print pass over a line.
struct PassRecord {
    uint8_t advance = 1;             // vertical dots after the pass
    uint8_t bitmap = 0;              // 0: text pass with resident fonts, 1..NB: graphics
    uint8_t min_quality = 0;         // lowest quality level at which the pass runs
    uint8_t merge_below = 0;         // below this quality a second bitmap is merged in
    uint8_t merge_bitmap = 0;        // that second bitmap
};

enum { PRINTER_DRIVER_MAGIC = 2108, PRINTER_DRIVER_END_MARK = 2109 };

struct PrinterDriver {
    // The file header (77 bytes in the file), in its order.
    uint16_t magic = PRINTER_DRIVER_MAGIC;
    uint16_t font_count = 0;         // NF
    uint16_t init_count = 0;         // NI
    uint16_t init_file_count = 0;    // NJ
    uint16_t font_set_count = 0;     // NC
    EscSequence job_start = nullptr;
    EscSequence job_end = nullptr;
    EscSequence graphics_prefix = nullptr;   // parameter: number of data bytes
    EscSequence graphics_suffix = nullptr;
    uint16_t horizontal_dpi = 240;   // dots per inch
    uint16_t graphics_block_max = 0; // bytes
    EscSequence horizontal_move = nullptr;   // parameter: move units
    uint16_t move_units_per_inch = 0;
    uint16_t move_max = 0;           // largest move per sequence, move units
    EscSequence vertical_move = nullptr;     // parameter: dots
    EscSequence page_start = nullptr;
    EscSequence form_feed = nullptr;
    uint16_t vertical_dpi = 4;       // dots per inch
    uint16_t vertical_move_max = 1;  // largest vertical move per sequence, dots
    EscSequence underline_on = nullptr;
    EscSequence underline_off = nullptr;
    uint8_t underline_pass = 1;      // pass (from 1) that draws underline dots
    uint8_t underline_row = 1;       // row of the underline dot, from 1
    uint8_t bitmap_count = 0;        // NB
    uint8_t graphics_rows = 0;
    uint8_t graphics_columns = 0;
    uint8_t column_bytes = 0;        // bytes per graphics column
    uint8_t pass_count = 0;          // NP
    uint8_t quality_levels = 0;
    uint8_t start_font = 0;          // printer font selected at a job's start
    // The tables of the file's tail.
    uint8_t* bitmap_table = nullptr;     // NB x 4 bytes, kept
    PassRecord* passes = nullptr;        // NP
    PrinterFont* fonts = nullptr;        // NF
    EscSequence* init_sequences = nullptr;  // NI, sent once before the first job
    char** init_files = nullptr;         // NJ, sent once after them
    FontSet* font_sets = nullptr;        // NC
};

// The driver in force for the whole run.
extern PrinterDriver printer_driver;
// Nonzero once a driver file has replaced the built-in driver.
extern int16_t printer_driver_loaded;

// Puts the built-in driver in force (also the state at program start).
void printer_driver_use_builtin();
// The printer font that font set `font_set` gives to font number `font`
// (0..7); null when the driver has no such set or font.
const PrinterFont* printer_font_for(int16_t font_set, int font);
