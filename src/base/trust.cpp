/*
 * Decides which macro and settings files may be used, and whether a playing macro may start the
 * shell or write outside the current directory. Places are compared after links are resolved;
 * other files are judged by owner and write bits. A yes or no is stored under the SHA-256 of the
 * file's content plus an action word, so changed content raises the question again. trust_guard
 * draws on the path, hash and probe in trust_state, which have to be filled before the macro
 * plays.
 */
#include "base/trust.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/data_files.h"
#include "base/messages.h"
#include "base/notices.h"
#include "platform/cp866.h"
#include "platform/pc.h"

TrustState trust_state;

namespace {

// ------------------------------------------------------------ SHA-256
struct Sha256 {
    uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    unsigned char block[64];
    // Bytes waiting in block: 0 to 63 between calls, since add() compresses at 64.
    size_t used = 0;
    uint64_t bits = 0;

    static uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

    void compress() {
        static const uint32_t k[64] = {
            0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
            0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
            0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
            0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
            0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
            0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
            0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
            0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
        uint32_t w[64];
        for (int i = 0; i < 16; i++)
            w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 |
                   uint32_t(block[4 * i + 2]) << 8 | block[4 * i + 3];
        for (int i = 16; i < 64; i++) {
            uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
        for (int i = 0; i < 64; i++) {
            uint32_t t1 = hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
            uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            hh = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += hh;
    }
    void add(const unsigned char* p, size_t n) {
        bits += uint64_t(n) * 8;
        while (n--) {
            block[used++] = *p++;
            if (used == 64) {
                compress();
                used = 0;
            }
        }
    }
    // Pads and reads out the digest. The padding goes through add() and changes h, so an object
    // gives one digest and takes no data afterwards. After 3 bytes, 0x80 makes used 4, 52 zeros
    // bring it to 56 and the 8 length bytes fill the block; after 60 bytes the zeros first
    // complete that block and then run to 56 in the next.
    std::string hex() {
        // Taken first, because add() counts the padding into bits as well.
        uint64_t total = bits;
        unsigned char one = 0x80, zero = 0;
        add(&one, 1);
        while (used != 56) add(&zero, 1);
        unsigned char len[8];
        for (int i = 0; i < 8; i++) len[i] = (unsigned char)(total >> (56 - 8 * i));
        add(len, 8);
        static const char digits[] = "0123456789abcdef";
        std::string out;
        for (uint32_t v : h)
            for (int s = 28; s >= 0; s -= 4) out += digits[(v >> s) & 15];
        return out;
    }
};

// realpath follows a link in the last part too, so a linked file counts as lying where its target
// lies. A missing file gives an empty string.
std::string real_directory_of(const std::string& path) {
    char buf[PATH_MAX];
    if (!::realpath(path.c_str(), buf)) return "";
    return dos_directory_of(buf);
}

std::string real_path(const std::string& path) {
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

const char kAnswers[] = "/trusted-macros";

// The remembered answer for hash and action: 1 yes, 0 no, -1 none.
int remembered(const std::string& hash, const char* action) {
    std::string dir = trust_config_dir();
    if (dir.empty()) return -1;
    DataStream* s = data_open_path((dir + kAnswers).c_str());
    if (!s) return -1;
    int answer = -1;
    char line[256];
    // The closing blank keeps one action from matching a longer one that begins alike, and puts
    // the reply at want.size().
    std::string want = hash + " " + action + " ";
    while (data_gets(line, sizeof line, s)) {
        // No break: remember() appends, so the last matching line decides. Anything but yes reads
        // as no.
        if (std::strncmp(line, want.c_str(), want.size()) == 0) answer = std::strncmp(line + want.size(), "yes", 3) == 0;
    }
    data_close(s);
    return answer;
}

// Saves the answer if it can; on failure nothing is reported and the question comes up again next
// time.
void remember(const std::string& hash, const char* action, bool yes) {
    std::string dir = trust_config_dir();
    if (dir.empty() || !dos_make_private_directory(dir.c_str())) return;
    std::string path = dir + kAnswers;
    int h = dos_file_exists(path.c_str()) ? dos_open(path.c_str(), DOS_WRITE) : dos_create(path.c_str());
    if (h < 0) return;
    dos_seek(h, 0, 2);
    std::string line = hash + " " + action + " " + (yes ? "yes" : "no") + "\n";
    dos_write(h, line.data(), long(line.size()));
    dos_close(h);
}

// Raised while trust_guard is at work: a nested call, such as one caused by storing the answer,
// passes at once instead of asking again.
bool inside_guard = false;

// The path as the user would read it: "./NAME" for the current directory.
std::string shown_path(const std::string& path) {
    return path.find('/') == std::string::npos ? "./" + path : path;
}

}  // namespace

std::string trust_sha256_hex(const void* data, size_t n) {
    Sha256 sha;
    sha.add(static_cast<const unsigned char*>(data), n);
    return sha.hex();
}

std::string trust_file_hash(const std::string& path) {
    int h = dos_open(path.c_str(), DOS_READ);
    if (h < 0) return "";
    Sha256 sha;
    unsigned char buf[4096];
    long n;
    while ((n = dos_read(h, buf, sizeof buf)) > 0) sha.add(buf, size_t(n));
    dos_close(h);
    // n is 0 at the end of the file and negative after a failed read, so a digest of half a file
    // is not returned.
    return n < 0 ? "" : sha.hex();
}

std::string trust_find_data_file(const char* name) { return data_file_find(name); }

std::string trust_config_dir() { return data_user_dir(); }

// The file's own directory must match exactly; a subdirectory does not count. Both sides are
// resolved, and a directory that cannot be resolved becomes empty and so equals nothing here.
bool trust_place_trusted(const std::string& path) {
    std::string dir = real_directory_of(path);
    if (dir.empty()) return false;
    std::string data = pc_data_dir();
    if (!data.empty() && real_path(data) == dir) return true;
    std::string config = trust_config_dir();
    if (!config.empty() && real_path(config) == dir) return true;
    return trust_state.trust_cwd && real_path(".") == dir;
}

bool trust_file_usable(const std::string& path) {
    if (trust_place_trusted(path)) return true;
    DosFileInfo info = dos_file_info(path.c_str());
    if (!info.exists) return false;
    if (info.owner != dos_user_id() && info.owner != 0) return false;
    // Octal 022 is write for group and others: 0644 & 022 is 0 and passes, 0664 & 022 is 020 and
    // fails.
    return (info.mode & 022) == 0;
}

// A no is remembered like a yes, so the same content and action are asked about once, as long as
// the answer could be stored.
bool trust_consent(const std::string& hash, const char* action, const char* russian, const char* english) {
    int known = remembered(hash, action);
    if (known >= 0) return known == 1;
    notice_message_line(pick_message(russian, english));
    notice_menu_line(pick_message(CP866("ВВОД-да, ESC-нет"), "ENTER-yes, ESC-no"));
    // Read from the keyboard itself: a playing macro must not answer.
    Keystroke k = bios_key_read();
    bool yes = k.scan == 28;
    notice_message_line(nullptr);
    notice_menu_line(nullptr);
    remember(hash, action, yes);
    return yes;
}

bool trust_guard(DosGuardKind kind, const char* path) {
    if (inside_guard || !trust_state.macro_asks || !trust_state.macro_playing || !trust_state.macro_playing())
        return true;
    std::string file = shown_path(trust_state.macro_path);
    inside_guard = true;
    bool yes;
    if (kind == DOS_GUARD_EXEC) {
        std::string ru = std::string(CP866("Макрос из ")) + file + CP866(" запускает DOS. Разрешить?");
        std::string en = "A macro of " + file + " starts the DOS shell. Allow it?";
        yes = trust_consent(trust_state.macro_hash, "shell", ru.c_str(), en.c_str());
    } else {
        // Inside the current directory a macro may write what it likes.
        std::string cwd = real_path(".");
        std::string dir = real_directory_of(path && *path ? path : ".");
        // A file about to be created has no real path yet; its directory is resolved instead. If
        // that fails too, dir stays empty and the question is asked.
        if (dir.empty()) {
            std::string p = path ? path : "";
            dir = real_path(dos_directory_of(p));
        }
        // The added slash keeps /w/doc2 from passing as part of /w/doc.
        if (!cwd.empty() && (dir == cwd || dir.compare(0, cwd.size() + 1, cwd + "/") == 0)) {
            inside_guard = false;
            return true;
        }
        std::string ru = std::string(CP866("Макрос из ")) + file + CP866(" пишет файл вне текущего каталога. Разрешить?");
        std::string en = "A macro of " + file + " writes a file outside the current directory. Allow it?";
        yes = trust_consent(trust_state.macro_hash, "write", ru.c_str(), en.c_str());
    }
    inside_guard = false;
    return yes;
}

// Forgets the macro file but keeps the --trust choice and the registered probe, neither of which
// comes from that file.
void trust_reset() {
    bool cwd = trust_state.trust_cwd;
    auto probe = trust_state.macro_playing;
    trust_state = TrustState{};
    trust_state.trust_cwd = cwd;
    trust_state.macro_playing = probe;
}
