#include "base/data_files.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/pc.h"

// A PATH element joined with the name: a '/' goes between them unless the
// element is empty or ends in '/' or ':' already.
static std::string data_join(const std::string& dir, const char* name) {
    if (dir.empty()) return name;
    std::string p = dir;
    char last = p.back();
    if (last != '/' && last != ':') p += '/';
    p += name;
    return p;
}

std::string data_user_dir() {
    const char* xdg = dos_getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return data_join(xdg, "skriban");
    const char* home = dos_getenv("HOME");
    if (home && *home) return data_join(data_join(home, ".config"), "skriban");
    return "";
}

std::vector<std::string> data_file_candidates(const char* name) {
    std::vector<std::string> out;
    if (!name || !*name) return out;
    out.push_back(name);
    std::string user = data_user_dir();
    if (!user.empty()) out.push_back(data_join(user, name));
    if (const char* path = dos_getenv("PATH")) {
        const char* p = path;
        for (;;) {
            const char* sep = std::strchr(p, ':');
            std::string element = sep ? std::string(p, sep - p) : std::string(p);
            out.push_back(data_join(element, name));
            if (!sep) break;
            p = sep + 1;
        }
    }
    std::string data_dir = pc_data_dir();
    if (!data_dir.empty()) out.push_back(data_join(data_dir, name));
    return out;
}

namespace {

// What this run learnt: where each data file was found, and which were
// found nowhere.  Looking in a directory costs one call per name; reading
// whole directories (PATH holds /usr/bin) costs far more.
struct DataFileMemory {
    std::unordered_map<std::string, std::string> found;  // name -> path
    std::unordered_set<std::string> nowhere;
};
DataFileMemory data_file_memory;

// Opens a path that holds a data file (not a directory); -1 otherwise.
// One call for a path that names nothing.
int data_try_open(const std::string& path, int mode) {
    int h = dos_open(path.c_str(), mode);
    if (h >= 0 && dos_is_directory(path.c_str())) {
        dos_close(h);
        return -1;
    }
    return h;
}

// Opens the first place that holds `name`; `where` gets its path.  The
// name as given (the current directory) is always asked for; the other
// places only when this run has not learnt already where the file is.
int data_search(const char* name, int mode, std::string& where) {
    where.clear();
    if (!name || !*name) return -1;
    int h = data_try_open(name, mode);
    if (h >= 0) { where = name; return h; }
    auto known = data_file_memory.found.find(name);
    if (known != data_file_memory.found.end()) {
        h = known->second == name ? -1 : data_try_open(known->second, mode);
        if (h >= 0) { where = known->second; return h; }
        data_file_memory.found.erase(known);  // it went away: search again
    } else if (data_file_memory.nowhere.count(name)) {
        return -1;
    }
    std::vector<std::string> candidates = data_file_candidates(name);
    std::unordered_set<std::string> tried{candidates[0]};
    for (const std::string& candidate : candidates) {
        if (!tried.insert(candidate).second) continue;
        h = data_try_open(candidate, mode);
        if (h >= 0) {
            where = candidate;
            data_file_memory.found[name] = candidate;
            return h;
        }
    }
    data_file_memory.nowhere.insert(name);
    return -1;
}

}  // namespace

int open_data_file(const char* name, int mode) {
    std::string where;
    return data_search(name, mode, where);
}

std::string data_file_find(const char* name) {
    std::string where;
    int h = data_search(name, DOS_READ, where);
    if (h >= 0) dos_close(h);
    return where;
}

std::string data_file_found_in(const char* name) {
    std::string path = data_file_find(name);
    if (path.empty()) return "";
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The user's directory with a name of no directory of its own; "" when
// there is none or the name has a directory.
static std::string data_user_path(const char* name) {
    std::string user = data_user_dir();
    if (user.empty() || !name || !*name || std::strchr(name, '/')) return "";
    return data_join(user, name);
}

std::string data_user_file_find(const char* name) {
    if (!name || !*name) return "";
    if (dos_file_exists(name)) return name;
    std::string user = data_user_path(name);
    return !user.empty() && dos_file_exists(user.c_str()) ? user : "";
}

std::string data_user_save_path(const char* name, const std::string& found) {
    if (!name || !*name) return "";
    std::string user = data_user_dir();
    if (!found.empty() && (found == name || (!user.empty() && found.rfind(user + "/", 0) == 0))) return found;
    if (user.empty() || dos_make_directory(user.c_str()) != 0) return name;
    const char* last = std::strrchr(name, '/');
    return data_join(user, last ? last + 1 : name);
}

void data_files_forget() {
    data_file_memory = DataFileMemory{};
}

static DataStream* data_wrap(int h) {
    if (h < 0) return nullptr;
    DataStream* s = new DataStream;
    s->handle = h;
    return s;
}

DataStream* fopen_data_file(const char* name) {
    return data_wrap(open_data_file(name, DOS_READ));
}

DataStream* data_open_path(const char* path) {
    if (!path || !*path || dos_is_directory(path)) return nullptr;
    return data_wrap(dos_open(path, DOS_READ));
}

void data_close(DataStream* s) {
    if (!s) return;
    if (s->handle >= 0) dos_close(s->handle);
    delete s;
}

// The next raw byte, -1 at the end of the file or after a read error.
static int data_raw(DataStream* s) {
    if (s->eof) return -1;
    if (s->pos >= s->count) {
        long n = dos_read(s->handle, s->buf, sizeof s->buf);
        if (n <= 0) { s->eof = true; return -1; }
        s->count = n;
        s->pos = 0;
    }
    return s->buf[s->pos++];
}

int data_getc(DataStream* s) {
    if (s->pushed >= 0) { int c = s->pushed; s->pushed = -1; return c; }
    for (;;) {
        int c = data_raw(s);
        if (c == 0x1A) { s->eof = true; return -1; }
        if (c == '\n' && s->last_cr) { s->last_cr = false; continue; }
        s->last_cr = (c == '\r');
        if (c == '\r') return '\n';
        return c;
    }
}

void data_ungetc(DataStream* s, int c) {
    if (c >= 0) s->pushed = c;
}

char* data_gets(char* buffer, int n, DataStream* s) {
    if (n <= 0) return nullptr;
    int i = 0;
    while (i < n - 1) {
        int c = data_getc(s);
        if (c < 0) break;
        buffer[i++] = (char)c;
        if (c == '\n') break;
    }
    buffer[i] = 0;
    return i ? buffer : nullptr;
}

int data_read_int(DataStream* s, long* value) {
    int c = data_getc(s);
    while (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f') c = data_getc(s);
    bool negative = false;
    if (c == '-' || c == '+') {
        negative = (c == '-');
        int d = data_getc(s);
        if (d < '0' || d > '9') { data_ungetc(s, d); return 0; }
        c = d;
    }
    if (c < '0' || c > '9') { data_ungetc(s, c); return 0; }
    long v = 0;
    while (c >= '0' && c <= '9') {
        if (v < 100000000L) v = v * 10 + (c - '0');
        c = data_getc(s);
    }
    data_ungetc(s, c);
    *value = negative ? -v : v;
    return 1;
}
