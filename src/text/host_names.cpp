/*
 * Converts file names between the host's bytes and the CP866 text of screen and prompt. Names
 * coming from the host are first tested as UTF-8 in full, and a single bad sequence makes the
 * whole name count as CP866 bytes. Characters outside CP866 travel inline as 0xFF escapes in the
 * offered form, but come back from a typed answer as a byte plus a slot in the attribute beside
 * it.
 */
#include "text/host_names.h"

#include "platform/cp866.h"
#include "text/encoding.h"
#include "text/wide_chars.h"

namespace {

bool valid_utf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    for (size_t i = 0; i < s.size();) {
        int len = 1;
        if (utf8_next(p + i, s.size() - i, len) < 0) return false;
        i += size_t(len);
    }
    return true;
}

// Calls `each` with every code point of a valid UTF-8 name (false beside
// it), or with every byte of any other name (true beside it).
template <class F>
void for_each_character(std::string_view host, F each) {
    const auto* p = reinterpret_cast<const unsigned char*>(host.data());
    // Testing the whole name before the first call means `each` sees either code points or raw
    // bytes, never a mix.
    if (!valid_utf8(host)) {
        for (size_t i = 0; i < host.size(); ++i) each(uint32_t(p[i]), true);
        return;
    }
    for (size_t i = 0; i < host.size();) {
        int len = 1;
        long c = utf8_next(p + i, host.size() - i, len);
        each(uint32_t(c), false);
        i += size_t(len);
    }
}

bool control(uint32_t c) { return c < 0x20 || c == 0x7F; }

}  // namespace

std::string host_name_shown(std::string_view host) {
    std::string out;
    for_each_character(host, [&](uint32_t c, bool byte) {
        if (control(c)) { out += '?'; return; }
        if (byte) { out += char(c); return; }
        int b = utf8_to_cp866(c);
        out += char(b >= 0 ? b : wide_look_alike(c));
    });
    return out;
}

std::string host_name_utf8(std::string_view host) {
    return valid_utf8(host) ? std::string(host) : utf8_from_cp866(host);
}

std::string host_name_offered(std::string_view host) {
    std::string out;
    for_each_character(host, [&](uint32_t c, bool byte) {
        int b = byte ? int(c) : utf8_to_cp866(c);
        // Overrides the converted value, so a control character can't reach the escape branch
        // below: 0x0A goes out as '?', while a raw byte 0xFF gives b = 255 and goes out as FF FF.
        if (control(c)) b = '?';
        if (b >= 0) {
            out += char(b);
            if (b == 0xFF) out += char(b);   // 0xFF starts an escape in the stored form
            return;
        }
        uint8_t cls = 0;
        int slot = 0;
        if (wide_intern(c, cls, slot)) {
            out += '\xFF';
            out += char(slot);
            out += char(cls);
        } else {
            out += char(wide_look_alike(c));
        }
    });
    return out;
}

std::string host_name_typed(const char* chars, const uint8_t* attrs) {
    const bool utf8 = encoding_new_text_form().encoding == TextEncoding::utf8;
    std::string out;
    for (size_t i = 0; chars[i]; ++i) {
        uint8_t b = uint8_t(chars[i]);
        int slot = attr_wide_slot(attrs[i]);
        uint32_t c = slot ? wide_code_point(b, slot) : 0;
        // A slot with no code point behind it falls through, and b is then treated as an ordinary
        // CP866 character.
        if (slot && c) {
            if (utf8) utf8_put(out, c);
            else out += char(c >= WIDE_RAW_BYTE ? uint8_t(c - WIDE_RAW_BYTE) : wide_look_alike(c));
        } else if (utf8 && b >= 0x80) {
            utf8_put(out, cp866_unicode(b));
        } else {
            // Bytes below 0x80 are the same in both encodings; higher ones get here only when the
            // answer is CP866.
            out += char(b);
        }
    }
    return out;
}
