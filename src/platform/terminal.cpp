// The terminal front-end: taking over the terminal and giving it back on
// every way out, the key wait, signals, resizing, handing the terminal to a
// child program, and the emergency save when the terminal is lost.
#include "platform/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "platform/safe_files.h"
#include "platform/terminal_decode.h"
#include "platform/terminal_render.h"

namespace {

// ------------------------------------------------------------- state
// What the signal handlers may touch is plain data set up in advance.
struct TermState {
    int in = 0, out = 1;
    struct termios saved {};
    bool saved_ok = false;
    char enter_seq[256] = {};
    size_t enter_len = 0;
    char leave_seq[256] = {};
    size_t leave_len = 0;
    int wake[2] = {-1, -1};      // written by the signal handlers to end a wait
    int err_saved = -1;          // the real standard error while ours is captured
    int err_capture = -1;        // what the program wrote on standard error meanwhile
    bool created = false;
    bool suspended = false;      // the terminal belongs to a child program
    bool handlers = false;
    bool finished = false;       // the program is ending: never take over again
    bool foreground = false;     // our process group had the terminal when a child got it
    bool rescued = false;        // the emergency save has been made
};
TermState T;
volatile sig_atomic_t g_active = 0;       // our modes are on
volatile sig_atomic_t g_stop_signal = 0;  // SIGTERM, SIGINT, SIGHUP, SIGQUIT ... received
volatile sig_atomic_t g_saving = 0;       // the emergency save has begun: signals wait for it
volatile sig_atomic_t g_winch = 0;
volatile sig_atomic_t g_cont = 0;
bool g_output_lost = false;

EmergencySaver g_saver;
void (*g_simple_saver)() = nullptr;

void append_seq(char* buf, size_t& len, const char* s) {
    size_t n = std::strlen(s);
    if (len + n < 255) {
        std::memcpy(buf + len, s, n);
        len += n;
    }
}

// Writes all of `n` bytes; gives up when the terminal is gone.
bool write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w > 0) {
            p += w;
            n -= size_t(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A slow terminal: wait for it, however long; only a terminal
            // that is gone ends the wait.
            struct pollfd pf{fd, POLLOUT, 0};
            int r = ::poll(&pf, 1, -1);
            if (r < 0 && errno != EINTR) return false;
            if (r > 0 && (pf.revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
            continue;
        }
        return false;
    }
    return true;
}

void set_raw(bool on) {
    if (!T.saved_ok) return;
    if (!on) {
        ::tcsetattr(T.in, TCSANOW, &T.saved);
        return;
    }
    struct termios raw = T.saved;
    raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~tcflag_t(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(T.in, TCSANOW, &raw);
}

// Standard error goes to a file while the screen is ours (a report written
// there would vanish with the alternate screen); it is shown afterwards.
void capture_stderr() {
    if (T.err_saved >= 0 || !::isatty(2)) return;
    char path[] = "/tmp/skriban-stderr-XXXXXX";
    int fd = ::mkstemp(path);
    if (fd < 0) return;
    ::unlink(path);
    std::fflush(stderr);
    T.err_saved = ::dup(2);
    if (T.err_saved < 0) {
        ::close(fd);
        return;
    }
    ::dup2(fd, 2);
    T.err_capture = fd;
}

// Async-signal-safe: the real standard error back, with what was captured.
void release_stderr() {
    if (T.err_saved < 0) return;
    ::dup2(T.err_saved, 2);
    ::close(T.err_saved);
    T.err_saved = -1;
    if (T.err_capture >= 0) {
        char buf[4096];
        ::lseek(T.err_capture, 0, SEEK_SET);
        ssize_t n;
        while ((n = ::read(T.err_capture, buf, sizeof buf)) > 0) write_all(2, buf, size_t(n));
        ::close(T.err_capture);
        T.err_capture = -1;
    }
}

// Async-signal-safe: our modes off, the terminal as it was.
void restore_now() {
    if (g_active) {
        g_active = 0;
        write_all(T.out, T.leave_seq, T.leave_len);
        set_raw(false);
    }
    release_stderr();
}

void enter_now() {
    if (g_active) return;
    set_raw(true);
    write_all(T.out, T.enter_seq, T.enter_len);
    g_active = 1;
}

void poke() {
    if (T.wake[1] >= 0) {
        char c = 1;
        ssize_t r = ::write(T.wake[1], &c, 1);
        (void)r;
    }
}

void on_stop_signal(int sig) {
    // Once the emergency save has begun, nothing cuts it short; a lost
    // terminal may hang up more than once (a shell passes its SIGHUP on).
    if (g_saving || (sig == SIGHUP && g_stop_signal == SIGHUP)) return;
    if (g_stop_signal) {
        // Asked again while the first request waits: leave at once.
        restore_now();
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    g_stop_signal = sig;
    poke();
}

void on_crash_signal(int sig) {
    restore_now();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void on_winch(int) {
    g_winch = 1;
    poke();
}

void on_cont(int) {
    g_cont = 1;
    poke();
}

void on_tstp(int sig) {
    // Stopped from outside: give the terminal back while stopped.
    bool was_active = g_active;
    if (was_active) {
        g_active = 0;
        write_all(T.out, T.leave_seq, T.leave_len);
        set_raw(false);
    }
    ::signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    // Continued.
    struct sigaction sa {};
    sa.sa_handler = on_tstp;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
    if (was_active) {
        set_raw(true);
        write_all(T.out, T.enter_seq, T.enter_len);
        g_active = 1;
    }
    g_cont = 1;
    poke();
}

void install(int sig, void (*handler)(int), int flags = 0) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    ::sigaction(sig, &sa, nullptr);
}

void install_handlers() {
    if (T.handlers) return;
    T.handlers = true;
    if (::pipe(T.wake) == 0) {
        for (int fd : T.wake) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGXFSZ, SIGPIPE})
        install(sig, on_stop_signal);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS})
        install(sig, on_crash_signal, SA_RESETHAND | SA_NODEFER);
    install(SIGWINCH, on_winch, SA_RESTART);
    install(SIGCONT, on_cont, SA_RESTART);
    install(SIGTSTP, on_tstp, SA_RESTART);
    std::atexit(restore_now);
}

bool env_has(const char* name, const char* part) {
    const char* v = std::getenv(name);
    return v && std::strstr(v, part);
}

bool term_starts(const char* prefix) {
    const char* t = std::getenv("TERM");
    return t && std::strncmp(t, prefix, std::strlen(prefix)) == 0;
}

uint64_t now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec / 1000000);
}

std::string to_host(const char* cp866) { return utf8_from_cp866(cp866 ? cp866 : ""); }

// ------------------------------------------------------- the front-end
class TerminalFrontEnd : public FrontEnd {
public:
    TerminalFrontEnd() {
        const char* colours = std::getenv("SKRIBAN_COLORS");
        if (colours && *colours)
            render_.colours = std::strstr(colours, "16") ? TERM_COLOURS_16 : TERM_COLOURS_TRUE;
        else if (env_has("COLORTERM", "truecolor") || env_has("COLORTERM", "24bit") ||
                 env_has("TERM", "direct") || env_has("TERM", "kitty") || env_has("TERM", "foot") ||
                 env_has("TERM", "wezterm") || env_has("TERM", "ghostty"))
            render_.colours = TERM_COLOURS_TRUE;
        else
            render_.colours = TERM_COLOURS_16;
        bool linux_console = term_starts("linux");
        if (term_starts("rxvt")) decoder_.flavour = TERM_FLAVOUR_RXVT;
        else if (linux_console) decoder_.flavour = TERM_FLAVOUR_LINUX;
        const char* delay = std::getenv("ESCDELAY");
        if (delay && *delay) {
            int v = std::atoi(delay);
            if (v > 0 && v < 5000) esc_ms_ = v;
        }
        // The modes we switch on and off again.
        append_seq(T.enter_seq, T.enter_len, "\x1b[?1049h");  // alternate screen
        append_seq(T.enter_seq, T.enter_len, "\x1b=");        // keypad sends its own codes
        append_seq(T.enter_seq, T.enter_len, "\x1b[?2004h");  // bracketed paste
        if (!linux_console) {
            append_seq(T.enter_seq, T.enter_len, "\x1b[>4;2m");  // modifyOtherKeys
            append_seq(T.enter_seq, T.enter_len, "\x1b[>9u");    // kitty: all keys, unambiguous
        }
        append_seq(T.enter_seq, T.enter_len, "\x1b[?25l\x1b[0m\x1b[H\x1b[2J");
        append_seq(T.leave_seq, T.leave_len, "\x1b[0m");
        if (!linux_console) {
            append_seq(T.leave_seq, T.leave_len, "\x1b[<u");
            append_seq(T.leave_seq, T.leave_len, "\x1b[>4m");
        } else {
            append_seq(T.leave_seq, T.leave_len, "\x1b[H\x1b[2J");
        }
        append_seq(T.leave_seq, T.leave_len, "\x1b[?2004l\x1b>\x1b[?25h\x1b[?1049l");
        T.saved_ok = ::tcgetattr(T.in, &T.saved) == 0;
        // For checking a terminal's keys: every keystroke delivered, one a line.
        if (const char* log = std::getenv("SKRIBAN_KEY_LOG"); log && *log)
            key_log_ = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    }

    void present() override {
        if (T.finished) return;
        service();
        if (T.suspended || T.finished || g_output_lost) return;
        ScreenSnapshot s;
        video_snapshot(s);
        frame_.clear();
        term_render_frame(render_, s, frame_);
        if (!frame_.empty() && !write_all(T.out, frame_.data(), frame_.size())) g_output_lost = true;
        last_frame_ = now_ms();
        service();
    }

    bool key_ready() override {
        // Ending: an ESC is there once each wait (next_key answers it at
        // once), so a message that waits for a key (an emergency save that
        // failed) does not wait for ever, and discarding keys ends too.
        if (T.finished) return ending_key_;
        // A long command polls for keys as it works: the screen follows
        // (its busy note shows) a few times a second.
        if (now_ms() >= last_frame_ + 100) present();
        service();
        if (queue_.empty()) wait_input(0);
        return !queue_.empty() && !too_small();
    }

    Keystroke next_key() override {
        // Ending (an emergency save may still ask for a key): ESC at once.
        if (T.finished) {
            ending_key_ = false;
            Keystroke esc;
            esc.scan = 1;
            esc.ch = 27;
            return esc;
        }
        for (;;) {
            service();
            if (!queue_.empty() && !too_small()) {
                Keystroke k = queue_.front();
                queue_.pop_front();
                if (key_log_ >= 0) {
                    char line[40];
                    int n = std::snprintf(line, sizeof line, "%d %d %d\n", k.scan, k.ch, k.shift);
                    write_all(key_log_, line, size_t(n));
                }
                return k;
            }
            wait_input(-1);
            if (T.finished) return next_key();
        }
    }

    void idle(int ms) override {
        uint64_t end = now_ms() + uint64_t(ms > 0 ? ms : 0);
        for (;;) {
            if (T.finished) {
                ending_key_ = true;
                return;
            }
            service();
            if (!queue_.empty() && !too_small()) return;
            uint64_t now = now_ms();
            if (now >= end) return;
            wait_input(int(end - now));
        }
    }

    void suspend() override {
        std::fflush(stdout);
        restore_now();
        T.suspended = true;
        T.foreground = ::tcgetpgrp(T.in) == ::getpgrp();
        // The program's last word before it hands over (the DOS command's
        // "Type EXIT to return"): the message row, on the restored terminal.
        ScreenSnapshot snap;
        video_snapshot(snap);
        std::string line;
        for (int c = 0; c < 80; ++c) line += utf8_screen_from_cp866(std::string_view(reinterpret_cast<const char*>(&snap.ch[0][c]), 1));
        while (!line.empty() && line.back() == ' ') line.pop_back();
        size_t start = line.find_first_not_of(' ');
        if (start != std::string::npos) {
            line = line.substr(start) + "\n";
            if (::write(1, line.data(), line.size()) < 0) {}
        }
    }

    void resume() override {
        T.suspended = false;
        // A child that ended by a signal may have left its own process group
        // in charge of the terminal: take it back (quietly: SIGTTOU blocked).
        if (T.foreground && ::tcgetpgrp(T.in) != ::getpgrp()) {
            sigset_t block, old;
            sigemptyset(&block);
            sigaddset(&block, SIGTTOU);
            ::sigprocmask(SIG_BLOCK, &block, &old);
            ::tcsetpgrp(T.in, ::getpgrp());
            ::sigprocmask(SIG_SETMASK, &old, nullptr);
        }
        take_over();
        term_render_invalidate(render_);
        present();
    }

    void on_exit(int) override {
        T.finished = true;
        restore_now();
    }

    bool owns_console() const override { return g_active && !T.suspended && !T.finished; }

    // Told to stop while a child program has the terminal: the texts cannot
    // change meanwhile, so they are saved now, before a second signal could
    // end the program; it ends once the child is done.
    void child_wait_interrupted() override {
        if (g_stop_signal && !T.rescued) {
            g_saving = 1;
            T.rescued = true;
            terminal_emergency_save();
        }
    }

private:
    void take_over() {
        install_handlers();
        capture_stderr();
        enter_now();
        query_size();
        term_render_invalidate(render_);
    }

    // The notice shows instead of the screen: keys typed now are dropped
    // with a bell (the user cannot see what they would do); keys typed
    // before wait until the screen is back.
    bool too_small() const { return render_.rows < 25 || render_.cols < 80; }

    // Keys decoded from the terminal join the queue, or are dropped.
    void take_keys() {
        if (keys_.empty()) return;
        if (too_small()) {
            write_all(T.out, "\a", 1);
            return;
        }
        queue_.insert(queue_.end(), keys_.begin(), keys_.end());
    }

    void query_size() {
        struct winsize ws {};
        if (::ioctl(T.out, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
            render_.rows = ws.ws_row;
            render_.cols = ws.ws_col;
        }
    }

    // Signals, resizing and a lost terminal, looked at between operations.
    void service() {
        if (T.suspended || T.finished) return;
        if (!g_active && !in_service_) take_over();
        if (g_stop_signal) lost(g_stop_signal);
        if (g_output_lost) lost(0);
        if (g_cont) {
            g_cont = 0;
            if (!g_active) enter_now();
            else set_raw(true);
            query_size();
            term_render_invalidate(render_);
            repaint();
        }
        if (g_winch) {
            g_winch = 0;
            query_size();
            term_render_invalidate(render_);
            repaint();
        }
    }

    void repaint() {
        if (in_service_) return;
        in_service_ = true;
        ScreenSnapshot s;
        video_snapshot(s);
        frame_.clear();
        term_render_frame(render_, s, frame_);
        if (!frame_.empty() && !write_all(T.out, frame_.data(), frame_.size())) g_output_lost = true;
        in_service_ = false;
    }

    // Waits up to `timeout` ms (-1: until something happens) for input and
    // decodes what came.  A lone ESC is decided after the escape delay.
    void wait_input(int timeout) {
        if (T.finished) return;
        bool pending = term_decoder_waiting(decoder_);
        if (pending) {
            uint64_t now = now_ms();
            int left = int(pending_since_ + uint64_t(esc_ms_) > now ? pending_since_ + uint64_t(esc_ms_) - now : 0);
            if (timeout < 0 || left < timeout) timeout = left;
        }
        struct pollfd pf[2] = {{T.in, POLLIN, 0}, {T.wake[0], POLLIN, 0}};
        int n = ::poll(pf, T.wake[0] >= 0 ? 2 : 1, timeout);
        if (n < 0) return;  // a signal: service() looks at it
        if (T.wake[0] >= 0 && (pf[1].revents & POLLIN)) {
            char buf[64];
            while (::read(T.wake[0], buf, sizeof buf) > 0) {
            }
        }
        if (pf[0].revents & POLLIN) {
            uint8_t buf[65536];
            ssize_t r = ::read(T.in, buf, sizeof buf);
            if (r == 0 || (r < 0 && errno != EINTR && errno != EAGAIN)) {
                lost(0);
                return;
            }
            if (r > 0) {
                bool was_pending = term_decoder_waiting(decoder_);
                keys_.clear();
                term_decoder_feed(decoder_, buf, size_t(r), keys_);
                take_keys();
                if (term_decoder_waiting(decoder_) && (!was_pending || !keys_.empty())) pending_since_ = now_ms();
            }
        } else if (pf[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            lost(0);
            return;
        }
        if (term_decoder_waiting(decoder_) && now_ms() >= pending_since_ + uint64_t(esc_ms_)) {
            keys_.clear();
            term_decoder_timeout(decoder_, keys_);
            take_keys();
        }
    }

    // The terminal is gone or the program was told to stop: unsaved texts
    // go to emergency files, the terminal is given back, the program ends.
    [[noreturn]] void lost(int sig) {
        g_saving = 1;
        T.finished = true;
        restore_now();
        if (!T.rescued) {
            T.rescued = true;
            terminal_emergency_save();
        }
        if (sig) {
            ::signal(sig, SIG_DFL);
            ::raise(sig);
        }
        dos_exit(1);
    }

    TermRenderer render_;
    TermDecoder decoder_;
    bool ending_key_ = true;   // see key_ready
    std::deque<Keystroke> queue_;
    std::vector<Keystroke> keys_;
    std::string frame_;
    uint64_t pending_since_ = 0;
    uint64_t last_frame_ = 0;
    int esc_ms_ = 50;
    int key_log_ = -1;
    bool in_service_ = false;
};

TerminalFrontEnd* g_front_end = nullptr;

}  // namespace

FrontEnd* terminal_front_end_create() {
    if (!::isatty(T.in) || !::isatty(T.out)) return nullptr;
    if (!g_front_end) {
        T.created = true;
        g_front_end = new TerminalFrontEnd();
    }
    return g_front_end;
}

void terminal_restore() { restore_now(); }

void terminal_set_emergency_saver(const EmergencySaver& saver) { g_saver = saver; }
void terminal_set_emergency_saver(void (*saver)()) { g_simple_saver = saver; }

std::string terminal_emergency_name(const std::string& file_name, int window) {
    std::string stem;
    if (file_name.empty()) {
        int label = window >= 0 && window < 9 ? window + 1 : 0;
        stem = "SKRIBAN" + std::to_string(label);
    } else {
        // No blanks in the emergency file's own name (a text writer may
        // change them, and the name checked must be the name written).
        stem = file_name;
        size_t slash = stem.rfind('/');
        for (size_t i = slash == std::string::npos ? 0 : slash + 1; i < stem.size(); ++i)
            if (stem[i] == ' ') stem[i] = '_';
    }
    for (int n = 0; n < 1000; ++n) {
        std::string name = n == 0 ? stem + ".SAV" : stem + "." + std::to_string(n) + ".SAV";
        struct stat st;
        if (::lstat(name.c_str(), &st) != 0 && errno == ENOENT) return name;
    }
    return std::string();
}

namespace {
std::string report_text(const char* russian, const char* english) {
    return g_saver.message ? to_host(g_saver.message(russian, english)) : std::string(english);
}
}  // namespace

// Where an emergency file goes when it cannot be written beside its text:
// $XDG_STATE_HOME/skriban, else ~/.local/state/skriban, then /tmp.
std::vector<std::string> terminal_emergency_fallbacks() {
    std::vector<std::string> out;
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (state && state[0] == '/') out.push_back(std::string(state) + "/skriban");
    else if (home && home[0] == '/') out.push_back(std::string(home) + "/.local/state/skriban");
    out.push_back("/tmp");
    return out;
}

namespace {

std::string last_component(const std::string& path, int window) {
    if (path.empty()) return "SKRIBAN" + std::to_string(window >= 0 && window < 9 ? window + 1 : 0);
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes the window to the first place that takes it; the path, "" when
// none did.
std::string emergency_write(int w, const std::string& name) {
    std::string path = terminal_emergency_name(name, w);
    bool ok = false;
    auto attempt = [&](const std::string& p) {
        try {
            return !p.empty() && g_saver.window_write(w, p.c_str());
        } catch (...) {
            return false;
        }
    };
    ok = attempt(path);
    for (const std::string& dir : terminal_emergency_fallbacks()) {
        if (ok) break;
        if (dir != "/tmp" && !dos_make_private_directory(dir.c_str())) continue;
        path = terminal_emergency_name(dir + "/" + last_component(name, w), w);
        ok = attempt(path);
    }
    return ok ? path : std::string();
}

}  // namespace

int terminal_emergency_save() {
    if (g_simple_saver) {
        try {
            g_simple_saver();
        } catch (...) {
        }
        return -1;
    }
    if (!g_saver.window_unsaved || !g_saver.window_write) return 0;
    int saved = 0;
    for (int w = 0; w < 10; ++w) {
        std::string name;
        bool unsaved = false;
        try {
            unsaved = g_saver.window_unsaved(w, name);
        } catch (...) {
        }
        if (!unsaved) continue;
        // Emergency files are private, wherever they land.
        dos_set_new_file_mode(0600);
        std::string path = emergency_write(w, name);
        dos_set_new_file_mode(-1);
        bool ok = !path.empty();
        if (!ok) path = terminal_emergency_name(name, w);
        char label[8];
        std::snprintf(label, sizeof label, "%d", w < 9 ? w + 1 : 0);
        std::string line = "SKRIBAN: ";
        if (ok) {
            line += report_text(CP866("текст окна "), "text of window ");
            line += label;
            line += report_text(CP866(" сохранен в "), " saved in ");
            line += path;
            ++saved;
        } else {
            line += report_text(CP866("текст окна "), "text of window ");
            line += label;
            line += report_text(CP866(" НЕ СОХРАНЕН"), " could NOT be saved");
            if (!path.empty()) line += " (" + path + ")";
        }
        line += "\n";
        write_all(2, line.data(), line.size());
    }
    return saved;
}
