// Builds a printer driver file from its text description.
//
//   skr_mkdriver SOURCE OUTPUT
//
// The description is line by line; '#' starts a comment outside quotes.
//   hdpi N | vdpi N | graphics_block_max N | move_units N | move_max N |
//   vmove_max N | underline_pass N | underline_row N | bitmaps N |
//   graphics_rows N | graphics_columns N | column_bytes N |
//   quality_levels N | start_font NAME
//   job_start | job_end | graphics_prefix | graphics_suffix | hmove | vmove |
//   page_start | form_feed | underline_on | underline_off   BYTES...
//   init BYTES...            an initialisation sequence (repeatable)
//   init_file NAME           a file sent once after them (repeatable)
//   pass ADVANCE BITMAP MIN_QUALITY MERGE_BELOW MERGE_BITMAP
//   font NAME                starts a printer font; then, for it:
//     file NAME | first N | last N | width N | space N | download NAME
//     select BYTES... | deselect BYTES...
//     widths N N*COUNT ...   one width per code first..last
//     redirect CODE FONT NEWCODE   CODE prints as NEWCODE of printer font FONT
//   fontset NAME F0 F1 F2 F3 F4 F5 F6 F7   printer fonts of font numbers 0..7
// BYTES are numbers (27, 0x1B), the names ESC CR LF FF NUL, "quoted text"
// (\" and \\ inside), and parameter escapes {B1} {B2} {D3} {D*} {M2} {Z1}.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// One printer font as described by a font block. The defaults stand when the block leaves a
// keyword out, so a font with only a name covers codes 32 to 255 at width 24.
struct Font {
    std::string name, file, download;
    int first = 32, last = 255, width = 24, space = 24;
    Bytes select, deselect;
    // Empty means that the single width applies. Otherwise build requires exactly one entry per
    // code from first to last.
    std::vector<int> widths;
    // Maps a code to a printer font name and the code to print there. The name stays text until
    // build, so a redirect may name a font that is described further down.
    std::map<int, std::pair<std::string, int>> redirect;
};

// The whole description in memory. main fills it line by line and build turns it into bytes. Font
// names in sets, redirects and start_font are resolved in build, once all fonts are known.
struct Driver {
    std::map<std::string, int> scalar;
    std::map<std::string, Bytes> seq;
    std::vector<Bytes> init;
    std::vector<std::string> init_files;
    std::vector<std::vector<int>> passes;
    std::vector<Font> fonts;
    // Each entry is a set name with its eight printer font names, in font number order.
    std::vector<std::pair<std::string, std::vector<std::string>>> sets;
    std::string start_font;
};

std::string source_name;
// Counts lines as main reads them. It is 0 when the source cannot be opened, and it stays at the
// last line for errors found after reading.
int line_no = 0;

[[noreturn]] void fail(const std::string& what) {
    std::cerr << source_name << ":" << line_no << ": " << what << "\n";
    std::exit(1);
}

// Splits a line at blanks. A token has at least one character, which lets bytes_of look at s[0]
// without a check.
std::vector<std::string> tokens(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') { i++; continue; }
        // Looked at where a token would begin, so a '#' inside a word such as A#1 remains part of
        // that word.
        if (c == '#') break;
        if (c == '"') {
            // The opening quote is kept as a marker and the closing one dropped. That is how
            // bytes_of tells the text "ESC" from the name ESC.
            std::string t = "\"";
            i++;
            while (i < line.size() && line[i] != '"') {
                // Skips the backslash and takes the next character as it is, so an escaped quote
                // does not end the string.
                if (line[i] == '\\' && i + 1 < line.size()) i++;
                t += line[i++];
            }
            if (i >= line.size()) fail("unterminated string");
            i++;
            out.push_back(t);
            continue;
        }
        std::string t;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') t += line[i++];
        out.push_back(t);
    }
    return out;
}

int number(const std::string& t) {
    char* end = nullptr;
    // Base 0 lets the prefix choose the base: 27 and 0x1B give the same value, while 010 is octal
    // and gives 8. Anything left after the digits, as in 12a, is an error.
    long v = std::strtol(t.c_str(), &end, 0);
    if (t.empty() || *end) fail("not a number: " + t);
    return int(v);
}

// Turns the tokens from index from onward into one byte sequence. With no tokens left the result
// is empty.
Bytes bytes_of(const std::vector<std::string>& t, size_t from) {
    Bytes b;
    for (size_t i = from; i < t.size(); i++) {
        const std::string& s = t[i];
        if (s[0] == '"') {
            // Starts at 1 to leave out the quote marker that tokens put in front.
            for (size_t k = 1; k < s.size(); k++) b.push_back(uint8_t(s[k]));
        } else if (s == "ESC") b.push_back(0x1B);
        else if (s == "CR") b.push_back(0x0D);
        else if (s == "LF") b.push_back(0x0A);
        else if (s == "FF") b.push_back(0x0C);
        else if (s == "NUL") b.push_back(0x00);
        else if (s.size() >= 4 && s.front() == '{' && s.back() == '}') {
            // A parameter escape becomes three bytes: 0xFF, the number, then the letter. {B2}
            // gives FF 02 42, and {D*} gives FF FF 44 because the star is stored as 0xFF.
            char letter = s[1];
            std::string w = s.substr(2, s.size() - 3);
            b.push_back(0xFF);
            b.push_back(w == "*" ? 0xFF : uint8_t(number(w)));
            b.push_back(uint8_t(letter));
        } else {
            int v = number(s);
            if (v < 0 || v > 255) fail("byte out of range: " + s);
            b.push_back(uint8_t(v));
        }
    }
    // The limit applies to encoded bytes, so each parameter escape counts as three.
    if (b.size() > 255) fail("sequence longer than 255 bytes");
    return b;
}

// Low byte first: 2109 is 0x083D and is written as 3D 08.
void put16(Bytes& out, int v) {
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t((v >> 8) & 0xFF));
}
// Writes a 16-bit length and then the characters, without a terminator: AB becomes 02 00 41 42.
void put_blob(Bytes& out, const std::string& s) {
    put16(out, int(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}
void put_seq(Bytes& out, const Bytes& s) {
    put16(out, int(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

// Returns the position of the font in the order of description, which is the number the output
// uses. With duplicate names the first one wins.
int font_index(const Driver& d, const std::string& name) {
    for (size_t i = 0; i < d.fonts.size(); i++)
        if (d.fonts[i].name == name) return int(i);
    fail("unknown printer font: " + name);
}

// Lays out the file in a fixed order: 77-byte header, bitmap area, passes, 44-byte font records,
// initialisation data, the variable part of each font, ten command sequences, font sets, closing
// word. The sections carry no names, so moving one changes the format.
Bytes build(const Driver& d) {
    auto sc = [&](const char* k, int dflt) {
        auto it = d.scalar.find(k);
        return it == d.scalar.end() ? dflt : it->second;
    };
    auto sq = [&](const char* k) {
        auto it = d.seq.find(k);
        return it == d.seq.end() ? Bytes{} : it->second;
    };
    Bytes out(77, 0);
    // Overwrites two bytes at a fixed header offset, low byte first, whereas put16 appends.
    auto at16 = [&](int off, int v) { out[size_t(off)] = uint8_t(v & 0xFF); out[size_t(off + 1)] = uint8_t((v >> 8) & 0xFF); };
    at16(0, 2108);
    at16(2, int(d.fonts.size()));
    at16(4, int(d.init.size()));
    at16(6, int(d.init_files.size()));
    at16(8, int(d.sets.size()));
    at16(26, sc("hdpi", 240));
    at16(28, sc("graphics_block_max", 0));
    at16(34, sc("move_units", 0));
    at16(36, sc("move_max", 0));
    at16(50, sc("vdpi", 4));
    at16(52, sc("vmove_max", 1));
    out[62] = uint8_t(sc("underline_pass", 1));
    out[63] = uint8_t(sc("underline_row", 1));
    int nb = sc("bitmaps", 0);
    out[64] = uint8_t(nb);
    out[65] = uint8_t(sc("graphics_rows", 0));
    out[66] = uint8_t(sc("graphics_columns", 0));
    out[73] = uint8_t(sc("column_bytes", 0));
    out[74] = uint8_t(d.passes.size());
    out[75] = uint8_t(sc("quality_levels", 0));
    out[76] = uint8_t(d.start_font.empty() ? 0 : font_index(d, d.start_font));
    // Reserves four zero bytes per bitmap, so three bitmaps push the passes 12 bytes further on.
    out.insert(out.end(), size_t(nb) * 4, 0);
    for (const auto& p : d.passes)
        for (int v : p) out.push_back(uint8_t(v));
    for (const Font& f : d.fonts) {
        Bytes r(44, 0);
        r[8] = uint8_t(f.first);
        r[9] = uint8_t(f.last);
        r[10] = uint8_t(f.width);
        r[11] = uint8_t(f.space);
        // Signals that a width table follows in this font's variable part. It must agree with the
        // condition under which the widths are written below.
        if (!f.widths.empty()) r[24] = 1;
        out.insert(out.end(), r.begin(), r.end());
    }
    for (const Bytes& s : d.init) put_seq(out, s);
    for (const std::string& s : d.init_files) put_blob(out, s);
    for (const Font& f : d.fonts) {
        put_blob(out, f.name);
        put_blob(out, f.file);
        put_seq(out, f.select);
        put_seq(out, f.deselect);
        put_blob(out, f.download);
        if (!f.widths.empty()) {
            // The table is written without a count of its own, so its length has to follow from
            // first and last: codes 32 to 255 need 224 widths.
            if (int(f.widths.size()) != f.last - f.first + 1)
                fail("font " + f.name + ": widths must cover every code from first to last");
            for (int w : f.widths) out.push_back(uint8_t(w));
        }
        int n = 0;
        // The tables reach from the first code to the highest redirected one. With first 32 and a
        // redirect of 65, n is 34; without redirects it stays 0 and no tables are written.
        for (const auto& [code, to] : f.redirect) n = std::max(n, code - f.first + 1);
        put16(out, n);
        if (n) {
            Bytes fonts(static_cast<size_t>(n), 0), codes(static_cast<size_t>(n), 0);
            int self = font_index(d, f.name);
            // Every slot starts out as the font itself with its own code, so codes between the
            // redirected ones print unchanged.
            for (int k = 0; k < n; k++) {
                fonts[size_t(k)] = uint8_t(self);
                codes[size_t(k)] = uint8_t(f.first + k);
            }
            for (const auto& [code, to] : f.redirect) {
                if (code < f.first) fail("font " + f.name + ": redirect below the first code");
                // Slots are relative to the first code: with first 32, code 65 goes to slot 33 of
                // both tables.
                fonts[size_t(code - f.first)] = uint8_t(font_index(d, to.first));
                codes[size_t(code - f.first)] = uint8_t(to.second);
            }
            out.insert(out.end(), fonts.begin(), fonts.end());
            out.insert(out.end(), codes.begin(), codes.end());
        }
        put16(out, 0);
    }
    // This order is the format. A sequence missing from the description is still written, as a
    // zero length, so the later ones keep their places.
    for (const char* k : {"job_start", "job_end", "graphics_prefix", "graphics_suffix", "hmove", "vmove",
                          "page_start", "form_feed", "underline_on", "underline_off"})
        put_seq(out, sq(k));
    for (const auto& [name, fonts] : d.sets) {
        Bytes r(20, 0);
        // Font numbers 0 to 7 take the first eight bytes of the 20-byte record; the other twelve
        // stay zero.
        for (int i = 0; i < 8; i++) r[size_t(i)] = uint8_t(font_index(d, fonts[size_t(i)]));
        out.insert(out.end(), r.begin(), r.end());
        put_blob(out, name);
    }
    put16(out, 2109);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: skr_mkdriver SOURCE OUTPUT\n";
        return 2;
    }
    source_name = argv[1];
    std::ifstream in(argv[1]);
    if (!in) fail("cannot open");
    Driver d;
    Font* font = nullptr;
    const std::vector<std::string> scalars = {"hdpi", "vdpi", "graphics_block_max", "move_units", "move_max",
                                              "vmove_max", "underline_pass", "underline_row", "bitmaps",
                                              "graphics_rows", "graphics_columns", "column_bytes",
                                              "quality_levels"};
    const std::vector<std::string> seqs = {"job_start", "job_end", "graphics_prefix", "graphics_suffix", "hmove",
                                           "vmove", "page_start", "form_feed", "underline_on", "underline_off"};
    auto one_of = [](const std::vector<std::string>& v, const std::string& s) {
        for (const auto& x : v) if (x == s) return true;
        return false;
    };
    std::string line;
    while (std::getline(in, line)) {
        line_no++;
        std::vector<std::string> t = tokens(line);
        if (t.empty()) continue;
        const std::string& k = t[0];
        // Fetches a token of the current line, or stops with an error that names the keyword if
        // the line is too short.
        auto arg = [&](size_t i) -> const std::string& {
            if (i >= t.size()) fail("missing value for " + k);
            return t[i];
        };
        if (one_of(scalars, k)) d.scalar[k] = number(arg(1));
        else if (one_of(seqs, k)) d.seq[k] = bytes_of(t, 1);
        else if (k == "start_font") d.start_font = arg(1);
        else if (k == "init") d.init.push_back(bytes_of(t, 1));
        else if (k == "init_file") d.init_files.push_back(arg(1));
        else if (k == "pass") {
            std::vector<int> p;
            for (size_t i = 1; i <= 5; i++) p.push_back(number(arg(i)));
            d.passes.push_back(p);
        } else if (k == "font") {
            d.fonts.push_back(Font{});
            // Adding a font may move the vector's storage, so the pointer is taken anew after each
            // push_back. Later font keywords apply to this font until the next font line.
            font = &d.fonts.back();
            font->name = arg(1);
        } else if (k == "fontset") {
            std::vector<std::string> f;
            // Token 1 is the set name, tokens 2 to 9 are the eight fonts.
            for (size_t i = 2; i <= 9; i++) f.push_back(arg(i));
            d.sets.push_back({arg(1), f});
        } else if (font && k == "file") font->file = arg(1);
        else if (font && k == "download") font->download = arg(1);
        else if (font && k == "first") font->first = number(arg(1));
        else if (font && k == "last") font->last = number(arg(1));
        else if (font && k == "width") font->width = number(arg(1));
        else if (font && k == "space") font->space = number(arg(1));
        else if (font && k == "select") font->select = bytes_of(t, 1);
        else if (font && k == "deselect") font->deselect = bytes_of(t, 1);
        else if (font && k == "widths") {
            for (size_t i = 1; i < t.size(); i++) {
                // 24*3 adds three widths of 24. Without a star, substr takes the whole token and
                // the count is 1. Further widths lines for the same font append to the list.
                size_t star = t[i].find('*');
                int w = number(t[i].substr(0, star));
                int count = star == std::string::npos ? 1 : number(t[i].substr(star + 1));
                for (int c = 0; c < count; c++) font->widths.push_back(w);
            }
        } else if (font && k == "redirect") {
            font->redirect[number(arg(1))] = {arg(2), number(arg(3))};
        } else fail("unknown keyword: " + k);
    }
    if (d.fonts.empty()) fail("a driver needs at least one printer font");
    if (d.sets.empty()) fail("a driver needs at least one font set");
    if (d.passes.empty()) fail("a driver needs at least one pass");
    // Runs before the output is opened, so an error in the description leaves an existing output
    // file untouched.
    Bytes out = build(d);
    std::ofstream o(argv[2], std::ios::binary);
    o.write((const char*)out.data(), std::streamsize(out.size()));
    if (!o) {
        std::cerr << argv[2] << ": cannot write\n";
        return 1;
    }
    return 0;
}
