/*
 * Converts text between CP866 and UTF-8, with both directions resting on one 256-entry glyph
 * table. On first use the table is expanded into a ready UTF-8 string per byte and a reverse map
 * from code point to byte, which are only read afterwards. UTF-8 input is decoded one sequence at
 * a time, and a failure yields '?' instead of stopping the conversion. Results of CP866() live in
 * two maps under one mutex: one finds an entry by pointer, the other owns it by content.
 */
#include "platform/cp866.h"

#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

// Unicode of every CP866 byte as the PC draws it.
const uint16_t kGlyph[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    // 0x80: А..Я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    // 0xA0: а..п
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    // 0xB0: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0: р..я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    // 0xF0: Ё ё Є є Ї ї Ў ў ° ∙ · √ № ¤ ■ no-break space
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

struct Tables {
    // Every glyph is below 0x10000, so three bytes and the terminator fit: 0x2116 becomes E2 84 96
    // 00.
    char utf8[256][5];
    std::unordered_map<uint32_t, uint8_t> back;
    Tables() {
        for (int b = 0; b < 256; ++b) {
            uint32_t c = kGlyph[b];
            char* p = utf8[b];
            if (c < 0x80) {
                *p++ = char(c);
            } else if (c < 0x800) {
                *p++ = char(0xC0 | (c >> 6));
                *p++ = char(0x80 | (c & 0x3F));
            } else {
                *p++ = char(0xE0 | (c >> 12));
                *p++ = char(0x80 | ((c >> 6) & 0x3F));
                *p++ = char(0x80 | (c & 0x3F));
            }
            *p = 0;
            // 0x00 is left out because its glyph is the blank 0x0020, which belongs to byte 0x20.
            // Bytes 0x20-0x7E need no entry: utf8_to_cp866 answers ASCII before it looks here.
            if (b >= 0x80 || b == 0x7F || (b >= 0x01 && b < 0x20)) back.emplace(c, uint8_t(b));
        }
    }
};

const Tables& tables() {
    // Built on the first call, so it is ready even for callers that run during static
    // initialisation; the language makes that first call thread-safe.
    static const Tables t;
    return t;
}

// Decodes one UTF-8 sequence at s[i]; advances i.  Returns -1 when invalid.
long decode_utf8(std::string_view s, size_t& i) {
    unsigned char c = s[i++];
    if (c < 0x80) return c;
    int n;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) { n = 1; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { n = 2; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { n = 3; cp = c & 0x07; }
    else return -1;
    for (int k = 0; k < n; ++k) {
        // The offending byte is not consumed, so the next call starts on it: E2 41 gives '?' and
        // then 'A'.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    // Smallest code point allowed for n continuation bytes. It rejects overlong forms: C0 80
    // decodes to 0, below 0x80.
    static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    return long(cp);
}

struct Interned {
    std::string source;
    std::string converted;
};

std::mutex intern_mutex;
// Shortcut by pointer; the entries are owned by by_content, which never erases, so these pointers
// stay good.
std::unordered_map<const char*, Interned*> by_address;
std::map<std::string, std::unique_ptr<Interned>, std::less<>> by_content;

}  // namespace

const char* cp866_to_utf8(uint8_t b) { return tables().utf8[b]; }

int utf8_to_cp866(uint32_t codepoint) {
    if (codepoint < 0x80) return int(codepoint);
    const auto& back = tables().back;
    auto it = back.find(codepoint);
    return it == back.end() ? -1 : it->second;
}

std::string cp866_from_utf8(std::string_view utf8) {
    std::string out;
    // Each pass consumes at least one byte and emits exactly one, so this capacity is enough.
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        long cp = decode_utf8(utf8, i);
        int b = cp < 0 ? -1 : utf8_to_cp866(uint32_t(cp));
        out.push_back(b < 0 ? '?' : char(b));
    }
    return out;
}

std::string utf8_from_cp866(std::string_view cp866) {
    std::string out;
    out.reserve(cp866.size() * 2);
    // Unsigned, since a negative char would index outside the table.
    for (unsigned char b : cp866) {
        if (b < 0x20 || b == 0x7F) out.push_back(char(b));
        else out += tables().utf8[b];
    }
    return out;
}

std::string utf8_screen_from_cp866(std::string_view cp866) {
    std::string out;
    out.reserve(cp866.size() * 2);
    // Unlike utf8_from_cp866, 0x0A becomes the glyph U+25D9 here, not a line break.
    for (unsigned char b : cp866) out += tables().utf8[b];
    return out;
}

const char* CP866(const char* utf8) {
    if (!utf8) return "";
    std::lock_guard<std::mutex> lock(intern_mutex);
    auto a = by_address.find(utf8);
    // The same address may later hold other text, so the content is compared before the cached
    // result is used.
    if (a != by_address.end() && a->second->source == utf8) return a->second->converted.c_str();
    std::string_view text(utf8);
    auto c = by_content.find(text);
    Interned* entry;
    if (c != by_content.end()) {
        entry = c->second.get();
    } else {
        auto fresh = std::make_unique<Interned>();
        fresh->source = std::string(text);
        fresh->converted = cp866_from_utf8(text);
        // Taken before the move below empties fresh.
        entry = fresh.get();
        by_content.emplace(fresh->source, std::move(fresh));
    }
    // Also redirects an address whose text has changed; the former entry survives, and so do
    // pointers already handed out.
    by_address[utf8] = entry;
    return entry->converted.c_str();
}

uint32_t cp866_unicode(uint8_t b) { return kGlyph[b]; }
