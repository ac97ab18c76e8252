#include "text/encoding.h"

#include <iconv.h>
#include <uchardet.h>

#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "base/settings.h"
#include "platform/cp866.h"
#include "text/text_store.h"
#include "text/wide_chars.h"

EncodingState encoding_state;

namespace {

// ------------------------------------------------------------ code pages

// Unicode of every byte of an 8-bit code page (WIDE_RAW_BYTE + b for a
// byte the code page leaves undefined), and the way back.
struct CodePage {
    uint32_t to_unicode[256];
    std::unordered_map<uint32_t, uint8_t> from_unicode;
    int16_t from_cp866[256];   // the byte for a CP866 byte, -1 when none
};

CodePage make_code_page(const char* name) {
    CodePage cp;
    iconv_t cd = iconv_open("UTF-32LE", name);
    for (int b = 0; b < 256; ++b) {
        uint32_t u = WIDE_RAW_BYTE + (uint32_t)b;
        if (b < 0x80) {
            u = (uint32_t)b;
        } else if (cd != (iconv_t)-1) {
            char in = (char)b;
            unsigned char outb[8];
            char* ip = &in;
            char* op = (char*)outb;
            size_t il = 1, ol = sizeof outb;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &ip, &il, &op, &ol) != (size_t)-1 && ol == 4)
                u = outb[0] | (uint32_t)outb[1] << 8 | (uint32_t)outb[2] << 16 | (uint32_t)outb[3] << 24;
        }
        cp.to_unicode[b] = u;
        if (u < WIDE_RAW_BYTE) cp.from_unicode.emplace(u, (uint8_t)b);
    }
    if (cd != (iconv_t)-1) iconv_close(cd);
    for (int b = 0; b < 256; ++b) {
        uint32_t u = b < 0x80 ? (uint32_t)b : cp866_unicode((uint8_t)b);
        auto it = cp.from_unicode.find(u);
        cp.from_cp866[b] = it == cp.from_unicode.end() ? -1 : it->second;
    }
    return cp;
}

const CodePage& code_page(TextEncoding e) {
    static const CodePage w1251 = make_code_page("CP1251");
    static const CodePage koi8 = make_code_page("KOI8-R");
    return e == TextEncoding::koi8r ? koi8 : w1251;
}

// The UTF-8 of every CP866 byte as a text file holds it: ASCII, control
// characters included, as itself.
struct Utf8Of {
    char s[256][4];
    uint8_t len[256];
    Utf8Of() {
        for (int b = 0; b < 256; ++b) {
            if (b < 0x80) {
                s[b][0] = (char)b;
                len[b] = 1;
            } else {
                const char* u = cp866_to_utf8((uint8_t)b);
                len[b] = (uint8_t)std::strlen(u);
                std::memcpy(s[b], u, len[b]);
            }
        }
    }
};
const Utf8Of utf8_of;

void put_utf8(std::string& out, uint32_t c) {
    if (c >= WIDE_RAW_BYTE) {
        out += (char)(c - WIDE_RAW_BYTE);
    } else if (c < 0x80) {
        out += (char)c;
    } else if (c < 0x800) {
        out += (char)(0xC0 | (c >> 6));
        out += (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += (char)(0xE0 | (c >> 12));
        out += (char)(0x80 | ((c >> 6) & 0x3F));
        out += (char)(0x80 | (c & 0x3F));
    } else {
        out += (char)(0xF0 | (c >> 18));
        out += (char)(0x80 | ((c >> 12) & 0x3F));
        out += (char)(0x80 | ((c >> 6) & 0x3F));
        out += (char)(0x80 | (c & 0x3F));
    }
}

// One UTF-8 sequence at p (n bytes left): its code point and length; -1
// for a byte that starts no valid sequence (overlong forms, surrogates and
// code points past U+10FFFF are invalid).
long utf8_decode(const unsigned char* p, size_t n, int& len) {
    unsigned char c = p[0];
    len = 1;
    if (c < 0x80) return c;
    int need;
    uint32_t cp, min;
    if (c >= 0xC2 && c <= 0xDF) { need = 1; cp = c & 0x1F; min = 0x80; }
    else if (c >= 0xE0 && c <= 0xEF) { need = 2; cp = c & 0x0F; min = 0x800; }
    else if (c >= 0xF0 && c <= 0xF4) { need = 3; cp = c & 0x07; min = 0x10000; }
    else return -1;
    if ((size_t)need >= n) return -1;
    for (int k = 1; k <= need; ++k) {
        if ((p[k] & 0xC0) != 0x80) return -1;
        cp = cp << 6 | (p[k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    len = need + 1;
    return (long)cp;
}

// ------------------------------------------------------------ per text

struct Original {
    std::string bytes;                                           // as read, line ends included
    std::vector<std::pair<const LineNode*, std::string>> pieces; // node, indent byte + stored text
};

struct TextFileState {
    FileForm form;
    bool has_form = false;
    std::unordered_map<const LineNode*, Original> originals;
};

std::unordered_map<const TextBuffer*, TextFileState>& states() {
    static std::unordered_map<const TextBuffer*, TextFileState> s;
    return s;
}

std::string node_key(const LineNode* n) {
    std::string k(1, (char)n->indent);
    k += n->text;
    return k;
}

bool ruler_stop(int column) {
    size_t n = std::strlen(settings.tab_ruler);
    return column >= 0 && (size_t)column < n && settings.tab_ruler[column] == '!';
}

const char* line_end_bytes(LineEnd e) {
    return e == LineEnd::crlf ? "\r\n" : e == LineEnd::lf ? "\n" : "\r";
}

bool locale_is_utf8() {
    const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    for (const char* n : names) {
        const char* v = std::getenv(n);
        if (v && *v) {
            std::string s(v);
            for (char& c : s) c = (char)std::tolower((unsigned char)c);
            return s.find("utf-8") != std::string::npos || s.find("utf8") != std::string::npos;
        }
    }
    return false;
}

}  // namespace

// ------------------------------------------------------------ forms

static bool new_texts_utf8 = false;

void encoding_use_locale() { new_texts_utf8 = locale_is_utf8(); }

FileForm encoding_new_text_form() {
    FileForm f;
    if (new_texts_utf8) {
        f.encoding = TextEncoding::utf8;
        f.line_end = LineEnd::lf;
    }
    return f;
}

FileForm text_form(const TextBuffer* text) {
    auto& s = states();
    auto it = s.find(text);
    if (it == s.end() || !it->second.has_form) return encoding_new_text_form();
    return it->second.form;
}

void text_form_set(const TextBuffer* text, const FileForm& form) {
    TextFileState& st = states()[text];
    if (st.has_form && st.form.encoding != form.encoding) st.originals.clear();
    st.form = form;
    st.has_form = true;
}

const char* encoding_name(TextEncoding e) {
    switch (e) {
    case TextEncoding::utf8: return "UTF-8";
    case TextEncoding::cp1251: return "CP1251";
    case TextEncoding::koi8r: return "KOI8-R";
    case TextEncoding::cp866: break;
    }
    return "CP866";
}

std::string text_form_label(const TextBuffer* text) {
    FileForm f = text_form(text);
    const char* e = f.encoding == TextEncoding::utf8 ? "UTF-8"
                    : f.encoding == TextEncoding::cp1251 ? "1251"
                    : f.encoding == TextEncoding::koi8r ? "KOI8" : "866";
    const char* l = f.line_end == LineEnd::crlf ? "CRLF" : f.line_end == LineEnd::lf ? "LF" : "CR";
    return std::string(e) + " " + l;
}

bool encoding_parse(const char* name, int& out) {
    std::string s = name ? name : "";
    for (char& c : s) c = (char)std::tolower((unsigned char)c);
    if (s == "auto") { out = -1; return true; }
    if (s == "utf-8" || s == "utf8") { out = (int)TextEncoding::utf8; return true; }
    if (s == "cp866" || s == "866" || s == "ibm866") { out = (int)TextEncoding::cp866; return true; }
    if (s == "cp1251" || s == "1251" || s == "windows-1251") { out = (int)TextEncoding::cp1251; return true; }
    if (s == "koi8-r" || s == "koi8r" || s == "koi8") { out = (int)TextEncoding::koi8r; return true; }
    return false;
}

// ------------------------------------------------------------ the guess

bool encoding_is_ascii(const unsigned char* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] >= 0x80) return false;
    return true;
}

// Letters of Russian prose by frequency: a code page that reads the high
// bytes as these letters is the likely one.
static long russian_score(const unsigned char* p, size_t n, TextEncoding e) {
    static const char32_t common[] = U"оеаинтсрвлкмдпуяыьгзбчйхжшюцщэфъё";
    long score = 0;
    for (size_t i = 0; i < n; ++i) {
        if (p[i] < 0x80) continue;
        uint32_t u = e == TextEncoding::cp866 ? cp866_unicode(p[i]) : code_page(e).to_unicode[p[i]];
        if (u >= 0x0410 && u <= 0x042F) u += 0x20;   // capitals count as their small letters
        for (int k = 0; common[k]; ++k)
            if (u == common[k]) { score += 40 - k; break; }
    }
    return score;
}

TextEncoding encoding_detect(const unsigned char* p, size_t n) {
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) return TextEncoding::utf8;
    if (encoding_is_ascii(p, n)) return encoding_new_text_form().encoding;
    long valid = 0, invalid = 0;
    for (size_t i = 0; i < n;) {
        if (p[i] < 0x80) { ++i; continue; }
        int len;
        if (utf8_decode(p + i, n - i, len) < 0) ++invalid;
        else ++valid;
        i += (size_t)len;
        // Thousands of bytes that are no UTF-8, and more of them than of
        // sequences that are: another code page, without reading the rest.
        if (invalid >= 4096 && invalid > valid) break;
    }
    if (valid > 0 && invalid * 16 <= valid) return TextEncoding::utf8;
    // The attribute escapes of this program's own files (0xFF and a digit,
    // '_' or '.'), or too few letters to tell: CP866, as always.
    long escapes = 0, ffs = 0, high = 0;
    for (const unsigned char* f = p; (f = (const unsigned char*)std::memchr(f, 0xFF, size_t(p + n - f))); ++f) {
        ++ffs;
        unsigned char d = f + 1 < p + n ? f[1] : 0;
        if ((d >= '0' && d <= '9') || d == '_' || d == '.') ++escapes;
    }
    // (the high bytes are counted only as far as the test below needs)
    for (size_t i = 0; i < n && high - 2 * escapes < 8; ++i)
        if (p[i] >= 0x80) ++high;
    if ((escapes && escapes * 2 >= ffs) || high - 2 * escapes < 8) return TextEncoding::cp866;
    // The guess reads the lines that hold letters beyond ASCII, up to 32 KB
    // of them: enough for the statistics of prose, and the guess of a large
    // file costs no more than that of a small one.
    std::string lines;
    for (size_t i = 0; i < n && lines.size() < (1u << 15);) {
        const unsigned char* end = (const unsigned char*)std::memchr(p + i, '\n', n - i);
        size_t next = end ? size_t(end - p) + 1 : n;
        for (size_t k = i; k < next; ++k)
            if (p[k] >= 0x80) {
                lines.append((const char*)p + i, next - i);
                break;
            }
        i = next;
    }
    const unsigned char* q = (const unsigned char*)lines.data();
    size_t sample = lines.size();
    std::string guess;
    if (uchardet_t ud = uchardet_new()) {
        if (uchardet_handle_data(ud, (const char*)q, sample) == 0) {
            uchardet_data_end(ud);
            const char* g = uchardet_get_charset(ud);
            if (g) guess = g;
        }
        uchardet_delete(ud);
    }
    for (char& c : guess) c = (char)std::toupper((unsigned char)c);
    if (guess == "IBM866" || guess == "CP866") return TextEncoding::cp866;
    if (guess == "WINDOWS-1251") return TextEncoding::cp1251;
    if (guess == "KOI8-R") return TextEncoding::koi8r;
    // Another answer (or none): the letter statistics of the three.
    long s866 = russian_score(q, sample, TextEncoding::cp866);
    long s1251 = russian_score(q, sample, TextEncoding::cp1251);
    long skoi = russian_score(q, sample, TextEncoding::koi8r);
    if (s1251 > s866 * 2 && s1251 > skoi * 2) return TextEncoding::cp1251;
    if (skoi > s866 * 2 && skoi > s1251 * 2) return TextEncoding::koi8r;
    return TextEncoding::cp866;
}

// ------------------------------------------------------------ reading

namespace {

// One piece of a line being read: at most 250 characters, and no more
// than a stored line holds.
struct Piece {
    LineBuffer buf;
    int count = 0;
    int bytes = 0;        // the stored form's size, roughly from above
    uint8_t state = 0;    // font | underline of the next character
    uint8_t last_attr = 0;
};

}  // namespace

void encoding_load_lines(TextBuffer* text, const unsigned char* p, size_t n, FileForm& form,
                         LoadReport& rep) {
    TextFileState& st = states()[text];
    st.originals.clear();
    st.form = form;
    st.has_form = true;
    const TextEncoding enc = form.encoding;
    const CodePage* page = enc == TextEncoding::cp1251 || enc == TextEncoding::koi8r ? &code_page(enc) : nullptr;
    size_t i = 0;
    if (enc == TextEncoding::utf8 && n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        form.bom = st.form.bom = true;
        i = 3;
    }
    // The line end of the file is its first one.
    for (size_t k = i; k < n; ++k) {
        if (p[k] == '\n') { form.line_end = LineEnd::lf; break; }
        if (p[k] == '\r') { form.line_end = k + 1 < n && p[k + 1] == '\n' ? LineEnd::crlf : LineEnd::cr; break; }
    }
    st.form = form;
    size_t end = n;
    // The DOS end mark: a 0x1A as the last byte of a final short read.
    if (end > i && p[end - 1] == 0x1A && n % 1024 != 0) --end;
    static Piece piece;
    std::vector<LineNode*> nodes;
    std::string back;
    long replaced = 0;
    encoding_state.load_done = 0;
    // The line end the file's lines have, for the plain lines' fast way.
    const unsigned char first_end = form.line_end == LineEnd::lf ? '\n' : '\r';
    const size_t end_bytes = form.line_end == LineEnd::crlf ? 2 : 1;
    while (i < n) {
        size_t start = i;
        encoding_state.load_done = start;
        // The common line goes in as it is: printable CP866 (no 0xFF) or
        // ASCII, at most a line's characters, no trailing blank, ended by
        // the file's own line end.  It comes back as it was.
        {
            const unsigned char ascii_top = enc == TextEncoding::cp866 ? 0xFE : 0x7F;
            size_t k = i;
            while (k < end && k - i <= (size_t)LINE_MAX_CHARS && p[k] >= 0x20 && p[k] <= ascii_top &&
                   (p[k] < 0x80 || enc == TextEncoding::cp866))
                ++k;
            bool ended = k < end && p[k] == first_end &&
                         (end_bytes == 1 ? (first_end == '\n' || k + 1 >= end || (p[k + 1] != '\n' && p[k + 1] != 0))
                                         : k + 1 < end && p[k + 1] == '\n');
            if (ended && k - i <= (size_t)LINE_MAX_CHARS && (k == i || p[k - 1] != ' ')) {
                line_insert_stored_n(text, 0, (const char*)p + i, k - i);
                text_next(text);
                i = k + end_bytes;
                continue;
            }
        }
        nodes.clear();
        piece.count = piece.bytes = 0;
        piece.state = piece.last_attr = 0;
        bool marks = false;
        // A plain line (ASCII and Russian letters only, no tab, NUL, mark or
        // character CP866 lacks) comes back as it was without being tried.
        bool plain = true;
        auto flush = [&]() {
            piece.buf.chars[piece.count] = 0;
            line_insert(text, 0, piece.buf.chars, piece.buf.attrs);
            nodes.push_back(text->cur_line);
            text_next(text);
            piece.count = piece.bytes = 0;
            piece.last_attr = 0;
        };
        auto put = [&](uint8_t b, uint8_t attr, int cost) {
            if (piece.count >= LINE_MAX_CHARS || piece.bytes + cost + 4 > ENCODE_LIMIT) {
                ++rep.long_lines;
                flush();
            }
            if (attr != piece.last_attr) piece.bytes += 4;
            piece.last_attr = attr;
            piece.buf.chars[piece.count] = (char)b;
            piece.buf.attrs[piece.count] = attr;
            piece.count++;
            piece.bytes += cost;
        };
        auto put_wide = [&](uint32_t cp) {
            uint8_t cls;
            int slot;
            if (wide_intern(cp, cls, slot)) {
                ++rep.wide;
                put(cls, (uint8_t)(piece.state | slot << ATTR_WIDE_SHIFT), 3);
            } else {
                ++rep.lost;
                put('?', piece.state, 1);
            }
        };
        size_t line_end = i;
        while (i < end) {
            unsigned char c = p[i];
            if (c == '\n' || c == '\r') break;
            if (c >= 0x20 && c < 0x80) {   // the common case
                put(c, piece.state, 1);
                ++i;
                continue;
            }
            const bool was_plain = plain;
            plain = false;   // (set back below for the letters that keep it)
            if (c == 0) { ++rep.nuls; ++i; continue; }
            if (c == '\t') {
                int width = 1;
                while (width < 8 && piece.count + width < LINE_MAX_CHARS && !ruler_stop(piece.count + width)) width++;
                for (int k = 0; k < width; ++k) put(' ', piece.state, 1);
                ++rep.tabs;
                ++i;
                continue;
            }
            uint32_t u;
            int len = 1;
            if (enc == TextEncoding::cp866) {
                plain = was_plain && (c < 0xB0 || (c >= 0xE0 && c <= 0xF1));
                put(c, piece.state, c == 0xFF ? 2 : 1);
                ++i;
                continue;
            } else if (enc == TextEncoding::utf8) {
                long d = utf8_decode(p + i, end - i, len);
                if (d < 0) {
                    ++rep.invalid;
                    u = WIDE_RAW_BYTE + c;
                } else {
                    u = (uint32_t)d;
                }
            } else {
                u = page->to_unicode[c];
                if (u >= WIDE_RAW_BYTE) ++rep.invalid;
            }
            i += (size_t)len;
            if (u < 0x80) { put((uint8_t)u, piece.state, 1); continue; }
            plain = was_plain && ((u >= 0x410 && u <= 0x44F) || u == 0x401 || u == 0x451);
            if (enc == TextEncoding::utf8 && u >= 0xE02E && u <= 0xE05F) {
                uint32_t m = u - 0xE000;
                if ((m >= '0' && m <= '9') || m == '_' || m == '.') {
                    marks = true;
                    if (m == '_') piece.state = (uint8_t)(piece.state | ATTR_UNDERLINE);
                    else if (m == '.') piece.state = (uint8_t)(piece.state & ~ATTR_UNDERLINE);
                    else piece.state = (uint8_t)((piece.state & ATTR_UNDERLINE) | ((m - '0') & ATTR_FONT_MASK));
                    continue;
                }
            }
            int b = u < WIDE_RAW_BYTE ? utf8_to_cp866(u) : -1;
            if (b >= 0x80) put((uint8_t)b, piece.state, b == 0xFF ? 2 : 1);
            else put_wide(u);
        }
        line_end = i;
        size_t j = i + 1;
        while (j < end && p[j] == 0) ++j;   // NUL bytes between CR and LF
        if (i < end && p[i] == '\r' && j < end && p[j] == '\n') i = j + 1;
        else if (i < n && (p[i] == '\n' || p[i] == '\r')) i += 1;
        else i = n;   // the end of the file (and a DOS end mark after it)
        size_t term = i - line_end;   // the line end as the file has it
        bool term_same = (form.line_end == LineEnd::crlf && term == 2 && p[line_end] == '\r') ||
                         (form.line_end == LineEnd::lf && term == 1 && p[line_end] == '\n') ||
                         (form.line_end == LineEnd::cr && term == 1 && p[line_end] == '\r');
        bool trailing_blank = line_end > start && p[line_end - 1] == ' ';
        flush();
        // Would the line come back as it was?
        bool same = false;
        if (nodes.size() == 1 && plain && !marks && term_same && !trailing_blank) {
            same = true;
        } else if (nodes.size() == 1 && !marks) {
            back.clear();
            encoding_line_out(form, nodes[0]->indent, nodes[0]->text, back, replaced);
            same = back.size() == i - start && std::memcmp(back.data(), p + start, back.size()) == 0;
        }
        if (!same) {
            Original o;
            o.bytes.assign((const char*)p + start, i - start);
            for (LineNode* node : nodes) o.pieces.emplace_back(node, node_key(node));
            st.originals[nodes[0]] = std::move(o);
        }
    }
}

void text_originals_clear(const TextBuffer* text) {
    auto it = states().find(text);
    if (it != states().end()) it->second.originals.clear();
}

const std::string* text_original_bytes(const LineNode* node, const TextBuffer* text, int& count) {
    auto& s = states();
    auto it = s.find(text);
    if (it == s.end()) return nullptr;
    auto o = it->second.originals.find(node);
    if (o == it->second.originals.end()) return nullptr;
    const LineNode* n = node;
    for (const auto& piece : o->second.pieces) {
        if (n != piece.first || node_key(n) != piece.second) return nullptr;
        n = n->next;
    }
    count = (int)o->second.pieces.size();
    return &o->second.bytes;
}

// ------------------------------------------------------------ writing

void encoding_line_out(const FileForm& form, int indent, const char* stored, std::string& out,
                       long& replaced) {
    out.append((size_t)indent, ' ');
    const unsigned char* s = (const unsigned char*)stored;
    const TextEncoding enc = form.encoding;
    const CodePage* page = enc == TextEncoding::cp1251 || enc == TextEncoding::koi8r ? &code_page(enc) : nullptr;
    auto put_byte_8bit = [&](uint8_t b866) {
        int t = page->from_cp866[b866];
        if (t < 0) { out += '?'; ++replaced; }
        else out += (char)t;
    };
    for (size_t i = 0; s[i];) {
        unsigned char b = s[i];
        if (b != STORED_ESCAPE) {
            if (enc == TextEncoding::utf8) {
                if (b < 0x80) {
                    size_t j = i + 1;
                    while (s[j] && s[j] < 0x80) ++j;
                    out.append((const char*)s + i, j - i);
                    i = j;
                    continue;
                }
                out.append(utf8_of.s[b], utf8_of.len[b]);
            } else if (page) {
                put_byte_8bit(b);
            } else {
                out += (char)b;
            }
            ++i;
            continue;
        }
        unsigned char d = s[i + 1];
        if ((d >= '0' && d <= '9') || d == '_' || d == '.') {
            if (enc == TextEncoding::utf8) put_utf8(out, 0xE000 + d);
            else if (page) ++replaced;   // the code page holds no marks
            else { out += (char)b; out += (char)d; }
            i += 2;
            continue;
        }
        if (stored_wide_slot(d) && s[i + 2]) {
            uint8_t cls = s[i + 2];
            uint32_t cp = wide_code_point(cls, d);
            i += 3;
            if (cp == 0) {   // a slot this run never gave: the class byte
                if (enc == TextEncoding::utf8) out.append(utf8_of.s[cls], utf8_of.len[cls]);
                else if (page) put_byte_8bit(cls);
                else out += (char)cls;
                continue;
            }
            if (enc == TextEncoding::utf8) { put_utf8(out, cp); continue; }
            if (cp >= WIDE_RAW_BYTE) { out += (char)(cp - WIDE_RAW_BYTE); continue; }   // the stray byte as it was
            if (page) {
                auto it = page->from_unicode.find(cp);
                if (it != page->from_unicode.end()) { out += (char)it->second; continue; }
                ++replaced;
                put_byte_8bit(wide_look_alike(cp));
                continue;
            }
            ++replaced;
            out += (char)wide_look_alike(cp);
            continue;
        }
        // The 0xFF character (doubled, or alone).
        if (enc == TextEncoding::utf8) out.append(utf8_of.s[0xFF], utf8_of.len[0xFF]);
        else if (page) put_byte_8bit(0xFF);
        else { out += (char)b; if (d == STORED_ESCAPE) out += (char)d; }
        i += d == STORED_ESCAPE ? 2 : 1;
    }
    out += line_end_bytes(form.line_end);
}

long encoding_unwritable(TextBuffer* text, const FileForm& form) {
    long replaced = 0;
    int32_t saved = text_line_no(text);
    text_move_top(text);
    std::string scratch;
    // CP866 and UTF-8 hold every plain character: only a line with an
    // escape (a character CP866 lacks) can lose one.
    const bool plain_fits = form.encoding == TextEncoding::cp866 || form.encoding == TextEncoding::utf8;
    while (text_has_line(text)) {
        int count = 0;
        if (plain_fits && !std::strchr(text->cur_line->text, (char)STORED_ESCAPE)) {
            text_next(text);
            continue;
        }
        if (!text_original_bytes(text->cur_line, text, count) || form.encoding != text_form(text).encoding) {
            scratch.clear();
            encoding_line_out(form, line_indent(text), text->cur_line->text, scratch, replaced);
        }
        text_next(text);
    }
    text_goto(text, saved);
    return replaced;
}

void utf8_put(std::string& out, uint32_t code_point) { put_utf8(out, code_point); }
long utf8_next(const unsigned char* p, size_t n, int& len) { return utf8_decode(p, n, len); }
