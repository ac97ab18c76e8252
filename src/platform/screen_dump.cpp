/*
 * Turns a snapshot of the screen into a plain text report and writes it to a file. The writer
 * takes the snapshot and passes it to the formatter, which works on that copy alone and touches
 * neither screen nor file.
 */
#include "platform/screen_dump.h"

#include <cstdio>

#include "platform/cp866.h"

const char* screen_dump_adapter_name(int adapter) {
    switch (adapter) {
    case ADAPTER_MDA: return "MDA";
    case ADAPTER_HERCULES: return "Hercules";
    case ADAPTER_CGA: return "CGA";
    default: return "EGA";
    }
}

std::string screen_dump_format(const ScreenSnapshot& s) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Room for up to three UTF-8 bytes a cell (80 * 3 = 240), then rows of 160 and 80 digits with
    // their newlines.
    out.reserve(25 * 240 + 25 * 161 + 25 * 81 + 100);
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) out += cp866_to_utf8(s.ch[r][c]);
        out += '\n';
    }
    out += "--\n";
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) {
            // High half first: attribute 0x1F becomes "1F".
            out += hex[s.attr[r][c] >> 4];
            out += hex[s.attr[r][c] & 15];
        }
        out += '\n';
    }
    char line[64];
    if (s.cursor_row >= 25 || s.cursor_row < 0 || s.cursor_col < 0 || s.cursor_col >= 80)
        out += "cursor hidden\n";
    else {
        std::snprintf(line, sizeof line, "cursor %d %d\n", s.cursor_row, s.cursor_col);
        out += line;
    }
    out += s.graphics ? "mode graphics\n" : "mode text\n";
    out += "adapter ";
    out += screen_dump_adapter_name(s.adapter);
    out += '\n';
    std::snprintf(line, sizeof line, "bells %u\n", unsigned(s.bells));
    out += line;
    out += "--\n";
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) out += hex[s.font[r][c] & 15];
        out += '\n';
    }
    return out;
}

bool screen_dump_write(const char* path) {
    static ScreenSnapshot snap;
    video_snapshot(snap);
    std::string text = screen_dump_format(snap);
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The file is closed even after a short write, and a failed close counts too, as buffered
    // bytes may reach the disk only then.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}
