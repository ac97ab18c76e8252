/*
 * Builds a driver file image in memory from the maker's fields, and collects what the print code
 * sends into one string. The image is a fixed header patched by offset, followed by records and
 * length-prefixed strings whose order is the layout itself. Capturing works through a tap that
 * appends to a string shared by the whole file, so one PrintCapture may live at a time.
 */
#include "printing_test_util.h"

#include <cstdio>

#include "printing/compose.h"
#include "base/printer_driver.h"
#include "printing/print_menu.h"
#include "printing/print_output.h"
#include "base/print_units.h"
#include "shell/config.h"

namespace {

// Low byte first: 2108 becomes 3C 08.
void put16(std::string& s, unsigned v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
// An empty string still writes its two zero length bytes, so an absent item keeps its place in the
// sequence.
void put_blob(std::string& s, const std::string& b) {
    put16(s, unsigned(b.size()));
    s += b;
}

std::string captured;
void tap(const uint8_t* bytes, long n) { captured.append((const char*)bytes, size_t(n)); }

}  // namespace

std::string DriverFileMaker::bytes() const {
    std::string s(77, '\0');
    auto at16 = [&](int off, unsigned v) {
        s[size_t(off)] = char(v & 0xFF);
        s[size_t(off + 1)] = char((v >> 8) & 0xFF);
    };
    at16(0, magic);
    at16(2, 1);                        // NF
    at16(4, unsigned(init.size()));    // NI
    at16(6, 0);                        // NJ
    at16(8, 1);                        // NC
    at16(26, hdpi);
    at16(28, graphics_block_max);
    at16(34, move_units);
    at16(36, move_max);
    at16(50, vdpi);
    at16(52, vmove_max);
    s[62] = 1;
    s[63] = char(underline_row);
    if (!font_file.empty()) s[64] = 1;   // NB
    s[65] = char(graphics_rows);
    s[66] = char(graphics_columns);
    s[73] = char(column_bytes);
    s[74] = 1;                         // NP
    s[75] = char(quality_levels);
    // Goes with the count set at offset 64: both depend on font_file, or everything after would
    // shift by four bytes.
    if (!font_file.empty()) s += std::string(4, '\0');   // the bitmap table
    // the pass (a text pass unless pass_bitmap is set)
    std::string pass(5, '\0');
    pass[0] = char(pass_advance);
    pass[1] = char(pass_bitmap);
    pass[2] = char(pass_min_quality);
    s += pass;
    std::string font(44, '\0');
    font[8] = char(first_code);
    font[9] = char(last_code);
    font[10] = char(font_width);
    font[11] = char(space_width);
    if (!widths.empty()) font[24] = 1;
    s += font;
    for (const std::string& i : init) put_blob(s, i);
    put_blob(s, font_name);
    put_blob(s, font_file);            // none: a resident font
    put16(s, 0);                       // select
    put16(s, 0);                       // deselect
    put16(s, 0);                       // no download file
    // No length precedes the widths; only the flag at font[24] announces them, so the vector needs
    // one entry per code from first_code to last_code, 224 for 32..255.
    for (uint8_t w : widths) s += char(w);
    put16(s, 0);                       // no redirect tables
    put16(s, font_translation);
    put_blob(s, job_start);
    put_blob(s, job_end);
    put_blob(s, graphics_prefix);
    put_blob(s, graphics_suffix);
    put_blob(s, hmove);
    put_blob(s, vmove);
    put_blob(s, page_start);
    put_blob(s, form_feed);
    put_blob(s, underline_on);
    put_blob(s, underline_off);
    std::string set(20, '\0');
    set[12] = char(assignment_byte);
    s += set;
    put_blob(s, "S");
    put16(s, end_mark);
    // Cuts last, at any byte of the finished image; a value beyond its size would pad with zeros
    // instead.
    if (cut_at) s.resize(cut_at);
    return s;
}

PrintCapture::PrintCapture() {
    captured.clear();
    print_state_reset();
    settings.print_destination = 0;
    print_output_tap = tap;
}

// The tap goes first, so nothing sent during the reset is captured. Tests point printer_driver at
// their own local tables, hence the return to the built-in driver before selecting from it.
PrintCapture::~PrintCapture() {
    print_output_tap = nullptr;
    print_state_reset();
    settings.print_destination = 1;
    printer_driver_use_builtin();
    print_select(0, 0);
}

std::string PrintCapture::bytes() const { return captured; }
void PrintCapture::clear() { captured.clear(); }

// A failed start gives an empty string, and the exit status is dropped.
std::string command_output(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}
