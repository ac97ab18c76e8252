// Builds a help file of the program from its UTF-8 source: CP866 with CR LF,
// pages of 24 rows as the help viewer turns them.
//
//     skr_mkhelp SOURCE.txt OUTPUT.DOC
//
// Source form:
//   - a line "@page" ends a page: the page is filled up to 23 lines and a
//     form-feed line follows (the viewer takes a form feed as the end of a
//     page only on the 24th row; earlier it would end the whole help); the
//     text must not end with one;
//   - "\0".."\7" select a font, "\_" starts and "\." ends underlining (the
//     0xFF escapes of stored text), "\\" is a backslash;
//   - lines starting with "@#" are comments.
// Every line must fit the screen: 80 characters, 81 bytes with escapes.
// Characters that CP866 does not have are an error.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp866.h"

namespace {

int fail(const std::string& where, int line, const std::string& why) {
    std::cerr << where << ":" << line << ": " << why << "\n";
    return 1;
}

// The next code point of a UTF-8 string, -1 when malformed.
long next_code_point(const std::string& s, size_t& i) {
    unsigned char c = (unsigned char)s[i++];
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return -1;
    long cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || ((unsigned char)s[i] & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | ((unsigned char)s[i++] & 0x3F);
    }
    return cp;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: skr_mkhelp SOURCE.txt OUTPUT.DOC\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) return fail(argv[1], 0, "cannot read");
    std::vector<std::string> out;     // CP866 lines
    std::vector<int> page_lines;      // source line of each page start, for messages
    int in_page = 0, number = 0;
    std::string src;
    while (std::getline(in, src)) {
        ++number;
        if (!src.empty() && src.back() == '\r') src.pop_back();
        if (src.rfind("@#", 0) == 0) continue;
        if (src == "@page") {
            if (in_page > 23) return fail(argv[1], number, "page of " + std::to_string(in_page) + " lines (23 at most before @page)");
            for (; in_page < 23; ++in_page) out.push_back("");
            out.push_back("\f");
            in_page = 0;
            continue;
        }
        std::string line;
        int shown = 0;
        for (size_t i = 0; i < src.size();) {
            if (src[i] == '\\') {
                if (i + 1 >= src.size()) return fail(argv[1], number, "lone backslash at the end");
                char e = src[i + 1];
                i += 2;
                if (e == '\\') {
                    line += '\\';
                    ++shown;
                } else if ((e >= '0' && e <= '7') || e == '_' || e == '.') {
                    line += '\xFF';
                    line += e;
                } else {
                    return fail(argv[1], number, std::string("unknown escape \\") + e);
                }
                continue;
            }
            long cp = next_code_point(src, i);
            if (cp < 0) return fail(argv[1], number, "bad UTF-8");
            if (cp == '\t' || cp == '\f') return fail(argv[1], number, "tab or form feed in the text");
            int b = utf8_to_cp866(uint32_t(cp));
            if (b < 0 || b == 0xFF) return fail(argv[1], number, "a character CP866 does not have (U+" + std::to_string(cp) + ")");
            line += char(b);
            ++shown;
        }
        if (shown > 80) return fail(argv[1], number, "wider than the screen: " + std::to_string(shown));
        if (line.size() > 81) return fail(argv[1], number, "longer than 81 bytes with its escapes");
        if (in_page == 24) in_page = 0;   // a full page without a form feed
        out.push_back(line);
        ++in_page;
    }
    // A form feed as the last line would leave an empty page after the last
    // one, shown by one more F1.
    if (!out.empty() && out.back() == "\f") return fail(argv[1], number, "@page at the end of the text");
    std::string bytes;
    for (const std::string& l : out) bytes += l + "\r\n";
    std::string tmp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        o << bytes;
        if (!o) return fail(argv[2], 0, "cannot write");
    }
    if (std::rename(tmp.c_str(), argv[2]) != 0) return fail(argv[2], 0, "cannot write");
    return 0;
}
