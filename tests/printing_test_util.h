// Helpers of the printing tests: a driver file written byte by byte in the
// file's own layout, and the capture of everything the print output sends.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A driver file in the making.  The defaults make a small valid driver: one
// resident font "F" (codes 32..255, width 10, space 10), one font set "S",
// one text pass, 100 dots per inch both ways.
struct DriverFileMaker {
    uint16_t magic = 2108;
    uint16_t end_mark = 2109;
    uint16_t hdpi = 100, vdpi = 100, vmove_max = 50;
    uint16_t move_units = 0, move_max = 0;
    std::string hmove, vmove = "\x0A", form_feed = "\x0C", job_start, job_end, page_start;
    std::string underline_on, underline_off;
    std::vector<std::string> init;
    uint8_t quality_levels = 0;
    uint8_t pass_advance = 0, pass_min_quality = 0;   // of the one text pass
    uint16_t font_translation = 0;     // the font's final u16 (must be 0)
    uint8_t assignment_byte = 0;       // a font set's assignment field
    std::string font_name = "F";
    // A graphics font: its file, code range and the driver's graphics values
    // (one bitmap; the one pass draws it when pass_bitmap is 1).
    std::string font_file;
    uint8_t first_code = 32, last_code = 255, font_width = 10, space_width = 10;
    uint8_t graphics_rows = 0, graphics_columns = 0, column_bytes = 0, pass_bitmap = 0;
    uint8_t underline_row = 1;
    uint16_t graphics_block_max = 0;
    std::string graphics_prefix, graphics_suffix;
    std::vector<uint8_t> widths;       // a width table for codes 32..255 when not empty
    size_t cut_at = 0;                 // nonzero: the file ends after this many bytes

    std::string bytes() const;
};

// Starts capturing print output (destination: file, nothing open) into a
// string; the destructor stops and puts the print state back.
struct PrintCapture {
    PrintCapture();
    ~PrintCapture();
    std::string bytes() const;
    void clear();
};

// The standard output of a shell command (the poppler and CUPS tools).
std::string command_output(const std::string& command);
