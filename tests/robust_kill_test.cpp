// Saves cut off by kill -9 at random moments, and two instances saving one
// file at once: the file's name always holds a whole old or new text, the
// backup is always whole, and no sample of the file is ever spliced.
// SKR_KILL_LOOP sets the number of kills (50 here; scripts/kill-loop runs
// 1000 and prints the figures).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "e2e_util.h"

namespace {

const std::string kLine = "a line of the long text that is saved again and again while it is killed";

// The text: `lines` lines, the first one with `marks` x's in front.
std::string version(int marks, int lines) {
    std::string s = std::string(size_t(marks), 'x') + kLine + "\r\n";
    for (int i = 1; i < lines; i++) s += kLine + "\r\n";
    return s;
}

// How many x's a whole version has; -1 when the bytes are no whole version.
int marks_of(const std::string& bytes, int lines) {
    size_t x = bytes.find_first_not_of('x');
    if (x == std::string::npos) return -1;
    return bytes == version(int(x), lines) ? int(x) : -1;
}

// Starts the program on `file` in `dir`, typing an x and saving, again and
// again; returns its pid.
pid_t start_saver(const std::string& dir, const std::string& file, int saves, const std::string& keys_path) {
    std::string keys;
    for (int i = 0; i < saves; i++) keys += "{HOME}x{F10}{ENTER}{HOME}{ENTER}";
    FILE* f = std::fopen(keys_path.c_str(), "wb");
    std::fputs(keys.c_str(), f);
    std::fclose(f);
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("SKRIBAN_DATA", SKR_DATA_BUILD_DIR, 1);
        setenv("XDG_CONFIG_HOME", (dir + "/.config").c_str(), 1);
        int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::string k = "--keys=" + keys_path;
        execl(SKRIBAN_EXE, SKRIBAN_EXE, "-L", k.c_str(), file.c_str(), (char*)nullptr);
        _exit(127);
    }
    return pid;
}

int kills_wanted() {
    const char* n = std::getenv("SKR_KILL_LOOP");
    return n ? std::max(1, std::atoi(n)) : 50;
}

TEST(RobustKill, KillsDuringSavesLeaveAWholeFileAndAWholeBackup) {
    E2eDir d;
    const int lines = 28000;   // about 2 MB
    d.write("big.txt", version(0, lines));
    std::mt19937 rng(12345);
    int kills = kills_wanted(), whole = 0, backups = 0, leftovers = 0, newer = 0;
    int last = 0;
    for (int k = 0; k < kills; k++) {
        pid_t pid = start_saver(d.path, "big.txt", 40, d.at("keys"));
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 120000));
        ::kill(pid, SIGKILL);
        int st;
        waitpid(pid, &st, 0);
        int m = marks_of(d.read("big.txt"), lines);
        ASSERT_GE(m, 0) << "kill " << k << ": big.txt is no whole text";
        ++whole;
        if (m > last) ++newer;
        last = m;
        if (d.exists("big.bak")) {
            ASSERT_GE(marks_of(d.read("big.bak"), lines), 0) << "kill " << k << ": big.bak is no whole text";
            ++backups;
        }
        // The temporaries of a killed save: counted, then cleared, so that
        // the next run is not asked about them.
        for (const auto& e : std::filesystem::directory_iterator(d.path)) {
            std::string name = e.path().filename().string();
            if (name.find(".$$$") != std::string::npos || name.find(".$bk") != std::string::npos) {
                ++leftovers;
                std::filesystem::remove(e.path());
            }
        }
    }
    std::printf("kill loop: %d kills, big.txt whole %d times, big.bak whole %d times, %d saves got through "
                "between kills, %d temporaries left by killed saves\n",
                kills, whole, backups, newer, leftovers);
}

// Two instances type into the same file and save it, over and over; every
// sample of the file taken meanwhile is the whole text of one of them.
TEST(RobustKill, TwoInstancesSavingOneFileNeverSpliceIt) {
    E2eDir d;
    const int lines = 6000;
    d.write("f.txt", version(0, lines));
    pid_t a = start_saver(d.path, "f.txt", 300, d.at("keys-a"));
    pid_t b = start_saver(d.path, "f.txt", 300, d.at("keys-b"));
    int samples = 0, spliced = 0;
    for (int i = 0; i < 400; i++) {
        std::string bytes = d.read("f.txt");
        // Each instance's text has its own line ends after the first line;
        // a sample is whole when it is the first line and then the lines.
        size_t first = bytes.find("\r\n");
        bool ok = first != std::string::npos &&
                  bytes.substr(first + 2) == version(0, lines).substr(kLine.size() + 2) &&
                  bytes.substr(0, first).find(kLine) != std::string::npos;
        ++samples;
        if (!ok) ++spliced;
        int st;
        if (waitpid(a, &st, WNOHANG) == a) a = 0;
        if (waitpid(b, &st, WNOHANG) == b) b = 0;
        if (!a && !b) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (pid_t p : {a, b}) {
        if (!p) continue;
        ::kill(p, SIGKILL);
        int st;
        waitpid(p, &st, 0);
    }
    std::printf("concurrent saves: %d samples, %d spliced\n", samples, spliced);
    EXPECT_EQ(spliced, 0);
}

}  // namespace
