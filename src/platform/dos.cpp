// DOS services on the host: files, directory search, environment, clock,
// child programs, console and exit.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

#include "platform/pc.h"
#include "platform/pc_internal.h"
#include "platform/safe_files.h"

extern char** environ;

// ------------------------------------------------------------------ files
// A handle of a regular file reads ahead and writes behind in host-sized
// blocks, so that a caller that reads or writes a kilobyte at a time costs
// one system call per 64 KB.  Every call keeps its meaning: positions,
// lengths and results are those of the bytes the caller has read or
// written, and the blocks are settled before anything that looks at the
// file from outside the handle (flush, close, a child program, the exit).
// A write behind that the host refuses is reported by the next write, the
// flush and the close of that handle.  Devices and pipes are not buffered.
namespace {

constexpr long HOST_BLOCK = 64 * 1024;

struct Handle {
    bool regular = false;     // read ahead and write behind
    bool writable = false;
    bool sequential = true;   // the next read continues the last one: read ahead
    bool failed = false;      // a write behind was refused
    enum State { IDLE, READING, WRITING } state = IDLE;
    long host_pos = 0;        // the host's file position
    long start = 0;           // file offset of block[0]
    long len = 0;             // READING: bytes in the block; WRITING: bytes waiting
    long pos = 0;             // READING: the next byte to hand out
    std::unique_ptr<char[]> block;
    // READING: host_pos = start + len; WRITING: host_pos = start.
    long position() const {
        return state == READING ? start + pos : state == WRITING ? start + len : host_pos;
    }
    char* buffer() {
        if (!block) block = std::make_unique_for_overwrite<char[]>(HOST_BLOCK);
        return block.get();
    }
};

DosFaults faults;
std::map<int, Handle> handles;

bool fault_take(int& counter) {
    if (counter <= 0) return false;
    --counter;
    return true;
}

// Writes n bytes at the host position; the count written.
long host_write(int fd, const char* p, long n) {
    long done = 0;
    while (done < n) {
        ssize_t w = ::write(fd, p + done, size_t(n - done));
        if (w < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (w == 0) break;
        done += w;
    }
    return done;
}

// Writes the waiting bytes out; false (and the handle failed) when the
// host takes fewer.
bool write_out(int fd, Handle& f) {
    if (f.state != Handle::WRITING) return !f.failed;
    long done = host_write(fd, f.block.get(), f.len);
    f.host_pos += done;
    if (done < f.len) f.failed = true;
    f.state = Handle::IDLE;
    f.len = 0;
    return !f.failed;
}

// Brings the host position to the caller's position; no block is held
// afterwards.
bool settle(int fd, Handle& f) {
    if (f.state == Handle::WRITING) return write_out(fd, f);
    if (f.state == Handle::READING) {
        long at = f.start + f.pos;
        if (at != f.host_pos) {
            off_t r = ::lseek(fd, off_t(at), SEEK_SET);
            if (r < 0) return false;
            f.host_pos = long(r);
        }
        f.state = Handle::IDLE;
    }
    return true;
}

int handle_register(int fd, bool writable) {
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    Handle& f = handles[fd];
    f = Handle{};
    f.regular = S_ISREG(st.st_mode);
    f.writable = writable;
    return fd;
}

Handle* handle_of(int h) {
    auto it = handles.find(h);
    return it == handles.end() ? nullptr : &it->second;
}

// Every write behind out to the host (before a child program runs and at
// the exit).
void handles_write_out() {
    for (auto& [fd, f] : handles) write_out(fd, f);
}

}  // namespace

DosFaults& dos_faults() { return faults; }

namespace {

std::string sandbox_root;   // empty: no sandbox

// The real path of `path`, or of its directory when the file does not
// exist yet; empty when neither can be resolved.
std::string real_path_of(const char* path) {
    char buf[PATH_MAX];
    if (::realpath(path, buf)) return buf;
    std::string p = path;
    size_t slash = p.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
    if (!::realpath(dir.c_str(), buf)) return "";
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return "";
    return std::string(buf) + "/" + name;
}

// True when the sandbox (if any) lets the call touch `path`.
bool sandbox_allows(const char* path) {
    if (sandbox_root.empty()) return true;
    std::string real = real_path_of(path);
    if (real.empty()) return false;
    return real == sandbox_root || real.compare(0, sandbox_root.size() + 1, sandbox_root + "/") == 0;
}

DosGuard guard = nullptr;

}  // namespace

bool dos_sandbox_allows(const char* path) { return sandbox_allows(path); }

void dos_set_guard(DosGuard g) { guard = g; }

bool dos_guard_allows(DosGuardKind kind, const char* path) { return !guard || guard(kind, path); }

int dos_handle_adopt(int fd, bool writable) { return handle_register(fd, writable); }

bool dos_fault_create() { return fault_take(faults.create_fail); }

bool dos_fault_rename() {
    if (faults.rename_pass > 0) {
        --faults.rename_pass;
        return false;
    }
    return fault_take(faults.rename_fail);
}

void dos_set_root(const char* directory) {
    sandbox_root.clear();
    if (!directory || !*directory) return;
    char buf[PATH_MAX];
    sandbox_root = ::realpath(directory, buf) ? buf : directory;
}

int dos_open(const char* path, int mode) {
    if (!path || !*path) return -1;
    if (fault_take(faults.open_fail)) return -1;
    if (mode != DOS_READ && (!sandbox_allows(path) || !dos_guard_allows(DOS_GUARD_WRITE, path))) return -1;
    int flags = mode == DOS_WRITE ? O_WRONLY : mode == DOS_READWRITE ? O_RDWR : O_RDONLY;
    if (mode == DOS_READ) {
        // A named pipe that nobody writes would keep a blocking open waiting
        // for ever: it is opened without waiting (and then reads as empty),
        // and reads block as usual afterwards.
        int fd = ::open(path, flags | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) {
            int fl = ::fcntl(fd, F_GETFL);
            if (fl != -1) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
        }
        return handle_register(fd, false);
    }
    return handle_register(::open(path, flags | O_CLOEXEC), mode == DOS_WRITE || mode == DOS_READWRITE);
}

int dos_create(const char* path) {
    if (!path || !*path || !sandbox_allows(path)) return -1;
    if (!dos_guard_allows(DOS_GUARD_WRITE, path)) return -1;
    if (fault_take(faults.create_fail)) return -1;
    return handle_register(::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666), true);
}

long dos_read(int h, void* buf, long n) {
    Handle* f = handle_of(h);
    if (!f || n < 0) return -1;
    if (f->state == Handle::WRITING && !write_out(h, *f)) return -1;
    char* out = static_cast<char*>(buf);
    long done = 0;
    if (f->state == Handle::READING) {
        long take = std::min(n, f->len - f->pos);
        std::memcpy(out, f->block.get() + f->pos, size_t(take));
        f->pos += take;
        done = take;
    }
    while (done < n) {
        long want = n - done;
        ssize_t r;
        if (!f->regular || !f->sequential || want >= HOST_BLOCK) {
            // Straight into the caller's buffer: the block, if any, is used up.
            f->state = Handle::IDLE;
            r = ::read(h, out + done, size_t(want));
            if (r > 0) {
                f->host_pos += r;
                done += r;
            }
        } else {
            f->state = Handle::IDLE;
            r = ::read(h, f->buffer(), size_t(HOST_BLOCK));
            if (r > 0) {
                f->start = f->host_pos;
                f->host_pos += r;
                f->len = r;
                long take = std::min(want, long(r));
                std::memcpy(out + done, f->block.get(), size_t(take));
                f->pos = take;
                f->state = Handle::READING;
                done += take;
            }
        }
        if (r < 0) {
            if (errno == EINTR) continue;
            return done > 0 ? done : -1;
        }
        if (r == 0) break;
    }
    f->sequential = true;
    return done;
}

long dos_write(int h, const void* buf, long n) {
    Handle* f = handle_of(h);
    if (!f || n < 0) return -1;
    long allowed = n;
    if (faults.write_fail_after >= 0) allowed = std::min(n, faults.write_fail_after);
    const char* in = static_cast<const char*>(buf);
    long done = 0;
    if (!f->regular) {
        done = host_write(h, in, allowed);
        f->host_pos += done;
    } else if (f->writable && !f->failed && allowed > 0) {
        if (f->state == Handle::READING && !settle(h, *f)) return -1;
        if (f->state == Handle::WRITING && f->len + allowed > HOST_BLOCK && !write_out(h, *f)) return -1;
        if (allowed >= HOST_BLOCK) {
            done = host_write(h, in, allowed);
            f->host_pos += done;
        } else {
            if (f->state != Handle::WRITING) {
                f->buffer();
                f->state = Handle::WRITING;
                f->start = f->host_pos;
                f->len = 0;
            }
            std::memcpy(f->block.get() + f->len, in, size_t(allowed));
            f->len += allowed;
            done = allowed;
        }
    }
    if (faults.write_fail_after >= 0) faults.write_fail_after -= done;
    if (done < n && done == 0) return -1;
    return done;  // fewer than n: the disk is full
}

long dos_seek(int h, long offset, int whence) {
    Handle* f = handle_of(h);
    if (!f) return -1;
    if (f->state == Handle::WRITING && !write_out(h, *f)) return -1;
    long from = f->position();
    if (whence == 2) {
        if (!settle(h, *f)) return -1;
        off_t r = ::lseek(h, off_t(offset), SEEK_END);
        if (r < 0) return -1;
        f->host_pos = long(r);
        if (f->host_pos != from) f->sequential = false;
        return f->host_pos;
    }
    long target = whence == 1 ? from + offset : offset;
    if (target < 0) return -1;
    if (f->state == Handle::READING && target >= f->start && target <= f->start + f->len) {
        f->pos = target - f->start;
        return target;
    }
    off_t r = ::lseek(h, off_t(target), SEEK_SET);
    if (r < 0) return -1;
    f->state = Handle::IDLE;
    f->host_pos = long(r);
    if (f->host_pos != from) f->sequential = false;
    return f->host_pos;
}

long dos_file_length(int h) {
    Handle* f = handle_of(h);
    if (!f) return -1;
    struct stat st;
    if (fstat(h, &st) != 0) return -1;
    long length = long(st.st_size);
    if (f->state == Handle::WRITING) length = std::max(length, f->start + f->len);
    return length;
}

int dos_flush(int h) {
    Handle* f = handle_of(h);
    if (!f) return -1;
    if (!write_out(h, *f)) return -1;
    if (::fsync(h) == 0) return 0;
    // Devices and pipes cannot be synced; that is no failure of the data.
    return (errno == EINVAL || errno == EROFS) ? 0 : -1;
}

int dos_close(int h) {
    Handle* f = handle_of(h);
    if (!f) return -1;
    bool ok = write_out(h, *f);
    handles.erase(h);
    return ::close(h) == 0 && ok ? 0 : -1;
}

int dos_delete(const char* path) {
    if (!path || !*path || dos_is_directory(path) || !sandbox_allows(path)) return -1;
    if (!dos_guard_allows(DOS_GUARD_WRITE, path)) return -1;
    return ::unlink(path) == 0 ? 0 : -1;
}

int dos_rename(const char* from, const char* to) {
    if (!from || !to || !*from || !*to) return -1;
    if (!sandbox_allows(from) || !sandbox_allows(to)) return -1;
    if (!dos_guard_allows(DOS_GUARD_WRITE, from) || !dos_guard_allows(DOS_GUARD_WRITE, to)) return -1;
    if (dos_fault_rename()) return -1;
    // As on DOS, a rename never replaces an existing file.
    struct stat st;
    if (::lstat(to, &st) == 0) return -1;
    return ::rename(from, to) == 0 ? 0 : -1;
}

bool dos_file_exists(const char* path) {
    struct stat st;
    return path && *path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool dos_is_directory(const char* path) {
    struct stat st;
    return path && *path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int dos_make_directory(const char* path) {
    if (!path || !*path) return -1;
    if (dos_is_directory(path)) return 0;
    std::string p(path);
    size_t slash = p.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && dos_make_directory(p.substr(0, slash).c_str()) != 0) return -1;
    if (!sandbox_allows(path)) return -1;
    return ::mkdir(path, 0700) == 0 || dos_is_directory(path) ? 0 : -1;
}

int dos_sync_directory_of(const char* path) {
    if (!path) return -1;
    std::string dir(path);
    size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int r = ::fsync(fd);
    ::close(fd);
    return r == 0 || errno == EINVAL ? 0 : -1;
}

// ------------------------------------------------------ directory search
namespace {

char fold(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// '*' any run, '?' one character or nothing at the end of the part.
bool part_match(const char* p, const char* pe, const char* n, const char* ne) {
    while (p < pe) {
        if (*p == '*') {
            ++p;
            if (p == pe) return true;
            for (const char* k = n; k <= ne; ++k)
                if (part_match(p, pe, k, ne)) return true;
            return false;
        }
        if (*p == '?') {
            ++p;
            if (n < ne) ++n;
            continue;
        }
        if (n == ne || fold(*p) != fold(*n)) return false;
        ++p;
        ++n;
    }
    return n == ne;
}

// A name splits at its last '.' into name part and extension; "." and ".."
// are all name.
void split_name(const char* s, const char*& dot) {
    size_t len = std::strlen(s);
    if (std::strcmp(s, ".") == 0 || std::strcmp(s, "..") == 0) {
        dot = s + len;
        return;
    }
    const char* d = std::strrchr(s, '.');
    dot = d ? d : s + len;
}

struct Search {
    std::vector<DosFind> entries;
    size_t next = 0;
};
std::map<intptr_t, Search> searches;
intptr_t search_serial = 0;

void fill_from(DosFind& f, const DosFind& e) {
    f.name = e.name;
    f.attr = e.attr;
    f.size = e.size;
    f.date = e.date;
    f.time = e.time;
}

void pack_time(time_t t, uint16_t& date, uint16_t& tm) {
    struct tm lt;
    localtime_r(&t, &lt);
    int year = lt.tm_year + 1900;
    if (year < 1980) year = 1980;
    if (year > 2107) year = 2107;
    date = uint16_t(((year - 1980) << 9) | ((lt.tm_mon + 1) << 5) | lt.tm_mday);
    tm = uint16_t((lt.tm_hour << 11) | (lt.tm_min << 5) | (lt.tm_sec / 2));
}

}  // namespace

bool dos_wildcard_match(const char* pattern, const char* name) {
    if (!pattern || !name) return false;
    const char* pdot;
    const char* ndot;
    split_name(pattern, pdot);
    split_name(name, ndot);
    const char* pend = pattern + std::strlen(pattern);
    const char* nend = name + std::strlen(name);
    if (!part_match(pattern, pdot, name, ndot)) return false;
    const char* pext = pdot < pend ? pdot + 1 : pend;
    const char* next = ndot < nend ? ndot + 1 : nend;
    return part_match(pext, pend, next, nend);
}

int dos_find_first(const char* pattern, uint8_t attr, DosFind& f) {
    dos_find_close(f);
    if (!pattern || !*pattern) return 1;
    std::string pat(pattern);
    size_t slash = pat.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : pat.substr(0, slash);
    std::string name = slash == std::string::npos ? pat : pat.substr(slash + 1);
    if (name.empty()) name = "*.*";
    f.dir = dir;
    f.pattern = name;
    f.want = attr;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return 1;
    char resolved[PATH_MAX];
    bool root = ::realpath(dir.c_str(), resolved) && std::strcmp(resolved, "/") == 0;
    Search s;
    while (struct dirent* de = ::readdir(d)) {
        const char* n = de->d_name;
        bool dot_entry = std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0;
        if (root && dot_entry) continue;
        if (!dos_wildcard_match(name.c_str(), n)) continue;
        std::string full = dir == "/" ? "/" + std::string(n) : dir + "/" + n;
        struct stat st;
        if (::stat(full.c_str(), &st) != 0) continue;
        DosFind e;
        e.name = n;
        if (S_ISDIR(st.st_mode)) {
            e.attr = DOS_ATTR_DIRECTORY;
        } else if (S_ISREG(st.st_mode)) {
            e.attr = DOS_ATTR_ARCHIVE;
            e.size = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : uint32_t(st.st_size);
        } else {
            continue;
        }
        if (n[0] == '.' && !dot_entry) e.attr |= DOS_ATTR_HIDDEN;
        if (!S_ISDIR(st.st_mode) && ::access(full.c_str(), W_OK) != 0) e.attr |= DOS_ATTR_READONLY;
        // As DOS does: directories and hidden entries only when asked for.
        if ((e.attr & DOS_ATTR_DIRECTORY) && !(attr & DOS_ATTR_DIRECTORY)) continue;
        if ((e.attr & DOS_ATTR_HIDDEN) && !(attr & DOS_ATTR_HIDDEN)) continue;
        pack_time(st.st_mtime, e.date, e.time);
        s.entries.push_back(std::move(e));
    }
    ::closedir(d);
    std::sort(s.entries.begin(), s.entries.end(),
              [](const DosFind& a, const DosFind& b) { return a.name < b.name; });
    if (s.entries.empty()) return 1;
    fill_from(f, s.entries[0]);
    s.next = 1;
    intptr_t id = ++search_serial;
    searches.emplace(id, std::move(s));
    f.handle = reinterpret_cast<void*>(id);
    return 0;
}

int dos_find_next(DosFind& f) {
    auto it = searches.find(reinterpret_cast<intptr_t>(f.handle));
    if (!f.handle || it == searches.end()) return 1;
    Search& s = it->second;
    if (s.next >= s.entries.size()) {
        dos_find_close(f);
        return 1;
    }
    fill_from(f, s.entries[s.next++]);
    return 0;
}

void dos_find_close(DosFind& f) {
    if (f.handle) searches.erase(reinterpret_cast<intptr_t>(f.handle));
    f.handle = nullptr;
}

std::string dos_get_cwd() {
    char buf[PATH_MAX];
    if (!::getcwd(buf, sizeof buf)) return "/";
    return buf;
}

int dos_chdir(const char* path) {
    if (!path || !*path || !sandbox_allows(path)) return -1;
    return ::chdir(path) == 0 ? 0 : -1;
}

// ------------------------------------------------- environment and clock
const char* dos_getenv(const char* name) { return name ? std::getenv(name) : nullptr; }

namespace {

int weekday_of(int y, int m, int d) {
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3) y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

}  // namespace

bool pc_parse_clock(const char* text, DosDateTime& dt) {
    if (!text) return false;
    int y, mo, d, h = 0, mi = 0, s = 0, n = 0;
    char sep = 0;
    int got = std::sscanf(text, "%4d-%2d-%2d%c%2d:%2d:%2d%n", &y, &mo, &d, &sep, &h, &mi, &s, &n);
    if (got == 3) {
        n = 0;
        std::sscanf(text, "%*4d-%*2d-%*2d%n", &n);
        if (text[n] != 0) return false;
    } else if (got != 7 || (sep != ' ' && sep != 'T') || text[n] != 0) {
        return false;
    }
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1980 || y > 2099 || mo < 1 || mo > 12 || d < 1 || d > days[mo - 1]) return false;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (mo == 2 && d == 29 && !leap) return false;
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return false;
    dt = DosDateTime{y, mo, d, weekday_of(y, mo, d), h, mi, s, 0};
    return true;
}

DosDateTime dos_get_datetime() {
    DosDateTime dt;
    if (pc_parse_clock(dos_getenv("SKRIBAN_CLOCK"), dt)) return dt;
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm lt;
    localtime_r(&ts.tv_sec, &lt);
    return DosDateTime{lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_wday,
                       lt.tm_hour, lt.tm_min, lt.tm_sec, int(ts.tv_nsec / 10000000)};
}

int dos_exec(const char* program, const char* const* argv) {
    if (!program || !*program || !sandbox_root.empty()) return -1;
    if (!dos_guard_allows(DOS_GUARD_EXEC, program)) return -1;
    std::vector<char*> args;
    if (argv) {
        for (const char* const* a = argv; *a; ++a) args.push_back(const_cast<char*>(*a));
    }
    if (args.empty()) args.push_back(const_cast<char*>(program));
    FrontEnd* fe = pc_front_end();
    if (const char* terminal = fe ? fe->child_terminal() : nullptr) {
        // No terminal of our own: the child runs in a terminal emulator's
        // window, started as "TERMINAL -e PROGRAM ARGS...".
        args.insert(args.begin(), {const_cast<char*>(terminal), const_cast<char*>("-e")});
        program = terminal;
    }
    args.push_back(nullptr);
    handles_write_out();
    std::fflush(stdout);
    std::fflush(stderr);
    if (fe) fe->suspend();
    // The child starts with the signals as a shell would give them (the
    // program ignores SIGPIPE for itself); while it runs, the interrupt and
    // quit keys are the child's, as with system().
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD})
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    struct sigaction ignore {}, old_int {}, old_quit {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &old_int);
    ::sigaction(SIGQUIT, &ignore, &old_quit);
    pid_t pid;
    int rc = std::strchr(program, '/')
                 ? posix_spawn(&pid, program, nullptr, &attr, args.data(), environ)
                 : posix_spawnp(&pid, program, nullptr, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    int result = -1;
    if (rc == 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            if (fe) fe->child_wait_interrupted();
        }
        if (WIFEXITED(status)) result = WEXITSTATUS(status);
        else result = 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }
    ::sigaction(SIGINT, &old_int, nullptr);
    ::sigaction(SIGQUIT, &old_quit, nullptr);
    if (fe) fe->resume();
    return result;
}

// ------------------------------------------------------ console and exit
namespace {
std::vector<void (*)()> exit_hooks;
bool exiting = false;
bool exit_failed = false;
}  // namespace

void dos_console_write(const char* s) {
    if (!s) return;
    for (const char* p = s; *p; ++p)
        if (*p == '\a') pc_bell_note();
    FrontEnd* fe = pc_front_end();
    if (fe && fe->owns_console()) {
        // The screen is the terminal front-end's: the bell rings with its
        // next frame, and a diagnostic line goes to standard error, which
        // the user sees once the terminal is given back.
        std::string text;
        for (const char* p = s; *p; ++p)
            if (*p != '\a') text += *p;
        if (!text.empty()) dos_stderr_write(text.c_str());
        return;
    }
    std::fputs(s, stdout);
    std::fflush(stdout);
}

void dos_stderr_write(const char* s) {
    if (!s) return;
    std::fputs(s, stderr);
    std::fflush(stderr);
}

int dos_console_read_noecho() { return bios_key_read().ch; }

void dos_at_exit(void (*hook)()) {
    if (hook) exit_hooks.push_back(hook);
}

void pc_exit_failed() { exit_failed = true; }

void dos_exit(int code) {
    if (!exiting) {
        exiting = true;
        while (!exit_hooks.empty()) {
            void (*hook)() = exit_hooks.back();
            exit_hooks.pop_back();
            hook();
        }
        // A front-end of the tests may end the run itself by throwing from
        // on_exit; the program can then exit again later.
        if (FrontEnd* fe = pc_front_end()) {
            try {
                fe->on_exit(code);
            } catch (...) {
                exiting = false;
                throw;
            }
        }
    }
    handles_write_out();
    if (exit_failed && code == 0) code = 2;
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code);
}

std::string pc_data_dir() {
    if (const char* d = dos_getenv("SKRIBAN_DATA")) return d;
    // Found from the program's own place, wherever it was put: installed,
    // <prefix>/bin/skriban finds <prefix>/share/skriban; in the build tree
    // the program and its data directory lie side by side.  No path of the
    // machine that built it is kept in the program.
    char exe[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "";
    exe[n] = 0;
    std::string dir(exe);
    dir.erase(dir.rfind('/') == std::string::npos ? 0 : dir.rfind('/'));
    for (const char* beside : {"/../share/skriban", "/data"}) {
        std::string candidate = dir + beside;
        if (dos_is_directory(candidate.c_str())) return candidate;
    }
    return "";
}
