#include "printing_test_util.h"

#include "printing/compose.h"
#include "printing/driver.h"
#include "printing/print_menu.h"
#include "printing/print_output.h"
#include "printing/units.h"
#include "shell/config.h"

namespace {

void put16(std::string& s, unsigned v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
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
    at16(34, move_units);
    at16(36, move_max);
    at16(50, vdpi);
    at16(52, vmove_max);
    s[62] = 1;
    s[63] = 1;
    s[74] = 1;                         // NP
    // pass: advance 0, text pass, every quality
    s += std::string(5, '\0');
    std::string font(44, '\0');
    font[8] = char(32);
    font[9] = char(255);
    font[10] = 10;
    font[11] = 10;
    if (!widths.empty()) font[24] = 1;
    s += font;
    for (const std::string& i : init) put_blob(s, i);
    put_blob(s, font_name);
    put16(s, 0);                       // no font file
    put16(s, 0);                       // select
    put16(s, 0);                       // deselect
    put16(s, 0);                       // no download file
    for (uint8_t w : widths) s += char(w);
    put16(s, 0);                       // no redirect tables
    put16(s, font_translation);
    put_blob(s, job_start);
    put_blob(s, job_end);
    put_blob(s, "");                   // graphics prefix
    put_blob(s, "");                   // graphics suffix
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
    if (cut_at) s.resize(cut_at);
    return s;
}

PrintCapture::PrintCapture() {
    captured.clear();
    print_state_reset();
    print_destination = 0;
    print_output_tap = tap;
}

PrintCapture::~PrintCapture() {
    print_output_tap = nullptr;
    print_state_reset();
    print_destination = 1;
    printer_driver_use_builtin();
    print_select(0, 0);
}

std::string PrintCapture::bytes() const { return captured; }
void PrintCapture::clear() { captured.clear(); }
