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
    uint16_t font_translation = 0;     // the font's final u16 (must be 0)
    uint8_t assignment_byte = 0;       // a font set's assignment field
    std::string font_name = "F";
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
