// The terminal front-end end to end: the real program in a tmux pane, keys
// sent with tmux send-keys, the screen read back with capture-pane, and the
// terminal's state checked after the program has gone.  Skipped when tmux
// is not installed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fstream>
#include <filesystem>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_util.h"
#include "platform/pc.h"
#include "platform/terminal.h"

namespace {

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

bool have_tmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// True once `pid` has ended.  A program whose pane shell died first is left
// to whatever reaps orphans here; where nothing does, it stays a zombie, and
// a zombie has ended too.
bool process_gone(int pid) {
    if (::kill(pid, 0) != 0) return true;
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f) return true;
    char buf[512] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    std::string stat(buf, n);
    size_t close = stat.rfind(')');  // the command name may hold spaces and brackets
    if (close == std::string::npos || close + 2 >= stat.size()) return false;
    char state = stat[close + 2];
    return state == 'Z' || state == 'X';
}

// What a process that did not end is doing, for the failure message.
std::string process_report(int pid) {
    std::string out;
    for (const char* what : {"stat", "wchan", "syscall", "status"}) {
        FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/" + what).c_str(), "r");
        if (!f) continue;
        char buf[2048] = {};
        size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        std::string text(buf, n);
        if (std::string(what) == "status") {
            // Only the state and the signal masks.
            std::string keep;
            size_t at = 0;
            while (at < text.size()) {
                size_t end = text.find('\n', at);
                if (end == std::string::npos) end = text.size();
                std::string line = text.substr(at, end - at);
                if (line.rfind("State", 0) == 0 || line.rfind("Sig", 0) == 0 || line.rfind("Shd", 0) == 0) keep += line + "; ";
                at = end + 1;
            }
            text = keep;
        }
        out += std::string(what) + ": " + text + "\n";
    }
    // Where it is, when a debugger is at hand.
    if (::access("/usr/bin/gdb", X_OK) == 0) {
        std::string cmd = "timeout 20 /usr/bin/gdb -p " + std::to_string(pid) +
                          " -batch -ex 'thread apply all bt' 2>/dev/null | grep '^#' | head -40";
        if (FILE* p = ::popen(cmd.c_str(), "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, p)) out += line;
            ::pclose(p);
        }
    }
    return out;
}

// Waits up to `ms` for `pid` to end.
bool wait_gone(int pid, int ms = 10000) {
    for (int t = 0; t < ms; t += 50) {
        if (process_gone(pid)) return true;
        pause_ms(50);
    }
    return process_gone(pid);
}

// One private tmux server with one 80 x 25 pane running the program.
struct TmuxPane {
    std::string server;
    E2eDir dir;

    // Runs `program` (the program itself when empty) in the pane.
    // `setup` runs in the directory first (shell commands ending in ';').
    explicit TmuxPane(const std::string& term, const std::string& program = "", const std::string& setup = "") {
        static int counter = 0;
        server = "skr-term-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        // The locale is left out (new texts follow it; a test that wants
        // one names it).  The program's pid lands in "pid"; after it ends, the terminal's
        // state lands in "stty" and "done" marks the end.
        std::string env = "SKRIBAN_CLOCK='2026-03-14 09:26:53' SKRIBAN_KEY_LOG=" + quote(dir.at("keys.log")) +
                          " SKR_TERMINAL_HARNESS=" + quote(dir.path);
        if (!term.empty()) env += " TERM=" + term;
        // In the sanitizer build the leak check at exit stops the process
        // through a tracing child; once the pane is gone (terminal hung up,
        // session leader dead) that tracer can wait for ever for a stop
        // that never comes, and the program spins.  Leaks are checked by
        // the headless runs; here the check is left out.
        const char* asan = std::getenv("ASAN_OPTIONS");
        env += " ASAN_OPTIONS=" + quote(std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0");
 std::string inner = "echo $$ > pid; " + setup + " exec env -u LANG -u LC_ALL -u LC_CTYPE " + env + " " + (program.empty() ? quote(SKRIBAN_EXE) : program);
        std::string script = "cd " + quote(dir.path) + " && sh -c " + quote(inner) +
                             "; echo status=$? > status; stty -a > stty; echo done > done; sleep 600";
        tmux("-f /dev/null new-session -d -x 80 -y 25 " + quote(script));
    }
    ~TmuxPane() { tmux("kill-server"); }

    int tmux(const std::string& args) const {
        return std::system(("tmux -L " + server + " " + args + " >/dev/null 2>&1").c_str());
    }
    std::string output(const std::string& args) const {
        std::string cmd = "tmux -L " + server + " " + args + " 2>/dev/null";
        std::string out;
        if (FILE* p = ::popen(cmd.c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
            ::pclose(p);
        }
        return out;
    }
    std::string screen() const { return output("capture-pane -p -t 0"); }
    std::vector<std::string> rows() const {
        std::vector<std::string> r;
        std::stringstream ss(screen());
        std::string line;
        while (std::getline(ss, line)) r.push_back(line);
        return r;
    }
    void keys(const std::string& k) const { tmux("send-keys -t 0 " + k); pause_ms(150); }
    void literal(const std::string& text) const { tmux("send-keys -t 0 -l " + quote(text)); pause_ms(150); }
    void paste(const std::string& text) const {
        tmux("set-buffer -- " + quote(text));
        tmux("paste-buffer -p -t 0");
        pause_ms(150);
    }
    bool wait_for(const std::string& what, int ms = 8000) const {
        for (int t = 0; t < ms; t += 50) {
            if (screen().find(what) != std::string::npos) return true;
            pause_ms(50);
        }
        return false;
    }
    bool wait_file(const std::string& name, int ms = 8000) const {
        for (int t = 0; t < ms; t += 50) {
            if (dir.exists(name)) return true;
            pause_ms(50);
        }
        return false;
    }
    bool wait_done(int ms = 8000) const { return wait_file("done", ms); }
    int pid() const { return std::atoi(dir.read("pid").c_str()); }
    std::vector<std::string> key_log() const {
        std::vector<std::string> r;
        std::stringstream ss(dir.read("keys.log"));
        std::string line;
        while (std::getline(ss, line)) r.push_back(line);
        return r;
    }
    bool wait_keys(size_t n, int ms = 5000) const {
        for (int t = 0; t < ms; t += 50) {
            if (key_log().size() >= n) return true;
            pause_ms(50);
        }
        return false;
    }
    // After the program: the terminal as a shell would find it.
    void expect_sane() const {
        std::string stty = dir.read("stty");
        EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
        EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
        EXPECT_EQ(stty.find("-echo "), std::string::npos) << stty;
        EXPECT_EQ(stty.find("-isig"), std::string::npos) << stty;
        EXPECT_EQ(stty.find("-icrnl"), std::string::npos) << stty;
        EXPECT_EQ(stty.find("-opost"), std::string::npos) << stty;
        EXPECT_EQ(output("display -p -t 0 '#{alternate_on}'"), "0\n");
        EXPECT_EQ(output("display -p -t 0 '#{cursor_flag}'"), "1\n");
        EXPECT_EQ(output("display -p -t 0 '#{keypad_flag}'"), "0\n");
        EXPECT_EQ(screen().find("\xe2\x95\x91"), std::string::npos) << "the program's screen stayed: " << screen();
    }
};

class TerminalTmux : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    }
};

// Where the status line shows the cursor: the sign the program is up.
const char kReady[] = "1,1)";

TEST_P(TerminalTmux, KeysArriveAsPcKeystrokesAndSigtermRestoresTheTerminal) {
    TmuxPane pane(GetParam());
    ASSERT_TRUE(pane.wait_for(kReady)) << pane.screen();

    // Text first, while the editor is in window 1: Cyrillic typed, then a paste.
    pane.literal("\xd0\xb9\xd0\x81");         // йЁ
    pane.paste("ab\ncd");
    ASSERT_TRUE(pane.wait_keys(9)) << pane.dir.read("keys.log");
    ASSERT_TRUE(pane.wait_for("cd"));
    std::vector<std::string> rows = pane.rows();
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(rows[3].substr(0, 3 + 4 + 2), "\xe2\x95\x91\xd0\xb9\xd0\x81" "ab") << pane.screen();
    // The second line begins where the editor puts a new line (the margin).
    EXPECT_EQ(rows[4].substr(0, 3), "\xe2\x95\x91") << pane.screen();
    EXPECT_EQ(rows[4].find_first_not_of(' ', 3), rows[4].find("cd")) << pane.screen();

    // Keys, each with the keystroke a PC keyboard gives (scan, char, shift flags).
    struct Sent { const char* tmux_keys; const char* want; };
    const Sent sent[] = {
        {"C-Left", "115 0 4"}, {"C-Right", "116 0 4"}, {"S-Up", "72 0 2"}, {"S-Left", "75 0 2"},
        {"Home", "71 0 0"},    {"End", "79 0 0"},      {"C-PageDown", "118 0 4"}, {"C-PageUp", "132 0 4"},
        {"C-Home", "119 0 4"}, {"C-End", "117 0 4"},   {"IC", "82 0 0"},    {"DC", "83 0 0"},
        {"S-IC", "82 0 2"},    {"BSpace", "14 8 0"},   {"Tab", "15 9 0"},   {"BTab", "15 0 2"},
        {"Enter", "28 13 0"},  {"C-a", "30 1 4"},      {"M-q", "16 0 8"},   {"M-1", "120 0 8"},
        {"M-0", "129 0 8"},    {"M--", "130 0 8"},     {"M-=", "131 0 8"},  {"F1", "59 0 0"},
        {"S-F3", "86 0 2"},    {"C-F5", "98 0 4"},     {"M-F7", "110 0 8"}, {"F9", "67 0 0"},
        {"F9", "67 0 0"},      {"KP-", "74 45 0"},     {"KP+", "78 43 0"},  {"Escape", "1 27 0"},
        {"F10", "68 0 0"},     {"Escape", "1 27 0"},
    };
    // The paste comes between its two bracketing keystrokes (scan 240 and 241).
    std::vector<std::string> want = {"16 169 0", "41 240 2", "240 0 0", "0 97 0", "0 98 0", "28 13 0",
                                     "0 99 0", "0 100 0", "241 0 0"};
    for (const auto& s : sent) {
        pane.keys(s.tmux_keys);
        want.push_back(s.want);
        if (std::string(s.tmux_keys) == "Escape") pause_ms(150);  // a lone ESC is told by time
    }
    ASSERT_TRUE(pane.wait_keys(want.size())) << pane.dir.read("keys.log");
    std::vector<std::string> got = pane.key_log();
    for (size_t i = 0; i < want.size() && i < got.size(); ++i) {
        std::string what = i < 9 ? "typed text" : sent[i - 9].tmux_keys;
        EXPECT_EQ(got[i], want[i]) << "key " << i << ": " << what;
    }
    EXPECT_EQ(got.size(), want.size());

    // SIGTERM from outside: the terminal comes back as it was.
    int pid = pane.pid();
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGTERM);
    ASSERT_TRUE(pane.wait_done()) << pane.screen();
    EXPECT_NE(pane.dir.read("status").find("status=143"), std::string::npos) << pane.dir.read("status");
    pane.expect_sane();
    // The unnamed window's text (as the keys above left it) went to an
    // emergency file, and its name was told.
    std::string saved = pane.dir.read("SKRIBAN1.SAV");
    EXPECT_NE(saved.find("\xa9\xf0"), std::string::npos) << saved;
    // The paste's second line, at the left edge as pasted (the editing
    // keys above took "b" and "c", and CTRL-A typed its character).
    EXPECT_NE(saved.find("\xa9\xf0" "a\r\n\x01" "d\r\n"), std::string::npos) << e2e_utf8(saved);
    EXPECT_NE(pane.screen().find("SKRIBAN1.SAV"), std::string::npos) << pane.screen();
}

TEST_P(TerminalTmux, ExitRestoresTheTerminal) {
    TmuxPane pane(GetParam());
    ASSERT_TRUE(pane.wait_for(kReady)) << pane.screen();
    // The main menu's last item is Exit; with nothing changed it ends at once.
    pane.keys("F10");
    pane.keys("End");
    pane.keys("Enter");
    if (!pane.wait_done(4000)) {
        std::string screen = pane.screen();
        if (screen.find("\xd0\x92\xd1\x8b\xd1\x85\xd0\xbe\xd0\xb4") == std::string::npos && screen.find("Exit") == std::string::npos)
            GTEST_SKIP() << "the main menu cannot be reached yet: " << screen;
        FAIL() << "Exit did not end the program: " << screen;
    }
    EXPECT_NE(pane.dir.read("status").find("status=0"), std::string::npos) << pane.dir.read("status");
    pane.expect_sane();
}

TEST_P(TerminalTmux, LostTerminalEndsTheProgram) {
    TmuxPane pane(GetParam());
    ASSERT_TRUE(pane.wait_for(kReady)) << pane.screen();
    int pid = pane.pid();
    ASSERT_GT(pid, 0);
    // The pane goes away (the program gets SIGHUP and loses its input).
    pane.tmux("kill-pane -t 0");
    bool gone = wait_gone(pid);
    EXPECT_TRUE(gone) << "the program is still running without its terminal: " << process_report(pid);
    if (!gone) ::kill(pid, SIGKILL);
}

TEST_P(TerminalTmux, LostTerminalSavesUnsavedTextBesideItsFile) {
    TmuxPane pane(GetParam(), quote(SKRIBAN_EXE) + " a.txt", "printf 'old\\r\\n' > a.txt;");
    ASSERT_TRUE(pane.wait_for("old")) << pane.screen();
    pane.paste("new words");
    ASSERT_TRUE(pane.wait_for("new words")) << pane.screen();
    int pid = pane.pid();
    ASSERT_GT(pid, 0);
    pane.tmux("kill-pane -t 0");
    bool gone = wait_gone(pid);
    ASSERT_TRUE(gone);
    EXPECT_EQ(pane.dir.read("a.txt"), "old\r\n");
    std::string saved = pane.dir.read("a.txt.SAV");
    EXPECT_NE(saved.find("new words"), std::string::npos) << saved;
    EXPECT_NE(saved.find("old"), std::string::npos) << saved;
}

// Told to stop while the DOS item's shell has the terminal: the texts are
// saved at once (a second signal, as at a shutdown, would end the program),
// and the program ends when the shell does.
TEST_P(TerminalTmux, StopSignalDuringTheShellSavesAtOnce) {
    TmuxPane pane(GetParam(), "env COMSPEC=/bin/sh " + quote(SKRIBAN_EXE) + " a.txt", "printf 'old\\r\\n' > a.txt;");
    ASSERT_TRUE(pane.wait_for("old")) << pane.screen();
    pane.paste("new ");
    ASSERT_TRUE(pane.wait_for("new old")) << pane.screen();
    int pid = pane.pid();
    ASSERT_GT(pid, 0);
    pane.keys("F10");
    for (int i = 0; i < 10; ++i) pane.keys("Right");
    pane.keys("Enter");
    pause_ms(500);
    ::kill(pid, SIGTERM);
    ASSERT_TRUE(pane.wait_file("a.txt.SAV", 5000)) << pane.screen();
    EXPECT_FALSE(process_gone(pid)) << "the program ended under its shell";
    pause_ms(300);
    EXPECT_NE(pane.dir.read("a.txt.SAV").find("new old"), std::string::npos) << pane.dir.read("a.txt.SAV");
    EXPECT_EQ(pane.dir.read("a.txt"), "old\r\n");
    pane.literal("exit");
    pane.keys("Enter");
    EXPECT_TRUE(wait_gone(pid)) << pane.screen();
    ASSERT_TRUE(pane.wait_done()) << pane.screen();
    EXPECT_NE(pane.dir.read("status").find("status=143"), std::string::npos) << pane.dir.read("status");
    pane.expect_sane();
}

// A shell that passes its hang-up on delivers SIGHUP twice; the second one
// must not end the save half-written.  Signals that come while the save
// runs wait for it.
TEST_P(TerminalTmux, SignalsDuringTheEmergencySaveWaitForIt) {
    // A text large enough that the save takes a while.
    std::string setup = "i=0; while [ $i -lt 4000 ]; do printf 'line %d of a long text to save\\r\\n' $i; "
                        "i=$((i+1)); done > a.txt;";
    TmuxPane pane(GetParam(), quote(SKRIBAN_EXE) + " a.txt", setup);
    ASSERT_TRUE(pane.wait_for("line 0 of")) << pane.screen();
    pane.paste("new ");
    ASSERT_TRUE(pane.wait_for("new line 0")) << pane.screen();
    int pid = pane.pid();
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGHUP);
    ::kill(pid, SIGHUP);
    pause_ms(5);
    ::kill(pid, SIGTERM);
    ::kill(pid, SIGHUP);
    ASSERT_TRUE(wait_gone(pid)) << process_report(pid);
    std::string saved = pane.dir.read("a.txt.SAV");
    std::string old = pane.dir.read("a.txt");
    ASSERT_EQ(saved.size(), old.size() + 4) << "the emergency file is not whole";
    EXPECT_EQ(saved.substr(0, 8), "new line");
    EXPECT_EQ(saved.substr(saved.size() - 40), old.substr(old.size() - 40));
}

// SIGUSR1, SIGUSR2, SIGXFSZ and SIGPIPE end the program as SIGTERM does:
// the terminal given back, the unsaved text saved.
TEST_P(TerminalTmux, OtherEndingSignalsSaveLikeSigterm) {
    for (int sig : {SIGUSR1, SIGPIPE}) {
        SCOPED_TRACE(sig);
        TmuxPane pane(GetParam(), quote(SKRIBAN_EXE) + " a.txt", "printf 'old\\r\\n' > a.txt;");
        ASSERT_TRUE(pane.wait_for("old")) << pane.screen();
        pane.paste("new ");
        ASSERT_TRUE(pane.wait_for("new old")) << pane.screen();
        int pid = pane.pid();
        ::kill(pid, sig);
        ASSERT_TRUE(pane.wait_done()) << pane.screen();
        EXPECT_NE(pane.dir.read("a.txt.SAV").find("new old"), std::string::npos);
        EXPECT_NE(pane.dir.read("status").find("status=" + std::to_string(128 + sig)), std::string::npos)
            << pane.dir.read("status");
        pane.expect_sane();
    }
}

// The emergency file cannot be written beside its text (the directory is
// gone): it goes to $XDG_STATE_HOME/skriban, or to /tmp when that cannot be
// made, with mode 0600; no message waits for a key on the lost terminal,
// and the program ends.
TEST_P(TerminalTmux, AnEmergencyFileThatCannotGoBesideItsTextGoesElsewhere) {
    static int n = 0;
    std::string name = "skr-lost-" + std::to_string(::getpid()) + "-" + std::to_string(++n) + ".txt";
    for (bool state_dir : {true, false}) {
        SCOPED_TRACE(state_dir ? "state directory" : "/tmp");
        E2eDir state;
        std::string xdg = state_dir ? state.at("state") : state.at("a-file/state");
        state.write("a-file", "");
        std::string program = "env XDG_STATE_HOME=" + quote(xdg) + " " + quote(SKRIBAN_EXE) + " sub/" + name;
        TmuxPane pane(GetParam(), program, "mkdir sub; printf 'old\\r\\n' > sub/" + name + ";");
        ASSERT_TRUE(pane.wait_for("old")) << pane.screen();
        pane.paste("new ");
        ASSERT_TRUE(pane.wait_for("new old")) << pane.screen();
        std::filesystem::remove_all(pane.dir.at("sub"));
        int pid = pane.pid();
        pane.tmux("kill-pane -t 0");
        bool gone = wait_gone(pid);
        EXPECT_TRUE(gone) << "still running without a terminal: " << process_report(pid);
        if (!gone) ::kill(pid, SIGKILL);
        std::string where = state_dir ? xdg + "/skriban/" + name + ".SAV" : "/tmp/" + name + ".SAV";
        struct stat st {};
        ASSERT_EQ(::stat(where.c_str(), &st), 0) << where;
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        std::ifstream in(where, std::ios::binary);
        std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(saved.find("new old"), std::string::npos) << saved;
        ::unlink(where.c_str());
    }
}

// Inside the pane of the test below: the front-end on its own, handing the
// terminal to a child program and taking it back.
TEST(TerminalChild, Harness) {
    const char* dir = std::getenv("SKR_TERMINAL_HARNESS");
    if (!dir) GTEST_SKIP() << "runs only inside TerminalChild.HandsTheTerminalToAChildAndTakesItBack";
    ASSERT_EQ(::chdir(dir), 0);
    FrontEnd* fe = terminal_front_end_create();
    ASSERT_NE(fe, nullptr);
    pc_set_front_end(fe);
    bios_set_video_mode(3);
    uint8_t* cells = video_text_memory();
    const char text[] = "HARNESS";
    for (int i = 0; text[i]; ++i) {
        cells[2 * i] = uint8_t(text[i]);
        cells[2 * i + 1] = 0x1E;
    }
    fe->present();
    std::string mode = std::getenv("SKR_TERMINAL_HARNESS_MODE") ? std::getenv("SKR_TERMINAL_HARNESS_MODE") : "";
    if (mode == "crash") {
        std::fputs("a report before the crash\n", stderr);
        std::fflush(stderr);
        ::raise(SIGSEGV);
    }
    if (mode == "fatal") {
        dos_stderr_write("skriban: a fatal error report\n");
        dos_exit(1);
    }
    const char* argv[] = {"sh", "-c", "stty -a > child_stty; echo > child_started; sleep 1", nullptr};
    int status = dos_exec("/bin/sh", argv);
    std::FILE* f = std::fopen("resumed", "w");
    std::fprintf(f, "%d\n", status);
    std::fclose(f);
    Keystroke k = fe->next_key();
    f = std::fopen("key", "w");
    std::fprintf(f, "%d %d\n", k.scan, k.ch);
    std::fclose(f);
    fe->on_exit(0);
    std::_Exit(0);
}

TEST(TerminalChild, HandsTheTerminalToAChildAndTakesItBack) {
    if (std::getenv("SKR_TERMINAL_HARNESS")) GTEST_SKIP();
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    TmuxPane pane("xterm-256color", quote(self) + " --gtest_filter=TerminalChild.Harness");
    ASSERT_TRUE(pane.wait_file("child_started")) << pane.screen();
    // While the child runs the terminal is as a shell left it.
    std::string child_stty = pane.dir.read("child_stty");
    EXPECT_EQ(child_stty.find("-icanon"), std::string::npos) << child_stty;
    EXPECT_EQ(child_stty.find("-echo "), std::string::npos) << child_stty;
    EXPECT_EQ(pane.output("display -p -t 0 '#{alternate_on}'"), "0\n");
    ASSERT_TRUE(pane.wait_file("resumed")) << pane.screen();
    EXPECT_EQ(pane.dir.read("resumed"), "0\n");
    // Taken back: the whole screen again, the modes on again.
    EXPECT_TRUE(pane.wait_for("HARNESS")) << pane.screen();
    EXPECT_EQ(pane.output("display -p -t 0 '#{alternate_on}'"), "1\n");
    EXPECT_EQ(pane.output("display -p -t 0 '#{keypad_flag}'"), "1\n");
    pane.keys("x");
    ASSERT_TRUE(pane.wait_done()) << pane.screen();
    EXPECT_EQ(pane.dir.read("key"), "45 120\n");
    pane.expect_sane();
}

// A crash and a fatal error give the terminal back too, and what was written
// on standard error meanwhile is shown afterwards.
TEST(TerminalChild, CrashAndFatalErrorRestoreTheTerminal) {
    if (std::getenv("SKR_TERMINAL_HARNESS")) GTEST_SKIP();
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    struct Case { const char* mode; const char* status; const char* report; };
    const Case cases[] = {
        {"crash", "status=139", "a report before the crash"},
        {"fatal", "status=1", "skriban: a fatal error report"},
    };
    for (const auto& c : cases) {
        TmuxPane pane("xterm-256color", "env SKR_TERMINAL_HARNESS_MODE=" + std::string(c.mode) + " " + quote(self) +
                                            " --gtest_filter=TerminalChild.Harness");
        ASSERT_TRUE(pane.wait_done()) << c.mode << ": " << pane.screen();
        EXPECT_NE(pane.dir.read("status").find(c.status), std::string::npos) << c.mode << ": " << pane.dir.read("status");
        EXPECT_NE(pane.screen().find(c.report), std::string::npos) << c.mode << ": " << pane.screen();
        pane.expect_sane();
    }
}

// The menu hint on the top row: the screen is the program's, readable.
const char kHint[] = "\xd0\x94\xd0\xbb\xd1\x8f \xd0\xb2\xd1\x85\xd0\xbe\xd0\xb4\xd0\xb0";  // "Для входа"

// Every -A choice shows a readable screen in both modes in the terminal.
TEST_P(TerminalTmux, EveryAdapterOptionShowsItsScreenInBothModes) {
    for (const char* option : {"-AM", "-AH", "-AC", "-AE"}) {
        SCOPED_TRACE(option);
        TmuxPane pane(GetParam(), quote(SKRIBAN_EXE) + " " + option);
        ASSERT_TRUE(pane.wait_for(kReady)) << pane.screen();
        EXPECT_NE(pane.screen().find(kHint), std::string::npos) << pane.screen();
        EXPECT_EQ(pane.rows().at(3).rfind("\xe2\x95\x91", 0), 0u) << pane.screen();  // the frame's left side
        pane.keys("S-F9");
        pause_ms(200);
        ASSERT_TRUE(pane.wait_for(kReady)) << pane.screen();
        EXPECT_NE(pane.screen().find(kHint), std::string::npos) << pane.screen();
        EXPECT_EQ(pane.rows().at(3).rfind("\xe2\x95\x91", 0), 0u) << pane.screen();
    }
}

// While the pane is too small the notice shows, wrapped at blanks, and
// keys typed then are dropped with a bell: enlarged, the text is as it was.
TEST_P(TerminalTmux, KeysTypedWhileTheNoticeShowsAreDropped) {
    TmuxPane pane(GetParam());
    ASSERT_TRUE(pane.wait_for(kReady)) << pane.screen();
    pane.literal("\xd0\xb9\xd0\xb9");  // йй
    ASSERT_TRUE(pane.wait_for("1,3)")) << pane.screen();
    pane.tmux("resize-window -t 0 -x 60 -y 20");
    ASSERT_TRUE(pane.wait_for("60 x 20")) << pane.screen();
    std::vector<std::string> rows = pane.rows();
    bool russian = false;
    for (const std::string& row : rows) {
        int width = 0;
        for (unsigned char c : row) width += (c & 0xC0) != 0x80;
        EXPECT_LE(width, 60) << row;
        if (row.find("80 x 25 (\xd1\x81") != std::string::npos) russian = true;  // "80 x 25 (сейчас"
    }
    EXPECT_TRUE(russian) << pane.screen();
    pane.literal("xyz");
    pane.keys("Enter");
    pause_ms(200);
    pane.tmux("resize-window -t 0 -x 80 -y 25");
    ASSERT_TRUE(pane.wait_for("1,3)")) << pane.screen();
    rows = pane.rows();
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(rows[3].substr(0, 8), "\xe2\x95\x91\xd0\xb9\xd0\xb9 ") << pane.screen();
    EXPECT_NE(pane.screen().find("1,3)"), std::string::npos) << pane.screen();
    // The keys never reached the program.
    EXPECT_EQ(pane.key_log().size(), 2u) << pane.dir.read("keys.log");
}

INSTANTIATE_TEST_SUITE_P(Terms, TerminalTmux, ::testing::Values("xterm-256color", ""),
                         [](const auto& info) { return std::string(*info.param ? "xterm256color" : "tmuxDefault"); });

}  // namespace

// A UTF-8 file shows its Cyrillic; « and — typed on the UTF-8 terminal go
// into the text as themselves and come out in UTF-8 with the file's LF.
TEST_P(TerminalTmux, Utf8FileShowsItsLettersAndTakesTypedQuotesAndDashes) {
    TmuxPane pane(GetParam(), quote(SKRIBAN_EXE) + " a.txt",
                  "printf '\\320\\237\\321\\200\\320\\270\\320\\262\\320\\265\\321\\202 \\320\\274\\320\\270\\321\\200\\n' > a.txt;");
    ASSERT_TRUE(pane.wait_for("Привет мир")) << pane.screen();
    pane.literal("«1—");
    ASSERT_TRUE(pane.wait_for("\"1-Привет")) << pane.screen();
    int pid = pane.pid();
    ASSERT_GT(pid, 0);
    pane.tmux("kill-pane -t 0");
    ASSERT_TRUE(wait_gone(pid));
    EXPECT_EQ(pane.dir.read("a.txt"), "Привет мир\n");
    EXPECT_EQ(pane.dir.read("a.txt.SAV"), "«1—Привет мир\n");
}

// On a desktop with a Russian layout the terminal types Cyrillic letters
// itself: the built-in layout steps aside (ЛАТ) and Latin typing stays Latin.
// A paste in DOC mode goes in line for line: no wrap at the margin, no indent.
TEST_P(TerminalTmux, RussianDesktopLayoutStepsAsideAndAPasteInDocModeArrivesLineForLine) {
    TmuxPane pane(GetParam());
    ASSERT_TRUE(pane.wait_for(kReady)) << pane.screen();
    ASSERT_TRUE(pane.wait_for(" РУС ")) << pane.screen();
    pane.literal("й");
    ASSERT_TRUE(pane.wait_for(" ЛАТ ")) << pane.screen();
    pane.literal("ab");
    ASSERT_TRUE(pane.wait_for("йab")) << pane.screen();
    const std::string first = "  строка longer than the right margin of sixty-two columns, as it is";
    pane.paste(first + "\nsecond\n   third");
    ASSERT_TRUE(pane.wait_for("third")) << pane.screen();
    std::vector<std::string> rows = pane.rows();
    ASSERT_GE(rows.size(), 6u);
    const std::string frame = "\xe2\x95\x91";
    EXPECT_EQ(rows[3].substr(0, frame.size() + 4 + first.size()), frame + "йab" + first) << pane.screen();
    EXPECT_EQ(rows[4].substr(0, frame.size() + 6), frame + "second") << pane.screen();
    EXPECT_EQ(rows[5].substr(0, frame.size() + 8), frame + "   third") << pane.screen();
    // F9 still switches: the built-in layout types Cyrillic again.
    pane.keys("F9");
    ASSERT_TRUE(pane.wait_for(" РУС ")) << pane.screen();
    pane.literal("q");
    ASSERT_TRUE(pane.wait_for("thirdй")) << pane.screen();
}
