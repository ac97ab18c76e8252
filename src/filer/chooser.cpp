#include "filer/chooser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "filer/expand_file.h"
#include "keyboard/keyboard.h"
#include "platform/cp866.h"
#include "platform/pc.h"
#include "screen/status.h"
#include "screen/window.h"
#include "base/messages.h"
#include "text/heap.h"
#include "text/host_names.h"

namespace {

std::string chooser_result;      // what choose_file returns
std::string chosen_name;         // the name ENTER took, "" after ESC
std::string start_directory;     // made current again when the chooser ends
std::string window_title;        // define_window keeps the pointer

// A cut name part or extension ends in this mark; the entry is chosen whole.
constexpr char CUT_MARK = '\x10';

bool is_directory(const FileEntry* e) { return (e->attr & DOS_ATTR_DIRECTORY) != 0; }

// The name part and the extension: split at the first '.', except "..",
// which is all name.
void split_entry_name(const std::string& n, std::string& base, std::string& ext) {
    size_t dot = n == ".." ? std::string::npos : n.find('.');
    if (dot == std::string::npos) {
        base = n;
        ext.clear();
    } else {
        base = n.substr(0, dot);
        ext = n.substr(dot + 1);
    }
}

std::string ascii_lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Sort key order: extension, then name part; letters compared without case
// first, so that "B.TXT" and "a.txt" fall in alphabetical order, then as
// stored bytes so that the order never depends on the search order.
bool entry_key_less(const FileEntry* a, const FileEntry* b) {
    std::string ab, ae, bb, be;
    split_entry_name(a->name, ab, ae);
    split_entry_name(b->name, bb, be);
    int c = ascii_lower(ae).compare(ascii_lower(be));
    if (c == 0) c = ascii_lower(ab).compare(ascii_lower(bb));
    if (c == 0) c = ae.compare(be);
    if (c == 0) c = ab.compare(bb);
    return c < 0;
}

// Appends one found entry; false when the heap had no room.
bool list_append(FileList& list, const DosFind& f) {
    size_t n = f.name.size();
    void* block = mem_alloc_raw(uint32_t(sizeof(FileEntry) + n));
    if (!block) return false;
    FileEntry* e = static_cast<FileEntry*>(block);
    e->attr = f.attr;
    e->time = f.time;
    e->date = f.date;
    e->size = f.size;
    std::memcpy(e->name, f.name.c_str(), n + 1);
    e->next = nullptr;
    e->prev = list.last;
    if (list.last) list.last->next = e;
    else list.first = e;
    list.last = e;
    ++list.count;
    return true;
}

void notice_no_memory() {
    blink_message_until_key(pick_message(CP866("Нет памяти для работы файлера"), "No memory for filer"));
}

// The text of a cell.  A name that fits the 8+3 form shows its name part
// from column 0 and its extension from column 9; a longer one is shown
// whole from column 0, and what does not fit the cell's 12 characters is
// cut, the last one becoming the mark.  Names are stored as the host has
// them (UTF-8 as a rule) and shown in the program's code page.
std::string cell_text(const FileEntry* e) {
    const std::string shown = host_name_shown(e->name);
    std::string base, ext;
    split_entry_name(shown, base, ext);
    std::string cell(FILE_CELL_MARK, ' ');
    const size_t base_room = FILE_CELL_EXT_COL - 1, ext_room = FILE_CELL_MARK - FILE_CELL_EXT_COL;
    if (!ext.empty() && base.size() <= base_room && ext.size() <= ext_room) {
        cell.replace(0, base.size(), base);
        cell.replace(FILE_CELL_EXT_COL, ext.size(), ext);
    } else if (shown.size() <= size_t(FILE_CELL_MARK)) {
        cell.replace(0, shown.size(), shown);
    } else {
        cell.replace(0, FILE_CELL_MARK - 1, shown, 0, FILE_CELL_MARK - 1);
        cell[FILE_CELL_MARK - 1] = CUT_MARK;
    }
    // 0xFF starts an escape in screen output; doubled it is one character.
    std::string out;
    for (char c : cell) {
        out += c;
        if (uint8_t(c) == 0xFF) out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// What the chooser is for, on the message line.
void chooser_show_heading() {
    show_top_message(
        CP866("░░░░░░░░░░░░░░░░░░░░ Выберите файл для загрузки в текущее окно ░░░░░░░░░░░░░░░░░"),
        CP866("░░░░░░░░░░░░░░░░░ Select file for loading into the current window ░░░░░░░░░░░░░░"));
}

// The message line: the full name of the entry under the cursor when its
// cell cannot show all of it (a name longer than the line keeps its end,
// after a left-pointing mark), else what the chooser is for.
void show_cursor_name(const FileEntry* e, bool& shown_name) {
    std::string name = host_name_shown(e->name);
    std::string base, ext;
    split_entry_name(name, base, ext);
    const bool whole = name.size() <= size_t(FILE_CELL_MARK) ||
                       (!ext.empty() && base.size() < size_t(FILE_CELL_EXT_COL) &&
                        ext.size() <= size_t(FILE_CELL_MARK - FILE_CELL_EXT_COL));
    if (whole) {
        if (shown_name) chooser_show_heading();
        shown_name = false;
        return;
    }
    const size_t room = SCREEN_COLS - 4;
    if (name.size() > room) name = "\x11" + name.substr(name.size() - (room - 1));
    std::string line = "\xB0 ";
    for (char c : name) {
        line += c;
        if (uint8_t(c) == 0xFF) line += c;   // one character, not an escape
    }
    line += ' ';
    while (line.size() < size_t(SCREEN_COLS)) line += '\xB0';
    show_message_line(line.c_str());
    shown_name = true;
}

// The listing, freed when the grid is left by any way (also an error).
struct ListingHolder {
    FileList list;
    ~ListingHolder() { file_list_free(list); }
};

struct Grid {
    int16_t rows, columns;
    std::vector<FileEntry*> entries;
    int32_t first_shown = 0;   // index of the entry in the first cell
    int32_t cursor = 0;        // index of the entry under the cursor
    int32_t cells() const { return int32_t(rows) * columns; }
};

void grid_show_page(const Grid& g) {
    for (int32_t k = 0; k < g.cells(); ++k) {
        int16_t r = int16_t(k % g.rows), c = int16_t((k / g.rows) * FILE_CELL_WIDTH);
        window_clear_cells(r, c, FILE_CELL_WIDTH);
        int32_t i = g.first_shown + k;
        if (i < int32_t(g.entries.size())) window_write_text(r, c, cell_text(g.entries[size_t(i)]).c_str());
    }
}

// The cell of the cursor; false (after the console line and a key) when it
// lies outside the grid, which the moves below never let happen.
bool grid_cursor_cell(const Grid& g, int16_t& row, int16_t& col) {
    int32_t k = g.cursor - g.first_shown;
    row = int16_t(k >= 0 ? k % g.rows : -1);
    col = int16_t(k >= 0 ? k / g.rows : -1);
    if (k >= 0 && row < g.rows && col < g.columns) return true;
    char line[64];
    std::snprintf(line, sizeof line, "ERR: f_row = %d, f_col = %d ", row, col);
    dos_console_write(line);
    get_key();
    return false;
}

int grid_empty_listing() {
    window_write_text(0, 0, pick_message(CP866("Нет файлов (или каталог не читается)"),
                                         "No files (or the directory cannot be read)"));
    window_write_text(1, 0, pick_message(CP866("ESC - возврат"), "ESC - return"));
    hide_cursor();
    KeyCode k = get_key();
    chosen_name.clear();
    return k == KEY_ESC ? 0 : -1;
}

}  // namespace

void file_list_free(FileList& list) {
    FileEntry* e = list.first;
    while (e) {
        FileEntry* next = e->next;
        mem_free(e);
        e = next;
    }
    list = FileList{};
}

FileList file_list_build(const char* pattern) {
    FileList list;
    DosFind f;
    // The files that match.
    for (int rc = dos_find_first(pattern, 0, f); rc == 0; rc = dos_find_next(f)) {
        if (f.attr & DOS_ATTR_DIRECTORY) continue;
        if (!list_append(list, f)) {
            notice_no_memory();
            break;
        }
    }
    dos_find_close(f);
    // Every subdirectory but ".".
    for (int rc = dos_find_first("*.*", DOS_ATTR_DIRECTORY, f); rc == 0; rc = dos_find_next(f)) {
        if (!(f.attr & DOS_ATTR_DIRECTORY) || f.name == ".") continue;
        if (!list_append(list, f)) {
            notice_no_memory();
            break;
        }
    }
    dos_find_close(f);
    // Sorted, equal keys in search order.
    std::vector<FileEntry*> v;
    v.reserve(size_t(list.count));
    for (FileEntry* e = list.first; e; e = e->next) v.push_back(e);
    std::stable_sort(v.begin(), v.end(), entry_key_less);
    list.first = list.last = nullptr;
    for (FileEntry* e : v) {
        e->prev = list.last;
        e->next = nullptr;
        if (list.last) list.last->next = e;
        else list.first = e;
        list.last = e;
    }
    return list;
}

int file_grid_run(const char* pattern, const char* select) {
    ListingHolder holder;
    holder.list = file_list_build(pattern ? pattern : "*.*");
    Grid g;
    g.rows = std::max<int16_t>(1, screen_window.height);
    g.columns = std::max<int16_t>(1, int16_t(screen_window.width / FILE_CELL_WIDTH));
    for (FileEntry* e = holder.list.first; e; e = e->next) g.entries.push_back(e);
    if (g.entries.empty()) return grid_empty_listing();
    const int32_t count = int32_t(g.entries.size());

    // The cursor on the entry named by select (a name or a path ending in
    // one), within the first page when it lies there, else in the last cell.
    if (select && *select) {
        std::string s = select;
        for (int32_t i = 0; i < count; ++i) {
            std::string n = g.entries[size_t(i)]->name;
            bool match = s == n;
            if (!match && s.size() > n.size() && s.compare(s.size() - n.size(), n.size(), n) == 0) {
                char before = s[s.size() - n.size() - 1];
                match = before == '/' || before == ':';
            }
            if (match) {
                g.cursor = i;
                g.first_shown = i < g.cells() ? 0 : i - g.cells() + 1;
                break;
            }
        }
    }
    grid_show_page(g);
    bool name_on_message_line = true;   // the heading is drawn again at the start
    for (;;) {
        show_cursor_name(g.entries[size_t(g.cursor)], name_on_message_line);
        int16_t row = 0, col = 0;
        if (!grid_cursor_cell(g, row, col)) {
            g.first_shown = g.cursor;
            grid_show_page(g);
            continue;
        }
        const int16_t x = int16_t(col * FILE_CELL_WIDTH);
        window_invert_cells(row, x, FILE_CELL_MARK);
        window_set_cursor(row, x);
        hide_cursor();
        KeyCode key = get_key();
        window_invert_cells(row, x, FILE_CELL_MARK);
        const int32_t k = g.cursor - g.first_shown;
        bool moved_page = false;
        switch (key) {
        case KEY_DOWN:
            if (g.cursor + 1 >= count) break;
            ++g.cursor;
            if (k == g.cells() - 1) {
                ++g.first_shown;
                moved_page = true;
            }
            break;
        case KEY_UP:
            if (g.cursor == 0) break;
            --g.cursor;
            if (k == 0) {
                --g.first_shown;
                moved_page = true;
            }
            break;
        case KEY_RIGHT:
            if (g.cursor + g.rows >= count) break;
            g.cursor += g.rows;
            if (col == g.columns - 1) {
                g.first_shown += g.rows;
                moved_page = true;
            }
            break;
        case KEY_LEFT:
            if (col > 0) {
                g.cursor -= g.rows;
            } else {
                int32_t back = std::min<int32_t>(g.rows, g.first_shown);
                if (back == 0) break;
                g.first_shown -= back;
                g.cursor -= back;
                moved_page = true;
            }
            break;
        case KEY_HOME:
            moved_page = g.first_shown != 0;
            g.first_shown = g.cursor = 0;
            break;
        case KEY_END: {
            int32_t first = std::max<int32_t>(0, count - g.cells());
            moved_page = g.first_shown != first;
            g.first_shown = first;
            g.cursor = count - 1;
            break;
        }
        case KEY_PLUS:
            start_directory = dos_get_cwd();
            break;
        case KEY_ENTER: {
            const FileEntry* e = g.entries[size_t(g.cursor)];
            chosen_name = e->name;
            return is_directory(e) ? -1 : 1;
        }
        case KEY_ESC:
            chosen_name.clear();
            return 0;
        default:
            break;
        }
        if (moved_page) grid_show_page(g);
    }
}

const char* file_chosen_name() { return chosen_name.c_str(); }

const char* file_start_directory() { return start_directory.c_str(); }

namespace {

// Puts the start directory (or the one PLUS fixed) back, also when an error
// unwinds through the chooser.
struct DirectoryRestorer {
    bool armed = false;
    ~DirectoryRestorer() {
        if (armed && !start_directory.empty()) dos_chdir(start_directory.c_str());
    }
};

// What the chooser is for and its keys, on rows 0 and 1.
void chooser_show_keys() {
    chooser_show_heading();
    show_second_message(
        CP866("░░░ Стрелки-движение, ВВОД-выбор файла, ESC-возврат, ПЛЮС-фиксация каталога ░░░░"),
        CP866("░ Arrows-move cursor, ENTER-selects file, ESC-return into window, PLUS-fix dir ░"));
}

bool has_wildcards(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

}  // namespace

const char* choose_file(const char* p, int16_t row, int16_t column, int16_t rows, int16_t columns,
                        uint8_t colour) {
    std::string given = p ? p : "";
    chooser_result.clear();
    chosen_name.clear();
    const char* full = expand_file_name(given.c_str());
    if (!given.empty() && dos_file_exists(full)) {
        chooser_result = full;
        return chooser_result.c_str();
    }
    chooser_show_keys();

    start_directory = dos_get_cwd();
    DirectoryRestorer restore;
    restore.armed = true;

    // The pattern's directory becomes current; the pattern keeps its last
    // step only.  No pattern at all means every file.
    if (given.empty()) given = "*.*";
    size_t slash = given.rfind('/');
    std::string dir = slash == std::string::npos ? "" : given.substr(0, slash + 1);
    std::string pattern = slash == std::string::npos ? given : given.substr(slash + 1);
    if (!has_wildcards(pattern)) return chooser_result.c_str();
    if (!dir.empty()) {
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        if (dos_chdir(dir.c_str()) != 0) return chooser_result.c_str();
    }

    rows = std::max<int16_t>(1, rows);
    columns = std::max<int16_t>(1, columns);
    const int16_t width = int16_t(columns * FILE_CELL_WIDTH);
    WindowState caller;
    save_window_state(&caller);
    window_title = pattern;
    std::string select;
    std::string here;
    int rc = 0;
    for (;;) {
        here = dos_get_cwd();
        define_window(window_title.c_str(), frame_single | show_title, row, column, rows, width, colour,
                      row, column, int16_t(row + rows - 1), int16_t(column + width - 1),
                      std::max<int16_t>(0, int16_t(row - 1)), std::max<int16_t>(0, int16_t(column - 1)),
                      std::min<int16_t>(SCREEN_ROWS - 1, int16_t(row + rows)),
                      std::min<int16_t>(SCREEN_COLS - 1, int16_t(column + width)));
        draw_window();
        rc = file_grid_run(pattern.c_str(), select.c_str());
        if (rc != -1) break;
        std::string dir_name = chosen_name;
        if (dir_name.empty()) continue;   // an empty listing shown again
        if (dos_chdir(dir_name.c_str()) != 0) {
            message_wait_key(CP866("Нет доступа к каталогу"), "The directory cannot be entered");
            chooser_show_keys();
            select = dir_name;
            continue;
        }
        select = dir_name == ".." ? here : "..";
    }
    if (rc == 1) {
        chooser_result = here;
        if (chooser_result.empty() || chooser_result.back() != '/') chooser_result += '/';
        chooser_result += chosen_name;
    }
    restore_window_state(&caller);
    return chooser_result.c_str();
}
