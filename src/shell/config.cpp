#include "shell/config.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "editor/edit_loop.h"
#include "platform/pc.h"
#include "base/print_units.h"
#include "base/data_files.h"
#include "base/trust.h"
#include "base/settings.h"
#include "base/windows.h"
#include "text/text_store.h"


enum { CONFIG_NUMBERS = 20 };

static void put_numbers(std::string& out, const long* v, int n, const char* format) {
    char cell[32];
    for (int i = 0; i < n; i++) {
        std::snprintf(cell, sizeof cell, format, v[i]);
        out += cell;
    }
    out += "\r\n";
}

// Writes the bytes into a new file; false when any step fails (`created`
// tells whether the file could be created at all).
static bool write_whole(const char* path, const std::string& out, bool* created = nullptr) {
    int h = dos_create(path);
    if (created) *created = h >= 0;
    if (h < 0) return false;
    bool ok = dos_write(h, out.data(), (long)out.size()) == (long)out.size();
    if (ok && dos_flush(h) != 0) ok = false;
    if (dos_close(h) != 0) ok = false;
    return ok;
}

// The old configuration stays whole until the new one is on the disk: the
// new lines go into name.$$$ first, which then takes the old file's place,
// so a full disk leaves the file as it was.  A file that may not be written
// is left alone, as before; a symbolic link is written through, and so is a
// file in a directory where no new file can be made.
static int config_write_file(const char* path, const std::string& out) {
    struct stat st;
    bool exists = lstat(path, &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) return write_whole(path, out) ? 1 : 0;
    if (exists && !S_ISREG(st.st_mode)) return 0;
    if (exists) {
        int h = dos_open(path, DOS_WRITE);
        if (h < 0) return 0;
        dos_close(h);
    }
    std::string temporary = std::string(path) + ".$$$";
    bool created = false;
    if (!write_whole(temporary.c_str(), out, &created)) {
        if (!created) return write_whole(path, out) ? 1 : 0;
        dos_delete(temporary.c_str());
        return 0;
    }
    if (exists) chmod(temporary.c_str(), st.st_mode & 07777);
    if (exists) dos_delete(path);
    if (dos_rename(temporary.c_str(), path) != 0) {
        // The new lines go straight into the file then.
        bool ok = write_whole(path, out);
        if (exists) chmod(path, st.st_mode & 07777);
        dos_delete(temporary.c_str());
        return ok ? 1 : 0;
    }
    dos_sync_directory_of(path);
    return 1;
}

int config_save_to(const char* path) {
    std::string out;
    long first[CONFIG_NUMBERS] = {CONFIG_MARK, settings.message_language, run_state.graphics_mode, settings.latin_layout,
                                  settings.insert_mode, settings.print_destination, settings.print_left_field, settings.print_quality,
                                  settings.print_font_set, settings.print_paper_kind, settings.spelling_wanted};
    for (int i = 11; i < CONFIG_NUMBERS; i++) first[i] = -1;
    put_numbers(out, first, CONFIG_NUMBERS, " %ld");

    // The ruler is normalised in place: '!' stays, anything else becomes '.'.
    int n = 0;
    while (n < TAB_RULER_MAX && settings.tab_ruler[n]) {
        if (settings.tab_ruler[n] != '!') settings.tab_ruler[n] = '.';
        n++;
    }
    settings.tab_ruler[n] = 0;
    out += settings.tab_ruler;
    out += "\r\n";

    for (int w = 0; w < WINDOW_COUNT; w++) {
        const WindowSlot& s = window_table.slots[w];
        const TextBuffer* t = s.text;
        long v[CONFIG_NUMBERS] = {w + 1, s.top, s.left, s.height, s.width, s.background,
                                  s.foreground};
        if (t) {
            v[7] = (t->flags & TEXT_DOC_MODE) ? 1 : 0;
            v[8] = (t->flags & TEXT_HYPHENATE) ? 1 : 0;
            v[9] = (t->flags & TEXT_JUSTIFY) ? 1 : 0;
            v[10] = t->first_indent;
            v[11] = t->left_margin;
            v[12] = t->right_margin;
            v[13] = t->first_page;
            v[14] = t->print_width_mm;
            v[15] = t->page_height;
            v[16] = t->line_spacing;
        }
        v[17] = v[18] = v[19] = -1;
        put_numbers(out, v, CONFIG_NUMBERS, " %2ld");
    }
    out += settings.printer_driver_name;
    out += "\r\n";

    return config_write_file(path, out);
}

namespace {
// Where the configuration was read from; config_save writes it back there.
struct ConfigPlace {
    std::string loaded_from;  // "" before a file was accepted
};
ConfigPlace config_place;
}  // namespace

int config_save() {
    std::string path = data_user_save_path("SETUP.SKR", config_place.loaded_from);
    int ok = config_save_to(path.c_str());
    if (ok) {
        config_place.loaded_from = path;
        data_files_forget();
    }
    return ok;
}

void config_reset() {
    config_place = ConfigPlace{};
}

// The rest of the current line is skipped (its line end included).
static void skip_line(DataStream* s) {
    int c;
    while ((c = data_getc(s)) >= 0 && c != '\n') {}
}

// One whole line without its line end; the first `keep` characters are
// kept, the rest of the line is read and dropped.  False at the end.
static bool read_line(DataStream* s, std::string& out, size_t keep) {
    out.clear();
    int c = data_getc(s);
    if (c < 0) return false;
    while (c >= 0 && c != '\n') {
        if (out.size() < keep) out += (char)c;
        c = data_getc(s);
    }
    return true;
}

// Twenty signed decimal numbers from one line; false unless all convert.
static bool line_numbers(const std::string& line, long* v) {
    const char* p = line.c_str();
    for (int i = 0; i < CONFIG_NUMBERS; i++) {
        while (*p == ' ' || *p == '\t' || *p == '\v' || *p == '\f') p++;
        bool negative = false;
        if (*p == '-' || *p == '+') { negative = (*p == '-'); p++; }
        if (*p < '0' || *p > '9') return false;
        long x = 0;
        while (*p >= '0' && *p <= '9') {
            if (x < 100000000L) x = x * 10 + (*p - '0');
            p++;
        }
        v[i] = negative ? -x : x;
    }
    return true;
}

void config_load(const char* name) {
    settings.config_screen_mode = run_state.graphics_mode;
    // Only a file that the user (or root) owns and no one else may write.
    std::string path = data_file_find(name);
    if (path.empty() || !trust_file_usable(path)) return;
    DataStream* s = data_open_path(path.c_str());
    if (!s) return;
    long first[CONFIG_NUMBERS];
    for (int i = 0; i < CONFIG_NUMBERS; i++) {
        if (!data_read_int(s, &first[i])) { data_close(s); return; }
    }
    if (first[0] != CONFIG_MARK) { data_close(s); return; }
    config_place.loaded_from = path;
    settings.message_language = (int16_t)first[1];
    settings.config_screen_mode = (int16_t)first[2];
    settings.latin_layout = (int16_t)first[3];
    settings.insert_mode = (uint8_t)first[4];
    settings.print_destination = (int16_t)first[5];
    settings.print_left_field = (int16_t)first[6];
    settings.print_quality = (int16_t)first[7];
    settings.print_font_set = (int16_t)first[8];
    settings.print_paper_kind = (int16_t)first[9];
    settings.spelling_wanted = (int16_t)first[10];
    skip_line(s);

    std::string line;
    if (read_line(s, line, TAB_RULER_MAX)) {
        // In memory the ruler holds '!' and blanks.
        std::memset(settings.tab_ruler, 0, sizeof settings.tab_ruler);
        for (size_t i = 0; i < line.size(); i++) settings.tab_ruler[i] = line[i] == '!' ? '!' : ' ';
    }

    for (int w = 0; w < WINDOW_COUNT; w++) {
        WindowSlot& slot = window_table.slots[w];
        slot.file_name[0] = 0;
        slot.modified = 0;
    }
    for (int w = 0; w < WINDOW_COUNT; w++) {
        if (!read_line(s, line, 4096)) break;
        long v[CONFIG_NUMBERS];
        if (!line_numbers(line, v) || v[0] != w + 1) continue;
        WindowSlot& slot = window_table.slots[w];
        slot.top = (uint8_t)v[1];
        slot.left = (uint8_t)v[2];
        slot.height = (uint8_t)v[3];
        slot.width = (uint8_t)v[4];
        slot.background = (uint8_t)v[5];
        slot.foreground = (uint8_t)v[6];
        if (TextBuffer* t = slot.text) {
            t->flags = (uint8_t)((v[7] ? TEXT_DOC_MODE : 0) | (v[9] ? TEXT_JUSTIFY : 0) |
                                 (v[8] ? TEXT_HYPHENATE : 0));
            t->first_indent = (int8_t)v[10];
            t->left_margin = (uint8_t)v[11];
            t->right_margin = (uint8_t)v[12];
            t->first_page = (int16_t)v[13];
            t->print_width_mm = (int16_t)v[14];
            t->page_height = (uint8_t)v[15];
            t->line_spacing = (uint8_t)v[16];
        }
    }
    if (read_line(s, line, sizeof settings.printer_driver_name - 1)) {
        std::memcpy(settings.printer_driver_name, line.data(), line.size());
        settings.printer_driver_name[line.size()] = 0;
    }
    data_close(s);
}
