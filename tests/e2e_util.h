// End-to-end runs of the real program: the skriban binary runs headless in a
// scratch directory with a key file, and the run's exit status, output and
// screen dump come back for the test to compare.
//
//     E2eOptions o;
//     o.keys = "hello{F10}";                 // key file, UTF-8
//     o.args = {"TEXT.TXT"};
//     o.files = {{"TEXT.TXT", "abc\r\n"}};   // put in the directory first
//     E2eRun r = e2e_run(o);
//     EXPECT_EQ(r.status, 0);
//     EXPECT_EQ(r.screen.row(3).substr(0, 5), "hello");
//     EXPECT_EQ(r.file("TEXT.TXT"), ...);    // bytes as written (CP866)
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A scratch directory, removed with everything in it when it goes away.
struct E2eDir {
    std::string path;
    E2eDir();
    ~E2eDir();
    E2eDir(const E2eDir&) = delete;
    E2eDir& operator=(const E2eDir&) = delete;
    void write(const std::string& name, std::string_view bytes) const;
    std::string read(const std::string& name) const;  // "" when missing
    bool exists(const std::string& name) const;
    std::string at(const std::string& name) const { return path + "/" + name; }
};

// The parsed --screen dump.
struct E2eScreen {
    bool valid = false;                  // a complete dump was read
    std::vector<std::string> rows;       // 25 rows of 80 cells, UTF-8
    std::vector<std::string> attr_hex;   // 25 lines of 160 hex digits
    std::vector<std::string> font_hex;   // 25 lines of 80 hex digits
    bool cursor_hidden = true;
    int cursor_row = -1, cursor_col = -1;
    bool graphics = false;
    std::string adapter;                 // "MDA", "Hercules", "CGA", "EGA"
    int bells = 0;
    std::string raw;                     // the whole dump as written

    const std::string& row(int r) const { return rows.at(size_t(r)); }
    // The cells [col, col + n) of a row as UTF-8 (one cell = one character).
    std::string cells(int r, int col, int n) const;
    uint8_t attr(int r, int c) const;    // attribute byte of a cell
    int font(int r, int c) const;        // font number 0..7
    bool underline(int r, int c) const;
    bool contains(std::string_view utf8) const;   // anywhere on a row
    int find_row(std::string_view utf8) const;    // first row holding it, -1
    std::string text() const;            // the 25 rows joined with '\n'
};
// Parses a dump; valid stays false when it is incomplete or malformed.
E2eScreen e2e_parse_screen(const std::string& dump);

struct E2eOptions {
    std::string keys;                    // the key file's content (UTF-8)
    std::vector<std::string> args;       // options and file names
    std::vector<std::pair<std::string, std::string>> files;  // written first
    std::vector<std::pair<std::string, std::string>> env;    // extra variables
    std::string clock = "2026-03-14 09:26:53";  // SKRIBAN_CLOCK; "" leaves it unset
    std::string adapter;                 // SKRIBAN_ADAPTER when not empty
    // SKRIBAN_DATA: the build's data directory unless set here; "none" sets
    // it empty (no data directory at all).
    std::string data_dir;
    bool screen = true;                  // ask for --screen
    int timeout_seconds = 60;
    const E2eDir* dir = nullptr;         // run in this directory (kept)
};

struct E2eRun {
    int status = -1;                     // exit status; -1 killed or not run
    bool timed_out = false;
    std::string out, err;                // standard output and error
    E2eScreen screen;
    std::map<std::string, std::string> files;  // regular files left in the directory
    // Files left in the user's own settings directory ($XDG_CONFIG_HOME/skriban,
    // a scratch directory of the run unless the test sets XDG_CONFIG_HOME).
    std::map<std::string, std::string> user_files;
    std::string user_file(const std::string& name) const {
        auto it = user_files.find(name);
        return it == user_files.end() ? "" : it->second;
    }
    std::string file(const std::string& name) const;  // "" when missing
    bool has_file(const std::string& name) const { return files.count(name) != 0; }
};

E2eRun e2e_run(const E2eOptions& options);

// UTF-8 to CP866 and back, for comparing written files.
std::string e2e_cp866(std::string_view utf8);
std::string e2e_utf8(std::string_view cp866);
