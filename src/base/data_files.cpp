#include "base/data_files.h"

#include <cstring>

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

std::vector<std::string> data_file_candidates(const char* name) {
    std::vector<std::string> out;
    if (!name || !*name) return out;
    out.push_back(name);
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

int open_data_file(const char* name, int mode) {
    for (const std::string& candidate : data_file_candidates(name)) {
        // Directories open on the host; they are no data file.
        if (dos_is_directory(candidate.c_str())) continue;
        int h = dos_open(candidate.c_str(), mode);
        if (h >= 0) return h;
    }
    return -1;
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
