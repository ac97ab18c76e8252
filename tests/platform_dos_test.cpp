/*
 * Exercises the DOS-style layer over the host system: wildcard search, file handles, rename and
 * delete, injected faults, the clock and child programs. The file tests mostly work in an E2eDir
 * directory, act through the dos_ calls, then read the result back through the directory object,
 * so a handle's own answers are checked against what reached the file. Some tests change state
 * that belongs to the whole process, namely the alarm, the file size limit, a signal handler, an
 * environment variable and the fault settings. They put it back in a fixed order, since later
 * tests in the same process would otherwise run under it.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "platform/pc.h"
#include "platform/pc_internal.h"

// Base name and extension are matched apart, split at the last dot: "a.txt.bak" fails "*.TXT" but
// fits "*.BAK", and "*" alone asks for an empty extension, so "a.txt" fails it. A "?" also matches
// a missing character, which is why "A?.TXT" accepts "A.TXT" but not "ABC.TXT". Text after a star
// still counts: "*A*.*" takes "bab.x" and refuses "bbb.a", whose only A is in the extension.
TEST(PlatformDos, WildcardsMatchAsDosDoesWithoutCase) {
    struct Case { const char* pattern; const char* name; bool match; } cases[] = {
        {"*.*", "TEXT.TXT", true}, {"*.*", "README", true}, {"*.*", ".bashrc", true},
        {"*.*", "..", true}, {"*.TXT", "a.txt", true}, {"*.txt", "A.TXT", true},
        {"*.TXT", "a.doc", false}, {"*.TXT", "a.txt.bak", false}, {"*.BAK", "a.txt.bak", true},
        {"A?.TXT", "AB.TXT", true}, {"A?.TXT", "A.TXT", true}, {"A?.TXT", "ABC.TXT", false},
        {"?", "", true}, {"*", "README", true}, {"*", "a.txt", false},
        {"TEXT.*", "text", true}, {"TEXT.*", "text.doc", true}, {"T*T.D?C", "TEXT.DOC", true},
        {"README", "readme", true}, {"README", "readme.txt", false}, {"*.T*", "a.TXT", true},
        {"*A*.*", "bab.x", true}, {"*A*.*", "bbb.a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dos_wildcard_match(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

namespace {
// Collects the names a search yields, in the order it yields them; attrs, when given, grows in
// step, so attrs[i] belongs to the i-th name. A search that fails at once and one that matches
// nothing both return an empty list.
std::vector<std::string> find_all(const std::string& pattern, uint8_t attr, std::vector<uint8_t>* attrs = nullptr) {
    std::vector<std::string> out;
    DosFind f;
    for (int r = dos_find_first(pattern.c_str(), attr, f); r == 0; r = dos_find_next(f)) {
        out.push_back(f.name);
        if (attrs) attrs->push_back(f.attr);
    }
    dos_find_close(f);
    return out;
}
}  // namespace

TEST(PlatformDos, FindFirstNextListsMatchesInNameOrder) {
    E2eDir d;
    d.write("B.TXT", "bb");
    d.write("a.txt", "a");
    d.write("c.doc", "");
    d.write(".hidden.txt", "");
    ::mkdir(d.at("DOCS").c_str(), 0755);
    ::mkdir(d.at("SUB.TXT").c_str(), 0755);

    // The order is by byte value, so upper case "B.TXT" comes before "a.txt". With attribute 0 the
    // directory SUB.TXT and the dot file stay out although both fit the pattern.
    EXPECT_EQ(find_all(d.at("*.TXT"), 0), (std::vector<std::string>{"B.TXT", "a.txt"}));
    std::vector<uint8_t> attrs;
    EXPECT_EQ(find_all(d.at("*.*"), DOS_ATTR_DIRECTORY, &attrs),
              (std::vector<std::string>{".", "..", "B.TXT", "DOCS", "SUB.TXT", "a.txt", "c.doc"}));
    // Indexes follow the list just checked: 3 is DOCS, 2 is B.TXT.
    EXPECT_EQ(attrs[3], DOS_ATTR_DIRECTORY);
    EXPECT_EQ(attrs[2], DOS_ATTR_ARCHIVE);
    EXPECT_EQ(find_all(d.at("*.TXT"), DOS_ATTR_HIDDEN), (std::vector<std::string>{".hidden.txt", "B.TXT", "a.txt"}));
    EXPECT_TRUE(find_all(d.at("*.XYZ"), DOS_ATTR_DIRECTORY).empty());
    EXPECT_TRUE(find_all(d.at("NODIR") + "/*.*", DOS_ATTR_DIRECTORY).empty());

    DosFind f;
    // The pattern is in lower case, yet the name comes back as it is spelled on the disk.
    ASSERT_EQ(dos_find_first(d.at("b.txt").c_str(), 0, f), 0);
    EXPECT_EQ(f.name, "B.TXT");
    EXPECT_EQ(f.size, 2u);
    EXPECT_GT(f.date, 0);
    EXPECT_NE(dos_find_next(f), 0);
    EXPECT_NE(dos_find_next(f), 0);  // stays at the end
    // The root has no "." and "..".
    for (const std::string& n : find_all("/*.*", DOS_ATTR_DIRECTORY)) EXPECT_TRUE(n != "." && n != "..");
}

TEST(PlatformDos, FilesReadWriteSeekAndRefuseDirectories) {
    E2eDir d;
    std::string p = d.at("F.BIN");
    int h = dos_create(p.c_str());
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos_write(h, "hello world", 11), 11);
    EXPECT_EQ(dos_file_length(h), 11);
    EXPECT_EQ(dos_close(h), 0);
    EXPECT_EQ(dos_close(h), -1);  // not open any more
    h = dos_open(p.c_str(), DOS_READ);
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos_seek(h, 6, 0), 6);
    char buf[16] = {};
    // Sixteen bytes are asked for, but only 11 - 6 = 5 remain, so the read is short. The zeroed
    // buffer ends the string for the comparison below.
    EXPECT_EQ(dos_read(h, buf, 16), 5);
    EXPECT_STREQ(buf, "world");
    // Whence 2 counts from the end: 11 - 5 = 6.
    EXPECT_EQ(dos_seek(h, -5, 2), 6);
    EXPECT_EQ(dos_close(h), 0);
    EXPECT_EQ(dos_open(d.path.c_str(), DOS_READ), -1);
    EXPECT_EQ(dos_create(d.path.c_str()), -1);
    EXPECT_EQ(dos_open(d.at("MISSING").c_str(), DOS_READ), -1);
    EXPECT_EQ(dos_write(12345, "x", 1), -1);  // a handle never opened
    EXPECT_TRUE(dos_file_exists(p.c_str()));
    EXPECT_FALSE(dos_file_exists(d.path.c_str()));
    EXPECT_TRUE(dos_is_directory(d.path.c_str()));
}

// A named pipe with nobody writing opens at once and reads as empty (a
// blocking open would wait for ever); one with a writer reads what it wrote.
TEST(PlatformDos, NamedPipesOpenWithoutWaitingAndReadAsUsual) {
    E2eDir d;
    std::string p = d.at("PIPE");
    ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
    alarm(10);   // a hang ends the test binary instead of the run
    int h = dos_open(p.c_str(), DOS_READ);
    ASSERT_GE(h, 0);
    char buf[8] = {};
    EXPECT_EQ(dos_read(h, buf, 8), 0);
    EXPECT_EQ(dos_close(h), 0);
    h = dos_open(p.c_str(), DOS_READ);
    ASSERT_GE(h, 0);
    // The reading handle must be open first: a non-blocking open for writing fails on a pipe that
    // has no reader.
    int w = ::open(p.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(w, 0);
    ASSERT_EQ(::write(w, "abc", 3), 3);
    ::close(w);
    // The writer has already closed, but its three bytes stay in the pipe until read.
    EXPECT_EQ(dos_read(h, buf, 8), 3);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(dos_close(h), 0);
    // Cancels the pending alarm, which would otherwise kill the process during a later test.
    alarm(0);
}

// A file handle reads ahead and writes behind in large blocks; every call
// must still answer as if each byte went straight to the file.  Random
// reads, writes and seeks of sizes around the block size on one
// read-write handle, against a plain model of the file and its position.
TEST(PlatformDos, BufferedHandlesAnswerAsTheFileItselfWould) {
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        E2eDir d;
        std::mt19937 rng(seed);
        std::string model(150000, '\0');
        for (char& c : model) c = char('a' + rng() % 26);
        d.write("F.BIN", model);
        int h = dos_open(d.at("F.BIN").c_str(), DOS_READWRITE);
        ASSERT_GE(h, 0);
        long pos = 0;
        auto size_pick = [&]() -> long {
            // Six in ten sizes are below 3000, three in ten are 60000 to 69999, and one in ten is
            // 140000 to 159999, so buf with its 200000 bytes holds the largest.
            uint32_t k = rng() % 10;
            return k < 6 ? long(rng() % 3000) : k < 9 ? 60000 + long(rng() % 10000) : 140000 + long(rng() % 20000);
        };
        std::vector<char> buf(200000);
        for (int step = 0; step < 400; ++step) {
            uint32_t op = rng() % 10;
            if (op < 4) {
                long n = size_pick();
                // A read stops at the end of the file: at position 149000 of 150000, asking for
                // 3000 gives 1000. Past the end the difference is negative and the outer max makes
                // it 0.
                long want = std::max(0L, std::min(n, long(model.size()) - pos));
                ASSERT_EQ(dos_read(h, buf.data(), n), want) << "read, step " << step;
                // The start is clamped because substr throws when it lies beyond the end, and a
                // seek may have left pos there.
                ASSERT_EQ(std::string(buf.data(), size_t(want)), model.substr(size_t(std::min(pos, long(model.size()))), size_t(want)))
                    << "step " << step;
                pos += want;
            } else if (op < 7) {
                long n = size_pick();
                for (long i = 0; i < n; ++i) buf[size_t(i)] = char('A' + rng() % 26);
                ASSERT_EQ(dos_write(h, buf.data(), n), n) << "write, step " << step;
                // A write past the end leaves a gap of zero bytes: size 150000, position 160000
                // and 10 bytes give 160010, of which 10000 are zero.
                if (pos > long(model.size())) model.resize(size_t(pos), '\0');
                if (pos + n > long(model.size())) model.resize(size_t(pos + n), '\0');
                model.replace(size_t(pos), size_t(n), buf.data(), size_t(n));
                pos += n;
            } else if (op < 9) {
                int whence = int(rng() % 3);
                long base = whence == 0 ? 0 : whence == 1 ? pos : long(model.size());
                // Offsets run from -20000 to 179999 from the start and from -100000 to 99999
                // otherwise, so some targets fall before the file and some beyond its end.
                long off = long(rng() % 200000) - (whence == 0 ? 20000 : 100000);
                long target = base + off;
                ASSERT_EQ(dos_seek(h, off, whence), target < 0 ? -1 : target) << "seek, step " << step;
                // A refused seek leaves the position where it was; one past the end is accepted
                // and does not change the length.
                if (target >= 0) pos = target;
            } else {
                ASSERT_EQ(dos_file_length(h), long(model.size())) << "length, step " << step;
            }
        }
        ASSERT_EQ(dos_close(h), 0);
        EXPECT_TRUE(d.read("F.BIN") == model);
    }
}

TEST(PlatformDos, WrittenBytesReachTheFileByFlushCloseAndExit) {
    E2eDir d;
    std::string p = d.at("W.TXT");
    int h = dos_create(p.c_str());
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos_write(h, "line one\r\n", 10), 10);
    // The length counts bytes already accepted, before any flush.
    EXPECT_EQ(dos_file_length(h), 10);
    EXPECT_EQ(dos_flush(h), 0);                    // what a save syncs is on the disk
    EXPECT_EQ(d.read("W.TXT"), "line one\r\n");
    EXPECT_EQ(dos_write(h, "two", 3), 3);
    EXPECT_EQ(dos_close(h), 0);
    EXPECT_EQ(d.read("W.TXT"), "line one\r\ntwo");
    // A handle left open when the program ends loses nothing.
    EXPECT_EXIT(
        {
            int k = dos_create(d.at("X.TXT").c_str());
            dos_write(k, "kept", 4);
            dos_exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // The exit test runs its block in a child process, so the file is read here after that process
    // has ended with its handle still open.
    EXPECT_EQ(d.read("X.TXT"), "kept");
    // A handle opened for reading takes no writes.
    h = dos_open(p.c_str(), DOS_READ);
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos_write(h, "x", 1), -1);
    EXPECT_EQ(dos_close(h), 0);
    EXPECT_EQ(d.read("W.TXT"), "line one\r\ntwo");
}

// When the host refuses bytes written behind, the next write, the flush and
// the close of that handle fail: a save cannot pass for done.
TEST(PlatformDos, AWriteBehindTheHostRefusesFailsTheHandle) {
    E2eDir d;
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Only the soft limit is lowered, since an unprivileged process could not raise the hard one
    // again.
    small.rlim_cur = 100000;
    // Exceeding the limit raises SIGXFSZ, which by default ends the process; ignored, it lets the
    // host's write fail with an error instead.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int h = dos_create(d.at("BIG.TXT").c_str());
    std::string kb(1024, 'x');
    int refused_at = -1;
    for (int i = 0; i < 300 && refused_at < 0; ++i)
        if (dos_write(h, kb.data(), long(kb.size())) != long(kb.size())) refused_at = i;
    // Both calls come before the limit is restored, or the held bytes could still be written and
    // the failure would vanish.
    int flushed = dos_flush(h), closed = dos_close(h);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    // 97 blocks make 99328 bytes and fit; the block with index 97 would end at 100352, beyond
    // 100000. Buffering may delay the refusal, so a later index is fine too.
    EXPECT_GE(refused_at, 97);                     // not before the host refused
    EXPECT_LT(refused_at, 300);
    EXPECT_EQ(flushed, -1);
    EXPECT_EQ(closed, -1);
    EXPECT_LE(d.read("BIG.TXT").size(), 100000u);
}

TEST(PlatformDos, RenameNeverReplacesAndDeleteRemoves) {
    E2eDir d;
    d.write("A", "a");
    d.write("B", "b");
    EXPECT_EQ(dos_rename(d.at("A").c_str(), d.at("B").c_str()), -1);
    EXPECT_EQ(d.read("B"), "b");
    EXPECT_EQ(dos_rename(d.at("A").c_str(), d.at("C").c_str()), 0);
    EXPECT_EQ(d.read("C"), "a");
    EXPECT_EQ(dos_delete(d.at("C").c_str()), 0);
    EXPECT_FALSE(d.exists("C"));
    EXPECT_EQ(dos_delete(d.at("C").c_str()), -1);
}

TEST(PlatformDos, InjectedFaults) {
    E2eDir d;
    DosFaults& f = dos_faults();
    // The allowance is shared by successive writes: 3 of the 5 bytes go to "abc", the remaining 2
    // to "de", and then nothing is left.
    f.write_fail_after = 5;
    int h = dos_create(d.at("F").c_str());
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos_write(h, "abc", 3), 3);
    EXPECT_EQ(dos_write(h, "defg", 4), 2);    // the disk is full after 5 bytes
    EXPECT_EQ(dos_write(h, "h", 1), -1);
    dos_close(h);
    // Turns the write limit off; the fault settings are held by reference and would outlast this
    // test.
    f.write_fail_after = -1;
    EXPECT_EQ(d.read("F"), "abcde");

    // A count of 1 fails one call and is used up, so the same call made again succeeds. The rename
    // and open faults below work alike.
    f.create_fail = 1;
    EXPECT_EQ(dos_create(d.at("G").c_str()), -1);
    h = dos_create(d.at("G").c_str());
    EXPECT_GE(h, 0);
    dos_close(h);
    f.rename_fail = 1;
    EXPECT_EQ(dos_rename(d.at("G").c_str(), d.at("H").c_str()), -1);
    EXPECT_EQ(dos_rename(d.at("G").c_str(), d.at("H").c_str()), 0);
    f.open_fail = 1;
    EXPECT_EQ(dos_open(d.at("H").c_str(), DOS_READ), -1);
    h = dos_open(d.at("H").c_str(), DOS_READ);
    EXPECT_GE(h, 0);
    dos_close(h);
}

TEST(PlatformDos, ClockValuesAndTheFixedClock) {
    // Weekdays count from Sunday as 0, so Saturday 14 March 2026 is 6 and Thursday 29 February
    // 2024 is 4. A date without a time is accepted; trailing text, hour 24 and 29 February in a
    // common year are not.
    struct Case { const char* text; bool ok; int weekday; } cases[] = {
        {"2026-03-14 09:26:53", true, 6}, {"2026-03-14T09:26:53", true, 6}, {"2024-02-29", true, 4},
        {"2023-02-29 00:00:00", false, 0}, {"2026-13-01 00:00:00", false, 0}, {"2026-03-14 24:00:00", false, 0},
        {"yesterday", false, 0}, {"2026-03-14 09:26:53x", false, 0}, {"", false, 0},
    };
    for (const Case& c : cases) {
        DosDateTime dt{};
        EXPECT_EQ(pc_parse_clock(c.text, dt), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(dt.weekday, c.weekday) << c.text;
        }
    }
    const char* old = std::getenv("SKRIBAN_CLOCK");
    // The value is copied because setenv may invalidate the pointer from getenv. Afterwards old
    // only tells whether the variable was set at all, so an unset one is removed again rather than
    // left empty.
    std::string saved = old ? old : "";
    ::setenv("SKRIBAN_CLOCK", "1999-12-31 23:59:58", 1);
    DosDateTime dt = dos_get_datetime();
    EXPECT_EQ(dt.year, 1999);
    EXPECT_EQ(dt.month, 12);
    EXPECT_EQ(dt.day, 31);
    EXPECT_EQ(dt.hour, 23);
    EXPECT_EQ(dt.second, 58);
    if (old) ::setenv("SKRIBAN_CLOCK", saved.c_str(), 1);
    else ::unsetenv("SKRIBAN_CLOCK");
}

TEST(PlatformDos, ChildProgramsReturnTheirStatus) {
    const char* ok[] = {"/bin/sh", "-c", "exit 3", nullptr};
    EXPECT_EQ(dos_exec("/bin/sh", ok), 3);
    // A bare name without a slash is found through the search path.
    const char* viapath[] = {"sh", "-c", "exit 0", nullptr};
    EXPECT_EQ(dos_exec("sh", viapath), 0);
    const char* missing[] = {"/nonexistent/program", nullptr};
    // A program that cannot be started gives -1, which no exit status from 0 to 255 can be
    // confused with.
    EXPECT_EQ(dos_exec("/nonexistent/program", missing), -1);
}
