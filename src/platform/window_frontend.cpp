// The pixel window front-end: an SDL2 window showing the emulated adapter,
// the key wait with the blink timer, the window's own keys, pasting, the
// child program in a terminal emulator, and the emergency save when the
// display is lost or the program is told to stop.
#include <SDL.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "platform/cp866.h"
#include "platform/terminal.h"
#include "platform/window.h"
#include "platform/window_keys.h"
#include "platform/window_render.h"

#if defined(__SANITIZE_ADDRESS__)
// The desktop libraries SDL loads keep some memory to the end of the
// process (D-Bus, the X library): not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libX11.so\nleak:libSDL2-2.0.so\n";
}
#endif

const Keystroke window_exit_keys[3] = {{68, 0, 0}, {79, 0, 0}, {28, 13, 0}};   // F10, END, ENTER

namespace {

WindowProgram g_program;

// ------------------------------------------------------------ signals
// The handlers only write the signal's number into a pipe; a helper thread
// turns it into an SDL event, which ends the wait for a key.
int g_signal_pipe[2] = {-1, -1};
volatile sig_atomic_t g_stop_signal = 0;
Uint32 g_signal_event = 0;
bool g_finished = false;     // the program is ending: nothing more is shown
bool g_rescued = false;      // the emergency save has been made

void on_signal(int sig) {
    if (sig != SIGUSR1) {
        if (g_stop_signal) {
            // Asked again while the first request waits: leave at once.
            ::signal(sig, SIG_DFL);
            ::raise(sig);
            return;
        }
        g_stop_signal = sig;
    }
    unsigned char b = uint8_t(sig);
    ssize_t r = ::write(g_signal_pipe[1], &b, 1);
    (void)r;
}

void signal_thread() {
    for (;;) {
        unsigned char b;
        ssize_t r = ::read(g_signal_pipe[0], &b, 1);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return;
        SDL_Event e;
        SDL_zero(e);
        e.type = g_signal_event;
        e.user.code = b;
        SDL_PushEvent(&e);
    }
}

void install_signals(bool dump_on_usr1) {
    if (::pipe(g_signal_pipe) != 0) return;
    for (int fd : g_signal_pipe) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    std::thread(signal_thread).detach();
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) ::sigaction(sig, &sa, nullptr);
    if (dump_on_usr1) ::sigaction(SIGUSR1, &sa, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
}

// Texts not yet saved go to emergency files, once.
void rescue() {
    if (g_rescued) return;
    g_rescued = true;
    terminal_emergency_save();
}

// The display went away under the program: the X library would end the
// process at once; the unsaved texts are saved first.
[[noreturn]] void display_lost() {
    g_finished = true;
    rescue();
    std::fflush(nullptr);
    ::_exit(1);
}

int g_exit_code = 0;         // the status the program is ending with

int on_x_io_error(Display*) {
    // Ending anyway: the window's last calls found the display gone.
    if (g_finished) ::_exit(g_exit_code);
    display_lost();
}

int on_x_error(Display*, XErrorEvent*) {
    if (g_finished) return 0;   // the window being taken down
    display_lost();
}

// Any other way out that skips Exit (an error report of a library that
// ends the process): the texts are saved on the way out.
void at_process_exit() {
    if (!g_finished) rescue();
}

uint64_t now_ms() { return SDL_GetTicks64(); }

// The PC's blink: the cursor changes every 8 frames of 60 Hz, blinking
// characters every 16.
constexpr int kCursorPhaseMs = 8000 / 60;
constexpr int kBlinkPhaseMs = 16000 / 60;

// The window's picture as a PNG file (RGB), written through a temporary
// name so that whoever waits for it never reads half a file.
bool write_rgb_png(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb) {
    std::string tmp = path + ".part";
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(w);
    img.height = png_uint_32(h);
    img.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&img, tmp.c_str(), 0, rgb.data(), w * 3, nullptr)) return false;
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

std::string base_name(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ------------------------------------------------------- the front-end
class WindowFrontEnd : public FrontEnd {
public:
    bool open(std::string& why) {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        SDL_SetHint(SDL_HINT_APP_NAME, "SKRIBAN");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            why = std::string("skriban: cannot open a window: ") + SDL_GetError();
            return false;
        }
        g_signal_event = SDL_RegisterEvents(1);
        picture_for_now(next_);
        level_ = 1;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            for (int l = 2; l <= 8; ++l) {
                int sx, sy;
                window_scale(next_.width, next_.height, l, sx, sy);
                if (next_.width * sx > usable.w - 16 || next_.height * sy > usable.h - 48) break;
                level_ = l;
            }
        }
        int sx, sy;
        window_scale(next_.width, next_.height, level_, sx, sy);
        win_ = SDL_CreateWindow("SKRIBAN", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, next_.width * sx,
                                next_.height * sy, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (win_) ren_ = SDL_CreateRenderer(win_, -1, 0);
        if (!win_ || !ren_) {
            why = std::string("skriban: cannot open a window: ") + SDL_GetError();
            if (win_) SDL_DestroyWindow(win_);
            SDL_Quit();
            return false;
        }
        SDL_SetWindowMinimumSize(win_, 320, 200);
        SDL_StartTextInput();
        const char* dump = std::getenv("SKRIBAN_WINDOW_DUMP");
        if (dump && *dump) dump_path_ = dump;
        install_signals(!dump_path_.empty());
        XSetIOErrorHandler(on_x_io_error);
        XSetErrorHandler(on_x_error);
        // For checking a desktop's keys: every keystroke delivered, one a line.
        if (const char* log = std::getenv("SKRIBAN_KEY_LOG"); log && *log)
            key_log_ = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
        // What the save needs at exit must outlive the hook: the code
        // page tables are made now, before it is registered.
        (void)cp866_to_utf8(0x80);
        std::atexit(at_process_exit);
        return true;
    }

    void present() override {
        if (g_finished || suspended_) return;
        pump(0);
        frame();
    }

    bool key_ready() override {
        if (g_finished) return false;
        if (!queue_.empty()) return true;
        uint64_t now = now_ms();
        // A long command polls for keys as it works: the screen follows
        // a few times a second, the events are looked at every few ms.
        if (now >= last_frame_ + 100) frame();
        if (now >= last_pump_ + 5) pump(0);
        return !queue_.empty();
    }

    Keystroke next_key() override {
        for (;;) {
            // Ending (an emergency save may still ask for a key): ESC at once.
            if (g_finished) return Keystroke{1, 27, 0};
            if (!queue_.empty()) {
                Keystroke k = queue_.front();
                queue_.pop_front();
                if (key_log_ >= 0) {
                    char line[40];
                    int n = std::snprintf(line, sizeof line, "%d %d %d\n", k.scan, k.ch, k.shift);
                    if (::write(key_log_, line, size_t(n)) < 0) {}
                }
                return k;
            }
            if (dump_wanted_) dump_when_settled();
            wait(-1);
        }
    }

    void idle(int ms) override {
        uint64_t end = now_ms() + uint64_t(ms > 0 ? ms : 0);
        while (!g_finished && queue_.empty()) {
            if (dump_wanted_) dump_when_settled();
            uint64_t now = now_ms();
            if (now >= end) return;
            wait(int(end - now));
        }
    }

    void suspend() override { suspended_ = true; }

    void resume() override {
        suspended_ = false;
        shown_.pixels.clear();   // everything is uploaded again
        frame();
    }

    void on_exit(int code) override {
        g_finished = true;
        g_exit_code = code;
        if (ren_) SDL_DestroyRenderer(ren_);
        if (win_) SDL_DestroyWindow(win_);
        ren_ = nullptr;
        win_ = nullptr;
        tex_ = nullptr;
        SDL_Quit();
    }

    void bell() override {
        if (win_) SDL_FlashWindow(win_, SDL_FLASH_BRIEFLY);
    }

    // Told to stop while a child program runs: the texts cannot change
    // meanwhile, so they are saved at once; the program ends afterwards.
    void child_wait_interrupted() override {
        if (g_stop_signal) rescue();
    }

    const char* child_terminal() const override {
        const char* t = std::getenv("SKRIBAN_TERMINAL");
        return t && *t ? t : "x-terminal-emulator";
    }

private:
    // What the adapter shows now, in the blink phases of this moment.
    void picture_for_now(WindowPicture& p, bool steady = false) {
        ScreenSnapshot s;
        video_snapshot(s);
        blinking_ = false;
        if (s.graphics && video_pixel_width() > 0) {
            window_draw_graphics(s.adapter, p);
            return;
        }
        WindowTextView v;
        v.cells = video_text_memory();
        int h = window_cell_height(s.adapter);
        v.font = g_program.text_font ? g_program.text_font(h) : nullptr;
        if (!v.font) {
            static const std::vector<uint8_t> blank(256 * 14, 0);
            v.font = blank.data();
        }
        v.adapter = s.adapter;
        v.cursor_row = s.cursor_row;
        v.cursor_col = s.cursor_col;
        const uint8_t* bda = bios_data_area();
        v.cursor_start = bda[0x61];
        v.cursor_end = bda[0x60];
        uint64_t t = now_ms();
        v.cursor_on = steady || (t / kCursorPhaseMs) % 2 == 0;
        v.blink_on = steady || (t / kBlinkPhaseMs) % 2 == 0;
        bool cursor_shown = s.cursor_row >= 0 && s.cursor_row < 25 && !(v.cursor_start & 0x20);
        bool blink_attr = false;
        for (int i = 0; i < 2000 && !blink_attr; ++i) blink_attr = v.cells[i * 2 + 1] & 0x80;
        blinking_ = cursor_shown || blink_attr;
        next_toggle_ = cursor_shown ? (t / kCursorPhaseMs + 1) * kCursorPhaseMs
                                    : (t / kBlinkPhaseMs + 1) * kBlinkPhaseMs;
        window_draw_text(v, p);
    }

    // The picture's place in the window: the largest scale that fits,
    // centred.
    SDL_Rect place(int w, int h) {
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(ren_, &ow, &oh);
        int sx = 1, sy = 1;
        for (int l = 1; l <= 16; ++l) {
            int ax, ay;
            window_scale(w, h, l, ax, ay);
            if (l > 1 && (w * ax > ow || h * ay > oh)) break;
            sx = ax;
            sy = ay;
        }
        SDL_Rect r{(ow - w * sx) / 2, (oh - h * sy) / 2, w * sx, h * sy};
        return r;
    }

    // Brings the window up to date: only what changed goes to the texture,
    // and nothing is drawn when nothing changed.
    void frame(bool steady = false) {
        if (g_finished || suspended_ || !ren_) return;
        last_frame_ = now_ms();
        picture_for_now(next_, steady);
        update_title();
        WindowRect r;
        bool changed = window_changed_rect(shown_, next_, r);
        if (!changed && !damaged_) return;
        if (!tex_ || tex_w_ != next_.width || tex_h_ != next_.height) {
            if (tex_) SDL_DestroyTexture(tex_);
            tex_ = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, next_.width,
                                     next_.height);
            tex_w_ = next_.width;
            tex_h_ = next_.height;
            r = {0, 0, next_.width, next_.height};
            changed = true;
        }
        if (!tex_) return;
        if (changed) {
            upload_.resize(size_t(r.w) * size_t(r.h));
            for (int y = 0; y < r.h; ++y) {
                const uint8_t* src = &next_.pixels[size_t(r.y + y) * size_t(next_.width) + size_t(r.x)];
                uint32_t* dst = &upload_[size_t(y) * size_t(r.w)];
                for (int x = 0; x < r.w; ++x) dst[x] = 0xFF000000u | window_palette[src[x]];
            }
            SDL_Rect sr{r.x, r.y, r.w, r.h};
            SDL_UpdateTexture(tex_, &sr, upload_.data(), r.w * 4);
        }
        std::swap(shown_, next_);
        draw();
    }

    void draw() {
        SDL_SetRenderDrawColor(ren_, 0, 0, 0, 255);
        SDL_RenderClear(ren_);
        SDL_Rect dst = place(tex_w_, tex_h_);
        SDL_RenderCopy(ren_, tex_, nullptr, &dst);
        SDL_RenderPresent(ren_);
        damaged_ = false;
    }

    void update_title() {
        std::string name = g_program.title ? g_program.title() : std::string();
        std::string t = name.empty() ? "SKRIBAN" : base_name(name) + " - SKRIBAN";
        if (t != title_) {
            title_ = t;
            SDL_SetWindowTitle(win_, t.c_str());
        }
    }

    // Waits up to `timeout` ms (-1: until something happens) for events,
    // waking for the blink; handles what came.
    void wait(int timeout) {
        if (blinking_) {
            uint64_t now = now_ms();
            int to_toggle = next_toggle_ > now ? int(next_toggle_ - now) : 0;
            if (timeout < 0 || to_toggle < timeout) timeout = to_toggle;
        }
        SDL_Event e;
        int got = timeout < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeout);
        if (got) handle(e);
        pump(0);
        if (blinking_ && now_ms() >= next_toggle_) frame();
        else if (damaged_) frame();
    }

    void pump(int) {
        last_pump_ = now_ms();
        SDL_Event e;
        while (!g_finished && SDL_PollEvent(&e)) handle(e);
    }

    void handle(const SDL_Event& e) {
        keys_out_.clear();
        switch (e.type) {
        case SDL_QUIT:
            close_request();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) close_request();
            else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                     e.window.event == SDL_WINDOWEVENT_RESTORED)
                damaged_ = true;
            break;
        case SDL_KEYDOWN:
            action(window_key_down(keys_, e.key.keysym.scancode, e.key.keysym.mod, keys_out_));
            break;
        case SDL_KEYUP:
            window_key_up(keys_, e.key.keysym.scancode, e.key.keysym.mod, keys_out_);
            break;
        case SDL_TEXTINPUT:
            window_text_input(keys_, e.text.text, SDL_GetModState(), keys_out_);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_MIDDLE) paste(SDL_GetPrimarySelectionText());
            break;
        default:
            if (e.type == g_signal_event) {
                if (e.user.code == SIGUSR1) dump_wanted_ = true;
                else lost(e.user.code);
            }
            break;
        }
        queue_.insert(queue_.end(), keys_out_.begin(), keys_out_.end());
    }

    void action(WindowKeyAction a) {
        switch (a) {
        case WINDOW_KEY_FULLSCREEN:
            fullscreen_ = !fullscreen_;
            SDL_SetWindowFullscreen(win_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            damaged_ = true;
            break;
        case WINDOW_KEY_BIGGER:
        case WINDOW_KEY_SMALLER: {
            if (fullscreen_) break;
            int l = level_ + (a == WINDOW_KEY_BIGGER ? 1 : -1);
            if (l < 1 || l > 8) break;
            level_ = l;
            int sx, sy;
            window_scale(shown_.width, shown_.height, level_, sx, sy);
            SDL_SetWindowSize(win_, shown_.width * sx, shown_.height * sy);
            damaged_ = true;
            break;
        }
        case WINDOW_KEY_PASTE:
            paste(SDL_GetClipboardText());
            break;
        case WINDOW_KEY_GRAB:
            grab_ = !grab_;
            SDL_SetWindowKeyboardGrab(win_, grab_ ? SDL_TRUE : SDL_FALSE);
            break;
        case WINDOW_KEY_NONE:
            break;
        }
    }

    void paste(char* text) {
        if (!text) return;
        window_paste(keys_, text, keys_out_);
        SDL_free(text);
    }

    // Closing the window is the Exit command with its questions, started
    // from the editor as the menu would; while anything else is open (a
    // menu, a prompt, a question) the window stays and the bell says so.
    void close_request() {
        if (queue_.empty() && g_program.at_rest && g_program.at_rest()) {
            keys_out_.assign(std::begin(window_exit_keys), std::end(window_exit_keys));
        } else {
            bell();
        }
    }

    // The display is gone or the program was told to stop: unsaved texts
    // go to emergency files, the program ends.
    [[noreturn]] void lost(int sig) {
        rescue();
        g_finished = true;
        if (sig) {
            ::signal(sig, SIG_DFL);
            ::raise(sig);
        }
        dos_exit(1);
    }

    // The picture is written once the program has taken every key that
    // came and waits for the next: blinking things shown, as --png does.
    void dump_when_settled() {
        pump(0);
        if (!queue_.empty()) return;
        dump_wanted_ = false;
        frame(true);
        draw();
        SDL_Rect dst = place(tex_w_, tex_h_);
        std::vector<uint8_t> rgb(size_t(dst.w) * size_t(dst.h) * 3);
        if (SDL_RenderReadPixels(ren_, &dst, SDL_PIXELFORMAT_RGB24, rgb.data(), dst.w * 3) == 0)
            write_rgb_png(dump_path_, dst.w, dst.h, rgb);
        shown_.pixels.clear();
        frame();
    }

    SDL_Window* win_ = nullptr;
    SDL_Renderer* ren_ = nullptr;
    SDL_Texture* tex_ = nullptr;
    int tex_w_ = 0, tex_h_ = 0;
    WindowPicture shown_, next_;
    std::vector<uint32_t> upload_;
    WindowKeys keys_;
    std::vector<Keystroke> keys_out_;
    std::deque<Keystroke> queue_;
    std::string title_, dump_path_;
    int level_ = 1;
    int key_log_ = -1;
    bool fullscreen_ = false, grab_ = false;
    bool suspended_ = false, damaged_ = true, dump_wanted_ = false;
    bool blinking_ = false;
    uint64_t next_toggle_ = 0, last_frame_ = 0, last_pump_ = 0;
};

WindowFrontEnd* g_window = nullptr;

}  // namespace

bool window_display_named() {
    const char* w = std::getenv("WAYLAND_DISPLAY");
    const char* x = std::getenv("DISPLAY");
    return (w && *w) || (x && *x);
}

void window_set_program(const WindowProgram& hooks) { g_program = hooks; }

FrontEnd* window_front_end_create(std::string& why) {
    if (g_window) return g_window;
    auto* w = new WindowFrontEnd();
    if (!w->open(why)) {
        delete w;
        return nullptr;
    }
    g_window = w;
    return w;
}
