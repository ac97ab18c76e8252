/*
 * Runs the program in a child process and gathers what it leaves behind for a test to compare.
 * e2e_run writes the key script and input files, builds arguments and environment, forks, polls
 * against a deadline, then copies output, dump and files into an E2eRun before its temporary
 * directories are deleted. E2eDir ties a directory's life to an object. e2e_parse_screen turns the
 * dump text into an E2eScreen, whose accessors index the rows it stored, so a test checks valid
 * before trusting them.
 */
#include "e2e_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "platform/cp866.h"

extern char** environ;

namespace {

// Works depth first, because rmdir only removes an empty directory. Failures are ignored: this
// runs from a destructor, which has no way to report them.
void remove_tree(const std::string& path) {
    DIR* d = ::opendir(path.c_str());
    if (d) {
        while (struct dirent* e = ::readdir(d)) {
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
            std::string p = path + "/" + e->d_name;
            struct stat st;
            // lstat does not follow links, so a symbolic link to a directory is unlinked itself
            // and the tree it points to stays untouched.
            if (::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) remove_tree(p);
            else ::unlink(p.c_str());
        }
        ::closedir(d);
    }
    ::rmdir(path.c_str());
}

std::string make_temp_dir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/skriban-e2e-XXXXXX";
    // mkdtemp overwrites the six X's in place, so it needs a writable, zero-terminated copy of the
    // template.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!::mkdtemp(buf.data())) throw std::runtime_error("e2e: cannot create a scratch directory");
    return buf.data();
}

std::string read_all(const std::string& path, bool* found = nullptr) {
    std::ifstream f(path, std::ios::binary);
    // The flag tells a missing file from an empty one, since both give an empty string.
    if (found) *found = bool(f);
    if (!f) return "";
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void write_all(const std::string& path, std::string_view bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    // Checked after the write, so a failed open is caught here too: it leaves the stream in a
    // failed state and the write does nothing.
    if (!f) throw std::runtime_error("e2e: cannot write " + path);
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The cells of one UTF-8 row: one string per character.
std::vector<std::string> utf8_cells(const std::string& row) {
    std::vector<std::string> out;
    for (size_t i = 0; i < row.size();) {
        size_t n = 1;
        // Unsigned, because a plain char may be negative for bytes from 0x80 up and would fail all
        // the comparisons below. The lead byte gives the length: 0xE2 falls in the 0xE0 range, so
        // three bytes make one cell.
        unsigned char c = row[i];
        if (c >= 0xF0) n = 4;
        else if (c >= 0xE0) n = 3;
        else if (c >= 0xC0) n = 2;
        // substr stops at the end of the row, so a character cut short there becomes a shorter
        // last cell.
        out.push_back(row.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

// ------------------------------------------------------------- E2eDir
E2eDir::E2eDir() : path(make_temp_dir()) {}
E2eDir::~E2eDir() { remove_tree(path); }
void E2eDir::write(const std::string& name, std::string_view bytes) const { write_all(at(name), bytes); }
std::string E2eDir::read(const std::string& name) const { return read_all(at(name)); }
// Directories count as well as files. A link whose target is gone does not, because stat follows
// it.
bool E2eDir::exists(const std::string& name) const {
    struct stat st;
    return ::stat(at(name).c_str(), &st) == 0;
}

// ---------------------------------------------------------- E2eScreen
std::string E2eScreen::cells(int r, int col, int n) const {
    std::vector<std::string> c = utf8_cells(row(r));
    std::string out;
    // Columns outside the row are skipped, not padded: col 78 with n 5 gives cells 78 and 79 only,
    // and col -1 with n 3 gives cells 0 and 1.
    for (int i = col; i < col + n && i < int(c.size()); ++i)
        if (i >= 0) out += c[size_t(i)];
    return out;
}

uint8_t E2eScreen::attr(int r, int c) const {
    const std::string& line = attr_hex.at(size_t(r));
    // Two digits per cell, high one first: cell 3 uses digits 6 and 7, and "1F" there gives 1 * 16
    // + 15 = 31. An index past the end throws from at().
    return uint8_t(hex_digit(line.at(size_t(2 * c))) * 16 + hex_digit(line.at(size_t(2 * c + 1))));
}

// One digit holds both properties: the low three bits are the font, bit 3 is the underline. 'B' is
// 11, so font 3, underlined.
int E2eScreen::font(int r, int c) const { return hex_digit(font_hex.at(size_t(r)).at(size_t(c))) & 7; }
bool E2eScreen::underline(int r, int c) const { return (hex_digit(font_hex.at(size_t(r)).at(size_t(c))) & 8) != 0; }

bool E2eScreen::contains(std::string_view utf8) const { return find_row(utf8) >= 0; }

// Rows are searched one at a time, so text that runs on from one row to the next is not found.
int E2eScreen::find_row(std::string_view utf8) const {
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r].find(utf8) != std::string::npos) return int(r);
    return -1;
}

std::string E2eScreen::text() const {
    std::string out;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (r) out += '\n';
        out += rows[r];
    }
    return out;
}

E2eScreen e2e_parse_screen(const std::string& dump) {
    E2eScreen s;
    // Kept before any check, so a test can print the dump even when parsing gives up. An early
    // return may also leave some rows filled in, with valid still false.
    s.raw = dump;
    std::vector<std::string> lines;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // 25 rows, "--", 25 attribute rows, 4 state lines, "--", 25 font rows.
    if (lines.size() < 80 || lines[25] != "--" || lines[55] != "--") return s;
    for (int r = 0; r < 25; ++r) {
        // Counts characters, not bytes: box-drawing characters take three bytes each in UTF-8, so
        // the byte length says nothing about the width.
        if (utf8_cells(lines[size_t(r)]).size() != 80) return s;
        s.rows.push_back(lines[size_t(r)]);
    }
    // Attribute rows start at index 26, after the 25 text rows and a separator; the state lines
    // follow at 51 to 54 and the font rows start at 56.
    for (int r = 0; r < 25; ++r) {
        const std::string& l = lines[size_t(26 + r)];
        if (l.size() != 160) return s;
        // Digits are checked here because attr() and font() use the result of hex_digit without
        // testing for -1.
        for (char c : l)
            if (hex_digit(c) < 0) return s;
        s.attr_hex.push_back(l);
    }
    const std::string& cursor = lines[51];
    if (cursor == "cursor hidden") {
        s.cursor_hidden = true;
    } else if (std::sscanf(cursor.c_str(), "cursor %d %d", &s.cursor_row, &s.cursor_col) == 2) {
        s.cursor_hidden = false;
    } else {
        return s;
    }
    if (lines[52] == "mode graphics") s.graphics = true;
    else if (lines[52] != "mode text") return s;
    if (lines[53].rfind("adapter ", 0) != 0) return s;
    s.adapter = lines[53].substr(8);
    if (std::sscanf(lines[54].c_str(), "bells %d", &s.bells) != 1) return s;
    for (int r = 0; r < 25; ++r) {
        const std::string& l = lines[size_t(56 + r)];
        if (l.size() != 80) return s;
        for (char c : l)
            if (hex_digit(c) < 0) return s;
        s.font_hex.push_back(l);
    }
    s.valid = true;
    return s;
}

// ------------------------------------------------------------- the run
std::string E2eRun::file(const std::string& name) const {
    auto it = files.find(name);
    return it == files.end() ? "" : it->second;
}

E2eRun e2e_run(const E2eOptions& o) {
    E2eRun run;
    // Kept apart from the working directory, so these helper files never show up in run.files.
    E2eDir scratch;                        // key file, dump, captured output
    std::unique_ptr<E2eDir> own;
    const E2eDir* work = o.dir;
    if (!work) {
        own = std::make_unique<E2eDir>();
        work = own.get();
    }
    // In a directory supplied by the test, files of the same name are overwritten and the others
    // stay, so one run can build on the last.
    for (const auto& f : o.files) work->write(f.first, f.second);
    scratch.write("keys.txt", o.keys);

    std::vector<std::string> args = {SKRIBAN_EXE, "--keys=" + scratch.at("keys.txt")};
    if (o.screen) args.push_back("--screen=" + scratch.at("screen.txt"));
    for (const auto& a : o.args) args.push_back(a);

    // The environment: ours without SKRIBAN_* and the locale, then the run's.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        // The locale of the run is the test's (new texts follow it).
        if (std::strncmp(*e, "SKRIBAN_", 8) != 0 && std::strncmp(*e, "LANG=", 5) != 0 &&
            std::strncmp(*e, "LC_", 3) != 0)
            env.push_back(*e);
    // The user's configuration and state directories: the run's own, never
    // the real ones (remembered answers, emergency files).
    std::erase_if(env, [](const std::string& e) {
        return e.rfind("XDG_CONFIG_HOME=", 0) == 0 || e.rfind("XDG_STATE_HOME=", 0) == 0;
    });
    env.push_back("XDG_CONFIG_HOME=" + scratch.at("config"));
    env.push_back("XDG_STATE_HOME=" + scratch.at("state"));
    if (!o.clock.empty()) env.push_back("SKRIBAN_CLOCK=" + o.clock);
    if (!o.adapter.empty()) env.push_back("SKRIBAN_ADAPTER=" + o.adapter);
    if (o.data_dir == "none") env.push_back("SKRIBAN_DATA=");
    else env.push_back("SKRIBAN_DATA=" + (o.data_dir.empty() ? std::string(SKR_DATA_BUILD_DIR) : o.data_dir));
    // The user's own settings stay out of the run.
    std::erase_if(env, [](const std::string& e) { return e.rfind("XDG_CONFIG_HOME=", 0) == 0; });
    env.push_back("XDG_CONFIG_HOME=" + scratch.at("config"));
    for (const auto& kv : o.env) {
        // A variable of the test replaces one set above.
        std::string prefix = kv.first + "=";
        // The prefix includes the '=', so replacing FOO leaves FOOBAR alone. If a test lists a
        // name twice, the last value wins.
        std::erase_if(env, [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
        env.push_back(prefix + kv.second);
    }

    std::vector<char*> argv, envp;
    // These arrays point into the strings of args and env, so neither vector may change from here
    // until the fork.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string out_path = scratch.at("stdout.txt"), err_path = scratch.at("stderr.txt");

    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("e2e: fork failed");
    // The child leads its own process group, so a timeout can kill whatever it started as well. It
    // leaves through _exit, which neither runs destructors, and so does not delete the parent's
    // directories, nor flushes inherited stdio buffers. Status 126 means the setup failed, 127
    // that execve did.
    if (pid == 0) {
        ::setpgid(0, 0);
        if (::chdir(work->path.c_str()) != 0) ::_exit(126);
        int in = ::open("/dev/null", O_RDONLY);
        int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    // Whole seconds with a strict comparison: a limit of 60 ends the run between 60 and 61 seconds
    // after the start, never early.
    time_t deadline = std::time(nullptr) + o.timeout_seconds;
    for (;;) {
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0 && errno != EINTR) break;
        // The group is killed first, then the child by its own number in case it had not yet made
        // its group. The blocking wait afterwards reaps it, so no zombie remains.
        if (std::time(nullptr) > deadline) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            run.timed_out = true;
            break;
        }
        ::usleep(2000);
    }
    // A run ended by a signal or by the deadline keeps the status -1.
    if (!run.timed_out && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.out = read_all(out_path);
    run.err = read_all(err_path);
    bool found = false;
    // A program that dies before writing its dump leaves no file; run.screen then keeps its
    // defaults, with valid false.
    std::string dump = read_all(scratch.at("screen.txt"), &found);
    if (found) run.screen = e2e_parse_screen(dump);
    // Subdirectories are not entered, and a directory that does not exist adds nothing. Input
    // files that are still there are collected too.
    auto collect = [](const std::string& dir, std::map<std::string, std::string>& into) {
        if (DIR* d = ::opendir(dir.c_str())) {
            while (struct dirent* e = ::readdir(d)) {
                std::string p = dir + "/" + e->d_name;
                struct stat st;
                if (::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode)) into[e->d_name] = read_all(p);
            }
            ::closedir(d);
        }
    };
    collect(work->path, run.files);
    collect(scratch.at("config/skriban"), run.user_files);
    return run;
}

std::string e2e_cp866(std::string_view utf8) { return cp866_from_utf8(utf8); }
std::string e2e_utf8(std::string_view cp866) { return utf8_from_cp866(cp866); }
