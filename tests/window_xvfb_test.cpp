// The pixel window end to end: skriban --window on a virtual X display
// (Xvfb), keys typed with xdotool, the window's picture (written by the
// window itself on SIGUSR1) compared pixel for pixel with the --png of a
// headless run of the same keys.  Skipped without Xvfb or xdotool.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "e2e_util.h"

// The environment of the test process, which start() filters and extends for the program it
// launches.
extern char** environ;

namespace {

// Asks the shell, whose exit status is 0 when the command exists. The name goes in unquoted, so it
// has to be a plain word.
bool on_path(const char* program) {
    std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// A virtual display of its own (the server picks a free number).
struct VirtualDisplay {
    // Stays -1 when no child was started, and the destructor then has nothing to end.
    pid_t pid = -1;
    // Stays empty when the server gave no number; SetUp() takes that as a failed attempt.
    std::string name;
    // With -displayfd the server writes the number it chose into the pipe, so the read below waits
    // for it without polling. An answer of "99" and a newline becomes the name ":99".
    VirtualDisplay() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            // The server's own messages would otherwise mix with the test output.
            int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            // The write end stays open across exec, so the server can be told its descriptor by
            // number.
            std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
                     "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // The parent has closed its copy of the write end by now. If the child dies without
        // answering, the read therefore returns 0 instead of waiting for good. The zeroed buffer
        // is read one byte short, which keeps it terminated for atoi.
        char buf[32] = {};
        ssize_t n = ::read(fds[0], buf, sizeof buf - 1);
        ::close(fds[0]);
        if (n > 0) name = ":" + std::to_string(std::atoi(buf));
    }
    // The test for a positive pid matters: kill() with -1 would signal every process the user may
    // signal. Waiting afterwards leaves no zombie behind.
    ~VirtualDisplay() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// A picture in three bytes per pixel, rows packed without padding, whatever the format of the PNG
// it came from.
struct Rgb {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    // The format has to be set between the two libpng calls: the first fills in the size and the
    // file's own format, and the buffer size and the conversion both follow from the format asked
    // for. A row stride of 0 means packed rows. Gives false when either call fails.
    bool read(const std::string& path) {
        png_image img;
        std::memset(&img, 0, sizeof img);
        img.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
        img.format = PNG_FORMAT_RGB;
        w = int(img.width);
        h = int(img.height);
        px.resize(PNG_IMAGE_SIZE(img));
        return png_image_finish_read(&img, nullptr, px.data(), 0, nullptr) != 0;
    }
    const uint8_t* at(int x, int y) const { return &px[(size_t(y) * size_t(w) + size_t(x)) * 3]; }
};

// The window's picture scaled back down: every block of sx x sy pixels
// must be one colour, the colour of the headless picture's pixel.  The
// number of differing pixels (0 when identical).
long compare_scaled(const Rgb& window, const Rgb& headless, std::string& why) {
    // The window must be a whole multiple of the headless picture both ways. Otherwise the result
    // is -1, which callers comparing with 0 see as a failure, with both sizes in why.
    if (headless.w == 0 || window.w % headless.w || window.h % headless.h) {
        why = "sizes " + std::to_string(window.w) + "x" + std::to_string(window.h) + " and " +
              std::to_string(headless.w) + "x" + std::to_string(headless.h);
        return -1;
    }
    // The scales come from the sizes themselves. A window of 1280x1050 over 640x350 gives 2 and 3,
    // so window pixel 5,7 is compared with headless pixel 2,2.
    int sx = window.w / headless.w, sy = window.h / headless.h;
    long bad = 0;
    for (int y = 0; y < window.h; ++y)
        for (int x = 0; x < window.w; ++x)
            if (std::memcmp(window.at(x, y), headless.at(x / sx, y / sy), 3) != 0) {
                // Only the first difference is described, in coordinates of the headless picture,
                // while the count is in window pixels.
                if (bad == 0) why = "first at " + std::to_string(x / sx) + "," + std::to_string(y / sy);
                ++bad;
            }
    return bad;
}

// What a desktop does when the user closes a window: the window manager's
// WM_DELETE_WINDOW message.
bool send_close(const std::string& display, unsigned long window) {
    // A connection of its own, as a window manager would have; the program under test keeps using
    // its own.
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    // The window manager protocol puts WM_PROTOCOLS in the message type and the actual request in
    // the first data word, as 32-bit items.
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the X server delivers the event to the client that created the
    // window.
    bool ok = XSendEvent(d, window, False, NoEventMask, &e) != 0;
    // Waits until the server has handled the request, before the connection is closed.
    XSync(d, False);
    XCloseDisplay(d);
    return ok;
}

// One step of typing: xdotool's "type TEXT" or "key KEYS...".
struct Step { const char* how; std::string what; };

// Owns the running program. The destructor ends it even when a failed ASSERT leaves the test
// early.
struct WindowRun {
    pid_t pid = -1;
    ~WindowRun() { stop(); }
    void stop() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            // Makes a second stop() harmless. Tests that collect the exit status themselves also
            // set -1, so that a pid already reaped is not signalled.
            pid = -1;
        }
    }
};

class WindowXvfb : public ::testing::Test {
protected:
    // Takes a display for each test, or skips the test when the tools are absent or five attempts
    // fail.
    void SetUp() override {
        if (!on_path("Xvfb") || !on_path("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
        // Servers started at the same moment may race for one display
        // number, and the loser goes away: a display is taken once it answers.
        for (int attempt = 0; attempt < 5; ++attempt) {
            display_ = std::make_unique<VirtualDisplay>();
            // A number alone does not prove that the server lives on, so a real client has to get
            // an answer from it too. A failed server is ended by the reset before the next
            // attempt.
            if (!display_->name.empty() && xdotool("getdisplaygeometry")) return;
            display_.reset();
        }
        GTEST_SKIP() << "Xvfb did not start";
    }

    // Starts skriban --window in `dir` and waits for its window.
    bool start(WindowRun& run, const E2eDir& dir, const std::string& adapter, const std::vector<std::string>& args) {
        // The settings of the user's own session are removed first, then fixed ones added, so that
        // the program sees the same display, driver and clock wherever the test runs.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "SKRIBAN_", 8) != 0 && std::strncmp(*e, "DISPLAY=", 8) != 0 &&
                std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0 && std::strncmp(*e, "SDL_", 4) != 0 &&
                // without the locale, as on CI: new texts are CP866
                std::strncmp(*e, "LANG=", 5) != 0 && std::strncmp(*e, "LC_", 3) != 0)
                env.push_back(*e);
        env.push_back("DISPLAY=" + display_->name);
        env.push_back("SDL_VIDEODRIVER=x11");
        env.push_back("SDL_RENDER_DRIVER=software");
        env.push_back("SDL_FRAMEBUFFER_ACCELERATION=0");   // no software GL threads
        env.push_back("SKRIBAN_CLOCK=2026-03-14 09:26:53");
        env.push_back("SKRIBAN_DATA=" + std::string(SKR_DATA_BUILD_DIR));
        // Where the window writes its picture on SIGUSR1; dump() waits for this same file.
        env.push_back("SKRIBAN_WINDOW_DUMP=" + dir.at("window.png"));
        if (!adapter.empty()) env.push_back("SKRIBAN_ADAPTER=" + adapter);
        std::vector<std::string> argv_s = {SKRIBAN_EXE, "--window"};
        argv_s.insert(argv_s.end(), args.begin(), args.end());
        // These arrays only point into argv_s and env, so both must be complete by now: adding a
        // string later could move the others. They are built before the fork, which leaves the
        // child little to do but exec.
        std::vector<char*> argv, envp;
        for (auto& a : argv_s) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string err = dir.at("stderr.txt");
        run.pid = ::fork();
        if (run.pid == 0) {
            // The child works in the test's own directory, so files it saves under a relative name
            // land where the test looks for them. Status 126 marks a failed chdir and 127 a failed
            // exec.
            if (::chdir(dir.path.c_str()) != 0) ::_exit(126);
            int in = ::open("/dev/null", O_RDONLY);
            int out = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        // Waits for a visible window of this very process and gives it the focus, so that typed
        // keys arrive there. False if none shows up before the time limit in xdotool().
        return xdotool("search --sync --onlyvisible --pid " + std::to_string(run.pid) +
                       " --name SKRIBAN windowfocus --sync %1");
    }

    // The first matching window, as xdotool prints it, without the newline. Empty when there is
    // none or the command fails.
    std::string window_id(const WindowRun& run) {
        std::string cmd = "DISPLAY=" + display_->name + " timeout 20 xdotool search --onlyvisible --pid " +
                          std::to_string(run.pid) + " --name SKRIBAN 2>/dev/null";
        std::string out;
        if (FILE* p = ::popen(cmd.c_str(), "r")) {
            char buf[64];
            if (std::fgets(buf, sizeof buf, p)) out = buf;
            ::pclose(p);
        }
        while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
        return out;
    }

    // The arguments reach the shell as they stand, so the caller does the quoting. Running into
    // the 20 second limit counts as failure, since timeout then returns a non-zero status.
    bool xdotool(const std::string& args) {
        std::string cmd = "DISPLAY=" + display_->name + " timeout 20 xdotool " + args + " >/dev/null 2>&1";
        return std::system(cmd.c_str()) == 0;
    }

    // A failed ASSERT here leaves only this function; the calling test goes on with its next line.
    void type(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            // Quotes keep text such as "   abc" one argument with its blanks, so the text must not
            // contain a single quote. Key names stay unquoted, because "shift+F9 F10 Right" has to
            // split into three keys.
            std::string quoted = "'" + s.what + "'";
            if (std::strcmp(s.how, "key") == 0) quoted = s.what;
            ASSERT_TRUE(xdotool(std::string(s.how) + " --delay 40 " + quoted)) << s.how << " " << s.what;
        }
    }

    // The window's picture once the program has taken every key.
    bool dump(WindowRun& run, const E2eDir& dir, Rgb& picture) {
        // xdotool returns when the keys are sent, not when the program has dealt with them, hence
        // the pause. The old picture is removed before the signal, so a file found afterwards is a
        // new one.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::unlink(dir.at("window.png").c_str());
        ::kill(run.pid, SIGUSR1);
        // Up to 200 waits of 25 ms, five seconds in total.
        for (int i = 0; i < 200; ++i) {
            if (dir.exists("window.png")) return picture.read(dir.at("window.png"));
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }

    // Destroyed with the fixture, after the locals of the test body, so the program is ended
    // before its display goes away.
    std::unique_ptr<VirtualDisplay> display_;
};

}  // namespace

TEST_F(WindowXvfb, TheWindowShowsExactlyThePictureOfAHeadlessRun) {
    std::string fonts_keys, fonts_script;
    std::vector<Step> fonts = {{"type", "ab"}};
    // Keys for xdotool and the headless script grow side by side. For d = 1 they gain "alt+F1 1"
    // with "xy" and "{ALT-F1}1xy".
    for (int d = 1; d <= 7; ++d) {
        fonts.push_back({"key", "alt+F1 " + std::to_string(d)});
        fonts.push_back({"type", "xy"});
        fonts_script += "{ALT-F1}" + std::to_string(d) + "xy";
    }
    fonts.push_back({"key", "alt+F2"});
    fonts.push_back({"type", "under"});
    fonts.push_back({"key", "alt+F3"});
    fonts.push_back({"type", "it"});
    // The same input written twice, as steps for the window and as script for the headless run. A
    // change to one needs the same change in the other, or the pictures differ.
    struct Case {
        const char* name;
        std::string adapter;
        std::vector<std::string> args;
        std::vector<Step> steps;
        std::string script;
    };
    const Case cases[] = {
        {"EGA graphics, fonts 0-7 with underline, ALT-F3", "", {"-F5+", "-F6+", "-F7+"}, fonts,
         "ab" + fonts_script + "{ALT-F2}under{ALT-F3}it"},
        {"EGA text mode and a menu", "EGA", {}, {{"key", "shift+F9 F10 Right"}}, "{SHIFT-F9}{F10}{RIGHT}"},
        {"CGA graphics, CTRL-F5", "CGA", {}, {{"type", "   abc"}, {"key", "ctrl+F5"}}, "   abc{CTRL-F5}"},
        {"Hercules graphics and a menu", "HERCULES", {}, {{"type", "Hello"}, {"key", "F10"}}, "Hello{F10}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        E2eDir dir;
        WindowRun run;
        ASSERT_TRUE(start(run, dir, c.adapter, c.args)) << dir.read("stderr.txt") << display_->name;
        type(c.steps);
        Rgb window;
        ASSERT_TRUE(dump(run, dir, window)) << dir.read("stderr.txt");
        run.stop();

        // A directory of its own, so the headless run cannot meet files left by the window's
        // program.
        E2eDir hdir;
        E2eOptions o;
        o.keys = c.script;
        o.adapter = c.adapter;
        o.args = c.args;
        o.args.push_back("--png=" + hdir.at("headless.png"));
        o.dir = &hdir;
        E2eRun h = e2e_run(o);
        ASSERT_EQ(h.status, 0) << h.err;
        Rgb headless;
        ASSERT_TRUE(headless.read(hdir.at("headless.png")));
        std::string why;
        EXPECT_EQ(compare_scaled(window, headless, why), 0) << why;
        // The comparison would also accept equal sizes, with a scale of 1, so the enlargement is
        // checked separately.
        EXPECT_GT(window.w, headless.w) << "the window shows the picture scaled up";
    }
}

TEST_F(WindowXvfb, ClosingTheWindowIsExitWithItsQuestions) {
    E2eDir dir;
    WindowRun run;
    ASSERT_TRUE(start(run, dir, "", {}));
    type({{"type", "text"}});
    std::string id = window_id(run);
    // Checked before std::stoul, which throws on an empty string.
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(send_close(display_->name, std::stoul(id)));
    Rgb window;
    ASSERT_TRUE(dump(run, dir, window));
    // The same question as after Exit from the menu.
    E2eDir hdir;
    E2eOptions o;
    // The way through the menu that should end in the same question as closing the window.
    o.keys = "text{F10}{END}{ENTER}";
    o.args = {"--png=" + hdir.at("headless.png")};
    o.dir = &hdir;
    E2eRun h = e2e_run(o);
    ASSERT_EQ(h.status, 0) << h.err;
    // Makes sure that the headless run really stands at the question; otherwise two ordinary text
    // screens could match and prove nothing.
    EXPECT_NE(h.screen.row(0).find("ESC"), std::string::npos) << h.screen.row(0);
    Rgb headless;
    ASSERT_TRUE(headless.read(hdir.at("headless.png")));
    std::string why;
    EXPECT_EQ(compare_scaled(window, headless, why), 0) << why;
    // ESC: the text is given up, the program ends.
    type({{"key", "Escape"}});
    // With WNOHANG waitpid gives 0 while the program still runs, so this waits at most about five
    // seconds. If it never ends, status stays -1, which does not count as a normal exit, and the
    // check below fails.
    int status = -1;
    for (int i = 0; i < 200 && ::waitpid(run.pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    run.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Giving up the text at the question must leave no saved copy, unlike the lost display in the
    // next test.
    EXPECT_FALSE(dir.exists("SKRIBAN1.SAV"));
}

TEST_F(WindowXvfb, ALostDisplaySavesTheTexts) {
    E2eDir dir;
    WindowRun run;
    ASSERT_TRUE(start(run, dir, "", {}));
    type({{"type", "text"}});
    // The window destroyed under the program: its display is gone.
    ASSERT_TRUE(xdotool("windowclose " + window_id(run)));
    // Twice the waiting time of the test above, about ten seconds.
    int status = -1;
    for (int i = 0; i < 400 && ::waitpid(run.pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    run.pid = -1;
    // The program must end by itself with status 1, not be killed by a signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    // The letters е, у, ч, е lie on the keys t, e, x, t of the Russian layout, so the typed "text"
    // is found in the file in that form.
    EXPECT_NE(e2e_utf8(dir.read("SKRIBAN1.SAV")).find("еуче"), std::string::npos) << dir.read("stderr.txt");
}
