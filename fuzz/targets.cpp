/*
 * Feeds arbitrary bytes to the program's readers, one entry function per kind of input, and aborts
 * through fail() when a property does not hold. The targets that read files write the input into
 * the scratch directory, load it with the program's own loader and check the result, often by
 * saving and loading again or by comparing two ways to the same answer. They share one process and
 * its global settings, so settings changed for one input are put back, or set afresh, before the
 * next one uses them.
 */
#include "targets.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "editor/edit_loop.h"
#include "keyboard/keyboard.h"
#include "keyboard/macros.h"
#include "platform/key_script.h"
#include "platform/cp866.h"
#include "platform/pc.h"
#include "platform/terminal_decode.h"
#include "base/printer_driver.h"
#include "printing/driver_file.h"
#include "base/print_units.h"
#include "robust_check.h"
#include "screen/adapter.h"
#include "screen/screen_fonts.h"
#include "screen/status.h"
#include "screen/window.h"
#include "shell/config.h"
#include "base/data_files.h"
#include "base/errors.h"
#include "base/settings.h"
#include "screen/help.h"
#include "editor/window_frames.h"
#include "spelling/dictionary.h"
#include "spelling/word_check.h"
#include "text/heap.h"
#include "text/para.h"
#include "text/text_file.h"
#include "text/text_store.h"

// The sanitizer's manual poisoning, present in the sanitizer builds only.
extern "C" void __asan_poison_memory_region(void const volatile* addr, size_t size) __attribute__((weak));
// Weak references are null when no sanitizer is linked in, so HeapFence tests both addresses
// before it calls either function.
extern "C" void __asan_unpoison_memory_region(void const volatile* addr, size_t size) __attribute__((weak));

// While null, a failure is only printed before the abort. A hook that is set is called first with
// the target and the reason; if it returns, the process aborts all the same.
void (*fuzz_failure_hook)(const char* target, const char* what) = nullptr;

namespace {

[[noreturn]] void fail(const char* target, const std::string& what) {
    if (fuzz_failure_hook) fuzz_failure_hook(target, what.c_str());
    std::fprintf(stderr, "fuzz %s: %s\n", target, what.c_str());
    std::fflush(stderr);
    std::abort();
}

// The limit is a parameter because macro texts are checked with 255 characters a line and file
// texts with LINE_MAX_CHARS.
void check_text(const char* target, const TextBuffer* t, int max_chars = LINE_MAX_CHARS) {
    std::string why = robust_text_problem(t, max_chars);
    if (!why.empty()) fail(target, why);
}

void check_heap(const char* target) {
    const char* why = nullptr;
    if (!heap_check(&why)) fail(target, std::string("heap: ") + (why ? why : "?"));
}

bool write_file(const std::string& path, const uint8_t* data, size_t size) {
    int h = dos_create(path.c_str());
    if (h < 0) return false;
    // An empty input needs no write: the file then exists with length 0. In the return below
    // dos_close comes first in the condition, so the handle is closed even after a failed write.
    bool ok = size == 0 || dos_write(h, data, long(size)) == long(size);
    return dos_close(h) == 0 && ok;
}

std::string read_file(const std::string& path) {
    std::string out;
    int h = dos_open(path.c_str(), DOS_READ);
    if (h < 0) return out;
    char buf[4096];
    long n;
    while ((n = dos_read(h, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    dos_close(h);
    return out;
}

// The lines of a text in their stored form with the indent.
std::vector<std::string> stored_lines(TextBuffer* t) {
    // A line with indent 5 and the text "abc" becomes "5:abc", so a change of the indent alone
    // makes two lists differ. The walk moves the text's own cursor, which text_goto brings back to
    // its line at the end.
    std::vector<std::string> out;
    int32_t back = t->line_no;
    text_move_top(t);
    while (text_has_line(t)) {
        out.push_back(std::to_string(t->cur_line->indent) + ":" + t->cur_line->text);
        text_next(t);
    }
    text_goto(t, back);
    return out;
}

// "" when every line is in the form the store keeps: it ends in a
// character that is not a blank (no trailing blank, no escape after the
// last character).
std::string stored_end_problem(TextBuffer* t) {
    std::string why;
    int32_t back = t->line_no;
    text_move_top(t);
    while (text_has_line(t) && why.empty()) {
        const unsigned char* s = reinterpret_cast<const unsigned char*>(t->cur_line->text);
        size_t n = std::strlen(t->cur_line->text);
        // The last unit of the line, read from the start as line_decode does.
        bool escape = false;
        unsigned char last = 0;
        // A pair has to be recognised from the left. In 'a', 0xFF, 0xFF, '0' the middle bytes are
        // one character and '0' is plain text; a look at the last two bytes alone would take them
        // for a font escape.
        for (size_t i = 0; i < n;) {
            unsigned char d = i + 1 < n ? s[i + 1] : 0;
            escape = s[i] == 0xFF && (d == '_' || d == '.' || (d >= '0' && d <= '9'));
            last = s[i];
            i += s[i] == 0xFF && (escape || d == 0xFF) ? 2 : 1;
        }
        if (n && escape) why = "line " + std::to_string(t->line_no) + " ends in an escape";
        else if (n && last == ' ') why = "line " + std::to_string(t->line_no) + " ends in a blank";
        text_next(t);
    }
    text_goto(t, back);
    return why;
}

// Keys asked for while a macro plays: the keyboard answers ESC.
Keystroke esc_key() { return Keystroke{1, 27, 0}; }
bool key_waiting() { return true; }
uint8_t no_shift() { return 0; }
const KeySource esc_source = {esc_key, key_waiting, no_shift};

}  // namespace

void fuzz_setup_once() {
    static bool done = false;
    if (done) return;
    done = true;
    pc_set_front_end(nullptr);
    video_reset();
    pc_set_machine_adapter(ADAPTER_EGA);
    // The adapter and the choice -1 are in place before screen_init(0) runs. fuzz_font goes back
    // to the same values at its end, so a change here belongs there too.
    settings.adapter_choice = -1;
    settings.message_language = 0;
    screen_reset();
    status_reset();
    screen_init(0);
    window_slots_init();
    // Dates and times filled in on saving stay the same from run to run.
    setenv("SKRIBAN_CLOCK", "2026-03-14 09:26:53", 1);
}

int fuzz_text_file(const uint8_t* data, size_t size) {
    static const char* const name = "text file";
    fuzz_setup_once();
    const std::string in = robust_scratch_path("IN.TXT");
    const std::string out = robust_scratch_path("OUT.TXT");
    if (!write_file(in, data, size)) fail(name, "cannot write the input file");
    // The ruler is global, so one left by an earlier input is cleared first. An input starting
    // with '!' then gets marks at indexes 4, 8 and 16; the 18 bytes copied are 17 characters and
    // the NUL.
    settings.tab_ruler[0] = 0;
    if (size > 0 && data[0] == '!') std::memcpy(settings.tab_ruler, "    !   !       !", 18);
    TextBuffer t{};
    text_init(&t);
    if (text_load(&t, in.c_str()) != 1) fail(name, "an existing file did not load");
    check_text(name, &t);
    if (t.line_no != 0) fail(name, "the cursor is not on the first line after loading");
    std::vector<std::string> first = stored_lines(&t);
    // Saved once, every stamp is filled in; what is saved must then load
    // back as the same lines, and saving those gives the same file.
    dos_delete(out.c_str());
    if (text_save(&t, out.c_str()) != 1) fail(name, "saving failed");
    if (stored_lines(&t) != first) fail(name, "saving changed the text in memory");
    // The saved file is not compared with the input, because saving fills in stamps. From u on
    // they are plain text, so u and v have to agree in content and byte for byte, while t and u
    // are compared only by their number of lines.
    TextBuffer u{};
    text_init(&u);
    if (text_load(&u, out.c_str()) != 1) fail(name, "the saved file did not load");
    check_text(name, &u);
    if (text_save(&u, out.c_str()) != 1) fail(name, "saving again failed");
    TextBuffer v{};
    text_init(&v);
    if (text_load(&v, out.c_str()) != 1) fail(name, "the file saved again did not load");
    if (robust_text_content(&u) != robust_text_content(&v)) fail(name, "a saved file does not load back the same");
    if (stored_lines(&u) != stored_lines(&v)) fail(name, "a saved file does not load back byte for byte");
    for (TextBuffer* x : {&t, &u, &v}) {
        std::string why = stored_end_problem(x);
        if (!why.empty()) fail(name, why);
    }
    text_clear(&v);
    if (u.line_count != t.line_count)
        fail(name, "saved and loaded again: " + std::to_string(u.line_count) + " lines instead of " +
                       std::to_string(t.line_count));
    text_clear(&t);
    text_clear(&u);
    settings.tab_ruler[0] = 0;
    check_heap(name);
    return 0;
}

int fuzz_setup(const uint8_t* data, size_t size) {
    static const char* const name = "SETUP.SKR";
    fuzz_setup_once();
    const std::string in = robust_scratch_path("SETUP.SKR");
    const std::string again = robust_scratch_path("SETUP2.SKR");
    if (!write_file(in, data, size)) fail(name, "cannot write the input file");
    window_slots_defaults();
    settings.tab_ruler[0] = 0;
    config_load(in.c_str());
    // The end is looked for inside the array with memchr before strlen runs, which would read past
    // an array without a NUL.
    if (std::memchr(settings.tab_ruler, 0, sizeof settings.tab_ruler) == nullptr) fail(name, "the tab ruler has no end");
    if (std::strlen(settings.tab_ruler) > TAB_RULER_MAX) fail(name, "the tab ruler is longer than 250");
    if (std::memchr(settings.printer_driver_name, 0, sizeof settings.printer_driver_name) == nullptr)
        fail(name, "the printer driver name has no end");
    for (int w = 0; w < WINDOW_COUNT; w++) {
        check_text(name, window_table.slots[w].text);
        if (window_table.slots[w].file_name[0] || window_table.slots[w].modified) fail(name, "a window kept its file name");
    }
    // What was read must be drawable: every window, the current one last.
    for (int w = 0; w < WINDOW_COUNT; w++) {
        // window_frame_draw takes no window, so the loop moves window_table.current along, and it
        // goes back to 0 before the full redraw.
        window_table.current = uint8_t(w);
        window_frame_draw();
        text_window_draw(window_table.slots[w].text);
    }
    window_table.current = 0;
    redraw_all_windows();
    // Saved and read back, nothing changes.
    if (config_save_to(again.c_str()) != 1) fail(name, "config_save_to failed");
    // The first save is the reference, not the input, since the input may hold bytes that no save
    // would write. It is read into memory before the same file is loaded and written over.
    std::string saved = read_file(again);
    config_load(again.c_str());
    if (config_save_to(again.c_str()) != 1) fail(name, "config_save_to failed");
    if (read_file(again) != saved) fail(name, "saved settings do not load back the same");
    window_slots_defaults();
    settings.tab_ruler[0] = 0;
    settings.printer_driver_name[0] = 0;
    settings.message_language = 0;
    run_state.graphics_mode = 0;
    settings.insert_mode = 1;
    check_heap(name);
    return 0;
}

int fuzz_keymacro(const uint8_t* data, size_t size) {
    static const char* const name = "KEYMACRO.SKR";
    fuzz_setup_once();
    const std::string in = robust_scratch_path("KEYMACRO.SKR");
    if (!write_file(in, data, size)) fail(name, "cannot write the input file");
    macro_reset();
    keyboard_reset();
    keyboard_set_source(&esc_source);
    DataStream* s = data_open_path(in.c_str());
    if (!s) fail(name, "cannot open the input file");
    keymacro_read(s);
    data_close(s);
    for (int scan = MACRO_SLOT_FIRST; scan <= MACRO_SLOT_LAST; scan++) {
        const TextBuffer* m = macro_slot_text(scan);
        if (m) check_text(name, m, 255);
    }
    // Every macro played to its end (or to the error that ends it).
    for (int scan = MACRO_SLOT_FIRST; scan <= MACRO_SLOT_LAST; scan++) {
        if (!macro_slot_text(scan)) continue;
        try {
            // The frame stands inside the try block, so a throw destroys it before the handler
            // runs; after the loop over the slots no frame may be in use.
            ErrorFrame frame;
            if (!macro_start_slot(scan)) fail(name, "a bound macro did not start");
            KeyCode k = 0;
            long steps = 0;
            // Keys -16 to -51 stand for slots 16 to 51. On every fourth step such a key starts
            // that slot, so nesting is tried without each key causing it: key -30 on step 8 starts
            // slot 30.
            while (macro_playing() && macro_next_key(k)) {
                // A macro can start others, so its own length does not bound the playback; the
                // step count turns an endless one into a failure.
                if (++steps > 2000000) fail(name, "a macro plays without end");
                // A macro that starts another key's macro nests like a person's ALT key.
                if (k <= -16 && k >= -51 && (steps & 3) == 0) macro_start_slot(-k);
            }
        } catch (const ErrorRaised& e) {
            // Nesting and memory errors are accepted ends for a macro that starts others; a
            // different code is a failure.
            if (e.code != ERR_MACRO_NESTING && e.code != ERR_NO_MEMORY) fail(name, "error " + std::to_string(e.code));
        }
        // Reached after a normal end and after a caught error alike, since a throw can leave
        // levels of playback open.
        macro_stop_all();
        if (macro_depth() != 0 || macro_playing()) fail(name, "playback state left behind");
    }
    if (error_frames_in_use() != 0) fail(name, "an error frame was left behind");
    macro_reset();
    keyboard_set_source(nullptr);
    keyboard_reset();
    check_heap(name);
    return 0;
}

int fuzz_key_script(const uint8_t* data, size_t size) {
    static const char* const name = "key file";
    std::vector<ScriptKey> keys;
    KeyScriptError error;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    bool ok = key_script_parse(text, keys, error);
    if (!ok) {
        if (error.line < 1 || error.column < 1) fail(name, "an error without a place");
        if (error.reason.empty()) fail(name, "an error without a reason");
        return 0;
    }
    uint8_t locks = 0;
    for (const ScriptKey& k : keys) {
        if (k.kind > SCRIPT_TOGGLE) fail(name, "a key of unknown kind");
        if (k.line < 1 || k.column < 1) fail(name, "a key without a place");
        Keystroke out;
        uint8_t before = locks;
        bool delivered = key_script_deliver(k, locks, out);
        if (k.kind == SCRIPT_TOGGLE) {
            if (delivered) fail(name, "a toggle delivered a key");
            // The exclusive or leaves the changed bits, and the mask removes the two locks a
            // toggle may change; a remaining bit is a failure.
            if ((locks ^ before) & ~(SHIFT_CAPSLOCK | SHIFT_NUMLOCK)) fail(name, "a toggle changed other flags");
        } else if (!delivered) {
            fail(name, "a key delivered nothing");
        }
    }
    // The same keys parsed as the headless run takes them.
    if (!pc_keys_script(std::string(text).c_str())) fail(name, "the headless reader refused a parsed file");
    pc_keys_script(nullptr);
    return 0;
}

int fuzz_terminal(const uint8_t* data, size_t size) {
    static const char* const name = "terminal input";
    if (size == 0) return 0;
    TermDecoder d;
    // One byte steers the run: 11 gives flavour 11 % 3 = 2 and pieces of 1 + (11 >> 2) % 16 = 3
    // bytes, so key sequences are cut at different places.
    d.flavour = TermFlavour(data[0] % 3);
    size_t step = 1 + (data[0] >> 2) % 16;
    std::vector<Keystroke> out;
    size_t fed = 0;
    for (size_t i = 1; i < size; i += step) {
        size_t n = std::min(step, size - i);
        term_decoder_feed(d, data + i, n, out);
        fed += n;
        if (d.pending.size() > 4096) fail(name, "pending bytes grow without end");
        // Now and then the terminal falls silent for a while.
        if ((data[i] & 0x7F) == 0x7F && term_decoder_waiting(d)) term_decoder_timeout(d, out);
    }
    // The input is over, so a last timeout makes the decoder settle what it still holds. An open
    // paste is exempt from the next check, because its end may not have come.
    term_decoder_timeout(d, out);
    if (!d.in_paste && term_decoder_waiting(d)) fail(name, "still waiting after the timeout");
    if (out.size() > fed + 1) fail(name, "more keystrokes than bytes");
    for (const Keystroke& k : out) {
        if (k.scan == 0 && k.ch == 0) fail(name, "an empty keystroke");
    }
    return 0;
}

namespace {

// A directory of one target's data files (made once, emptied of the names
// given before every input).
std::string data_dir(const char* name) {
    // The directory may exist already, so the result of mkdir is not looked at; one that could not
    // be made shows when a file is written into it.
    std::string dir = robust_scratch_path(name);
    ::mkdir(dir.c_str(), 0700);
    return dir;
}

void remove_files(const std::string& dir, const std::vector<std::string>& names) {
    for (const std::string& n : names) dos_delete((dir + "/" + n).c_str());
}

// While it lives, the data files are looked for in `dir` only: it is the
// current directory, PATH and the data directory.  Each scope is a run of
// its own: nothing of the search is remembered from before.
struct DataDirScope {
    std::string old_cwd;
    std::string old_path, old_data;
    // These tell a variable that was unset from one that was empty, so the destructor can unset it
    // again rather than leave an empty value.
    bool had_path, had_data;
    explicit DataDirScope(const std::string& dir) {
        old_cwd = dos_get_cwd();
        const char* p = std::getenv("PATH");
        const char* d = std::getenv("SKRIBAN_DATA");
        had_path = p != nullptr;
        had_data = d != nullptr;
        // The values are copied before setenv runs, because the pointers from getenv may no longer
        // hold once the environment is changed.
        if (p) old_path = p;
        if (d) old_data = d;
        dos_chdir(dir.c_str());
        setenv("PATH", dir.c_str(), 1);
        setenv("SKRIBAN_DATA", dir.c_str(), 1);
        data_files_forget();
    }
    ~DataDirScope() {
        data_files_forget();
        dos_chdir(old_cwd.c_str());
        if (had_path) setenv("PATH", old_path.c_str(), 1); else unsetenv("PATH");
        if (had_data) setenv("SKRIBAN_DATA", old_data.c_str(), 1); else unsetenv("SKRIBAN_DATA");
    }
};

// While it lives (sanitizer builds), every byte of the program's heap is
// unreadable but the blocks named with allow(): a reader that strays out of
// the blocks it was given is caught at the read.
struct HeapFence {
    bool active = __asan_poison_memory_region && __asan_unpoison_memory_region;
    std::vector<std::pair<uint8_t*, size_t>> arenas;
    HeapFence() {
        if (!active) return;
        // The test of a itself ends the loop when last_arena is 65535: the counter then wraps from
        // 65535 to 0.
        for (uint16_t a = 1; a && a <= heap_state.last_arena; ++a) {
            uint8_t* base = heap_arena_base(a);
            if (!base) continue;
            uint16_t end;
            std::memcpy(&end, base + 2, 2);
            // The 16-bit word at offset 2 gives the arena's length; 65536 does not fit into it and
            // is held as 0.
            size_t n = end ? end : 65536;
            arenas.push_back({base, n});
            __asan_poison_memory_region(base, n);
        }
    }
    // Called once the constructor has closed the arenas. A null block or a length of 0 is skipped,
    // so callers may pass tables that were not loaded.
    void allow(const void* p, size_t n) {
        if (active && p && n) __asan_unpoison_memory_region(p, n);
    }
    // Opens the arenas whole, whatever allow() had opened. Until then code inside the fence must
    // not allocate or free, since the heap keeps its own data in the poisoned memory.
    ~HeapFence() {
        for (auto& [base, n] : arenas) __asan_unpoison_memory_region(base, n);
    }
};

// ------------------------------------------------------------------ help

struct HelpRun {
    const char* name = nullptr;
    // Filled by fuzz_help with the bytes that occur in the file; below row 0 the screen may show
    // these and blanks only.
    bool file_bytes[256] = {};
    int ignored_per_f1 = 0;
    int esc_after_pages = 0;   // 0: never
    long reads = 0, limit = 0;
    int phase = 0, pages = 0;
};
// Global because the key functions in a KeySource take no arguments; fuzz_help sets it afresh
// before each view.
HelpRun help_run;

// The keys the viewer reads: before each one the screen it shows is checked.
Keystroke help_key_read() {
    HelpRun& h = help_run;
    ScreenSnapshot s;
    video_snapshot(s);
    // The screen has rows 0 to 24, so a cursor row of 25 or more means that the cursor is hidden.
    if (s.cursor_row < 25) fail(h.name, "the cursor shows while the help waits for a key");
    for (int c = 0; c < 80; ++c)
        if (s.ch[0][c] != ' ') fail(h.name, "row 0 is not empty");
    for (int r = 1; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            uint8_t ch = s.ch[r][c];
            if (ch != ' ' && !h.file_bytes[ch])
                fail(h.name, "row " + std::to_string(r) + " shows byte " + std::to_string(ch) +
                                 ", which is not in the file");
        }
    // Counted after the screen check, so the page on show is judged first. An endless viewer fails
    // here instead of hanging the run.
    if (++h.reads > h.limit) fail(h.name, "the viewer asks for more keys than the file has pages");
    // ESC comes only after the asked number of pages; with 0 the viewer has to end by itself while
    // F1 is pressed.
    if (h.esc_after_pages && h.pages >= h.esc_after_pages) return Keystroke{1, 27, 0};
    static const Keystroke ignored[] = {{28, 13, 0}, {80, 0, 0}, {81, 0, 0}, {45, 'x', 0},
                                        {60, 0, 0},  {72, 0, 0}, {57, ' ', 0}};
    // With ignored_per_f1 at 2 the sequence is two ignored keys, F1, two ignored keys, F1; phase
    // counts them and goes back to 0 with each F1.
    if (h.phase < h.ignored_per_f1) {
        ++h.phase;
        return ignored[size_t(h.reads) % (sizeof ignored / sizeof ignored[0])];
    }
    h.phase = 0;
    ++h.pages;
    return Keystroke{59, 0, 0};   // F1
}
bool help_key_waiting() { return true; }
const KeySource help_source = {help_key_read, help_key_waiting, no_shift};

bool same_window_state(const WindowState& a, const WindowState& b) {
    return a.title == b.title && a.flags == b.flags && a.origin_row == b.origin_row &&
           a.origin_col == b.origin_col && a.height == b.height && a.width == b.width &&
           a.attribute == b.attribute && a.inner_top == b.inner_top && a.inner_left == b.inner_left &&
           a.inner_bottom == b.inner_bottom && a.inner_right == b.inner_right && a.outer_top == b.outer_top &&
           a.outer_left == b.outer_left && a.outer_bottom == b.outer_bottom && a.outer_right == b.outer_right &&
           a.first_visible_row == b.first_visible_row && a.first_visible_col == b.first_visible_col &&
           a.visible_width == b.visible_width && a.visible_height == b.visible_height;
}

// ---------------------------------------------------------------- driver

// What tells the drivers apart here: the built-in one against another.
struct DriverMarks {
    // The tables are compared by address, not by content: a driver with equal tables elsewhere in
    // memory still counts as another.
    const PrinterFont* fonts;
    const FontSet* font_sets;
    const PassRecord* passes;
    uint16_t font_count, font_set_count, horizontal_dpi, vertical_dpi;
    uint8_t pass_count, quality_levels;
    int16_t loaded;
    bool operator==(const DriverMarks&) const = default;
};
DriverMarks driver_marks() {
    const PrinterDriver& d = printer_driver;
    return {d.fonts, d.font_sets, d.passes, d.font_count, d.font_set_count, d.horizontal_dpi,
            d.vertical_dpi, d.pass_count, d.quality_levels, printer_driver_loaded};
}

// How the load ended in the child process.
enum { CHILD_ENDED = 71, CHILD_ENDED_PARTIAL = 72, CHILD_RETURNED = 80 };
// Set before fork(), so the child inherits the copy; the exit handler takes no arguments and finds
// it here.
DriverMarks child_builtin;

// The program ends (the driver's fatal message is out): was a partial
// driver kept?
void driver_child_exit() {
    // _exit() writes out no stdio buffers and runs no atexit handlers. The flush gets the message
    // into the pipe, and skipping the handlers keeps the child from removing the scratch directory
    // that the parent still uses.
    std::fflush(stdout);
    _exit(driver_marks() == child_builtin ? CHILD_ENDED : CHILD_ENDED_PARTIAL);
}

struct ChildLoad {
    int status = 0;
    std::string out;
};

// printer_driver_load(path) in a child process: a damaged file ends the
// program there, not here.
ChildLoad driver_load_in_child(const char* target, const std::string& path) {
    int pipefd[2];
    if (pipe(pipefd) != 0) fail(target, "no pipe");
    // Text still buffered at fork() would exist twice, and the child's copy of stdout would land
    // in the pipe as if the driver had printed it.
    std::fflush(stdout);
    std::fflush(stderr);
    child_builtin = driver_marks();
    pid_t pid = fork();
    if (pid < 0) fail(target, "cannot fork");
    if (pid == 0) {
        close(pipefd[0]);
        dup2(pipefd[1], 1);
        close(pipefd[1]);
        // Back to the default action, so the alarm kills the child and the parent sees a signal in
        // its status, even if the process had a handler of its own.
        signal(SIGALRM, SIG_DFL);
        alarm(8);   // a load that hangs ends here
        // A fatal error in the loader leaves through this handler with 71 or 72; a load that
        // returns exits with 80 plus its result, so 81 means loaded.
        dos_at_exit(driver_child_exit);
        int rc = printer_driver_load(path.c_str());
        std::fflush(stdout);
        _exit(CHILD_RETURNED + rc);
    }
    // As long as the parent keeps its copy of the write end open, read() would never report the
    // end of the stream.
    close(pipefd[1]);
    ChildLoad r;
    char buf[512];
    ssize_t n;
    // The pipe is emptied before waitpid: a child with more output than the pipe holds would
    // block, and both would wait for ever.
    while ((n = read(pipefd[0], buf, sizeof buf)) != 0) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        r.out.append(buf, size_t(n));
    }
    close(pipefd[0]);
    while (waitpid(pid, &r.status, 0) < 0 && errno == EINTR) {
    }
    return r;
}

// Every width, font and unit of the driver in force must be usable.
void driver_measure(const char* name) {
    const PrinterDriver& d = printer_driver;
    // As start-up does: quality and font set within the driver's.
    int16_t quality = std::min<int16_t>(10, d.quality_levels);
    int16_t set = 0;
    int sets = std::min<int>(d.font_set_count, 16);
    // A driver without font sets is still measured once with set 0, and at most 16 sets are tried:
    // counts of 0, 3 and 40 give 1, 3 and 16 rounds.
    for (int s = 0; s < std::max(sets, 1); ++s) {
        for (int16_t q : {int16_t(0), quality}) {
            print_select(q, int16_t(s));
            for (int f = 0; f < 8; ++f) {
                const PrinterFont* pf = printer_font_for(int16_t(s), f);
                // Checked before the name is read, since a pointer outside the table must not be
                // followed.
                if (pf && (pf < d.fonts || pf >= d.fonts + d.font_count)) fail(name, "a font outside the table");
                if (pf && !pf->name) fail(name, "a font without a name");
                if (font_default_width(f) != (pf ? pf->default_width : 0))
                    fail(name, "font_default_width is not the font's width");
                for (int c = 0; c < 256; ++c) {
                    int16_t w = char_print_width(uint8_t(c), uint8_t(f));
                    if (w < 0 || w > 255) fail(name, "a width of " + std::to_string(w) + " dots");
                }
            }
        }
    }
    print_select(quality, set);
    for (int32_t mm : {0, 1, 25, 100, 210, 297, 420}) {
        if (mm_to_dots(mm) < 0) fail(name, "negative dots");
        if (mm_to_symbols(mm) < 0) fail(name, "negative symbols");
    }
    for (int32_t n : {0, 1, 62, 250})
        if (symbols_to_mm(n) < 0) fail(name, "negative millimetres");
    for (double x : {0.0, 16.8, 100.0, 1000.0})
        if (line_spacing_dots(x) < 0) fail(name, "negative line spacing");
    // The margins of texts whose width is given in millimetres.
    for (int16_t mm : {int16_t(0), int16_t(1), int16_t(100), int16_t(160), int16_t(420), int16_t(32767)}) {
        TextBuffer t{};
        text_init(&t);
        t.print_width_mm = mm;
        margin_from_print_width(&t);
        // margin_from_print_width is held only to the upper limit of 250; the lower limit of 5 is
        // due after margins_clamp.
        if (t.right_margin > 250) fail(name, "a right margin past 250");
        margins_clamp(&t);
        if (t.right_margin < 5 || t.right_margin > 250) fail(name, "margins_clamp left the right margin out of range");
        if (t.print_width_mm < 0) fail(name, "a negative printing width");
        text_clear(&t);
    }
    print_select(10, 0);
}

// ------------------------------------------------------------ dictionary

struct DictParts {
    uint8_t flags = 0;
    std::string grammar, vmp, voc;
};

DictParts dictionary_parts(const uint8_t* data, size_t size) {
    DictParts p;
    size_t at = 0;
    auto u16 = [&]() -> size_t {
        size_t v = 0;
        if (at < size) v |= data[at++];
        if (at < size) v |= size_t(data[at++]) << 8;
        return v;
    };
    if (size) p.flags = data[at++];
    size_t g = u16(), m = u16();
    // Each length is cut to what is left. Ten bytes with lengths 2 and 100 give a grammar of 2
    // bytes, a vmp of 3 and an empty voc, as 5 bytes go to the flags and lengths.
    g = std::min(g, size - at);
    p.grammar.assign(reinterpret_cast<const char*>(data + at), g);
    at += g;
    m = std::min(m, size - at);
    p.vmp.assign(reinterpret_cast<const char*>(data + at), m);
    at += m;
    p.voc.assign(reinterpret_cast<const char*>(data + at), size - at);
    // The zeros fill the space before the first block, so an input need not carry those
    // DICT_FIRST_BLOCK_OFFSET bytes itself.
    if (p.flags & FUZZ_DICT_PAD_VOC) p.voc.insert(0, DICT_FIRST_BLOCK_OFFSET, '\0');
    return p;
}

bool dictionary_empty(const Dictionary& d) { return !d.index && d.record_count == 0 && !d.blocks; }

// Words of every kind the check knows: plain, capitalised, in capitals,
// with hyphens, particles, "не", reflexive endings, numerals, Latin, long.
const char* const dictionary_words[] = {
    "дом", "дома", "домами", "Москва", "МОСКВА", "МоСкВа", "по-новому", "кое-что", "что-нибудь",
    "кто-либо", "5-й", "10-летие", "недом", "неделя", "учиться", "моются", "красно-белый",
    "бело-сине-красный", "синий-синий", "ёлка", "а", "я", "ь", "-", "по-", "-то", "x-ray",
    "семидесятипятилетие", "предопределённость", "абвгдежзийклмнопрстуфхцчшщъыьэюяабвгдежзийклмно",
};

}  // namespace

int fuzz_help(const uint8_t* data, size_t size) {
    static const char* const name = "help file";
    fuzz_setup_once();
    static const std::string dir = data_dir("HELPDATA");
    // The files of both languages go, so that one left by an earlier input is not found when this
    // input has none.
    remove_files(dir, {"SKRRHELP.DOC", "SKRLHELP.DOC"});
    uint8_t flags = size ? data[0] : 0;
    const uint8_t* file = size ? data + 1 : data;
    size_t file_size = size ? size - 1 : 0;
    // Bits 2 to 4 all set mean no file. The same bits serve below: flags 0x28 give (0x28 >> 2) & 3
    // = 2 ignored keys per F1 and 0x28 >> 4 = 2 pages before ESC.
    bool english = flags & 1, graphics = flags & 2, missing = (flags & 0x1C) == 0x1C;
    HelpRun& h = help_run;
    h = HelpRun{};
    h.name = name;
    h.ignored_per_f1 = (flags >> 2) & 3;
    h.esc_after_pages = flags >> 4 & 0x0F;
    // Every row reads at least one byte of the file: at most one page per
    // 24 bytes, and the page shown before the first F1.
    h.limit = long(file_size / 24 + 2) * (h.ignored_per_f1 + 1);
    for (size_t i = 0; i < file_size; ++i) h.file_bytes[file[i]] = true;
    if (!missing && !write_file(dir + "/" + (english ? "SKRLHELP.DOC" : "SKRRHELP.DOC"), file, file_size))
        fail(name, "cannot write the help file");
    settings.message_language = english ? 0 : 1;
    if (graphics) screen_init(1);
    keyboard_reset();
    keyboard_set_source(&help_source);
    WindowState before, after;
    save_window_state(&before);
    {
        DataDirScope scope(dir);
        help_view();
    }
    save_window_state(&after);
    keyboard_set_source(nullptr);
    keyboard_reset();
    settings.message_language = 0;
    if (graphics) screen_init(0);
    if (missing && h.reads) fail(name, "the viewer read keys without a help file");
    // This holds for a file of no bytes as well: the viewer must still show a page and read a key.
    if (!missing && !h.reads) fail(name, "the viewer showed no page");
    if (!same_window_state(before, after)) fail(name, "the caller's window was not put back");
    check_heap(name);
    return 0;
}

int fuzz_driver(const uint8_t* data, size_t size) {
    static const char* const name = "PRINTER.SKR";
    fuzz_setup_once();
    const std::string in = robust_scratch_path("PRINTER.SKR");
    const std::string none = robust_scratch_path("NONE.SKR");
    if (!write_file(in, data, size)) fail(name, "cannot write the input file");
    // Starts from the built-in driver, whatever the input before left in force; its marks serve
    // for the checks with the missing file.
    printer_driver_use_builtin();
    print_select(10, 0);
    const DriverMarks builtin = driver_marks();
    // No file: the built-in driver stays.
    if (printer_driver_load(none.c_str()) != 0) fail(name, "a missing file loaded");
    if (!(driver_marks() == builtin)) fail(name, "a missing file changed the driver");

    // Tried in a child first, because a fatal error in the loader ends the process. The parent
    // loads the file itself only after the child's load returned 1.
    ChildLoad child = driver_load_in_child(name, in);
    if (WIFSIGNALED(child.status))
        fail(name, "the load died of signal " + std::to_string(WTERMSIG(child.status)));
    if (!WIFEXITED(child.status)) fail(name, "the load did not end");
    int code = WEXITSTATUS(child.status);
    if (code == CHILD_ENDED || code == CHILD_ENDED_PARTIAL) {
        static const char* const messages[] = {
            "Bad structure of printer driver file", "No memory for printer driver", "No memory for ESC sequence",
            "TRANSLATION not yet implemented",      "ASSIGNMENT INIT/LOAD/TERM not yet implemented",
            "Bad driver structure",
        };
        bool known = false;
        for (const char* m : messages) known = known || child.out == std::string(m) + "\n";
        if (!known) fail(name, "the program ended with \"" + child.out + "\"");
        if (code == CHILD_ENDED_PARTIAL) fail(name, "a damaged file left a partial driver in force");
        return 0;
    }
    if (code != CHILD_RETURNED + 1)
        fail(name, "the load in the child ended with " + std::to_string(code) + ": " + child.out);
    if (!child.out.empty()) fail(name, "a driver that loads printed \"" + child.out + "\"");

    // It loads: here too, and all that uses it must work.
    if (printer_driver_load(in.c_str()) != 1) fail(name, "the file did not load again");
    if (!printer_driver_loaded || printer_driver.magic != PRINTER_DRIVER_MAGIC) fail(name, "no driver in force");
    const PrinterDriver& d = printer_driver;
    for (int i = 0; i < d.font_count; ++i) {
        const PrinterFont& f = d.fonts[i];
        if (!f.name) fail(name, "font " + std::to_string(i) + " has no name");
        if (f.width_table && f.last_code < f.first_code) fail(name, "a width table for no codes");
        // The negations turn the pointers into true or false, so the test fails when just one of
        // the two tables is there.
        if (!f.font_redirect != !f.code_redirect) fail(name, "one redirect table without the other");
    }
    for (int i = 0; i < d.font_set_count; ++i)
        if (!d.font_sets[i].name) fail(name, "font set " + std::to_string(i) + " has no name");
    const DriverMarks loaded = driver_marks();
    if (printer_driver_load(none.c_str()) != 0 || !(driver_marks() == loaded))
        fail(name, "a missing file changed the loaded driver");
    driver_measure(name);
    printer_driver_use_builtin();
    check_heap(name);
    return 0;
}

int fuzz_font(const uint8_t* data, size_t size) {
    static const char* const name = "screen fonts";
    fuzz_setup_once();
    static const std::string dir = data_dir("FONTDATA");
    auto byte = [&](size_t i) -> uint8_t { return i < size ? data[i] : 0; };
    static const AdapterType kinds[4] = {ADAPTER_TYPE_CGA, ADAPTER_TYPE_EGA, ADAPTER_TYPE_HERCULES, ADAPTER_TYPE_MDA};
    AdapterType kind = kinds[byte(0) & 3];
    bool draw = byte(0) & 4;
    const AdapterParams& params = adapter_params_of(kind);
    int h = params.char_height;
    int unit = h > 0 ? h : 14;   // file lengths on MDA, which takes none
    // The first ten bytes are the setup: adapter and drawing, wanted fonts, then one byte per
    // font. The rest is glyph data, repeated as often as a file needs; without it a formula fills
    // the files.
    const uint8_t* glyphs = size > 10 ? data + 10 : nullptr;
    size_t glyph_count = size > 10 ? size - 10 : 0;

    std::vector<std::string> names;
    std::string files[SCREEN_FONT_COUNT];
    bool present[SCREEN_FONT_COUNT] = {}, wanted[SCREEN_FONT_COUNT] = {};
    for (int i = 0; i < SCREEN_FONT_COUNT; ++i) {
        std::string n = params.font_template;
        n[3] = char('0' + i);
        names.push_back(n);
        // Font 0 counts as wanted whatever the input says. Byte 1 decides for the others, bit i
        // for font i: 0x05 wants fonts 0 and 2.
        wanted[i] = i == 0 || (byte(1) >> i & 1);
        uint8_t c = byte(2 + size_t(i));
        long length;
        // The low three bits choose the kind of length, the upper five vary it. With unit 14, c =
        // 0x0A gives kind 2 and 3584 - 1 - 1 = 3582 bytes.
        switch (c & 7) {
        case 0: length = c ? 256L * unit : -1; break;                 // exact, or no file
        case 1: length = 256L * unit + (c >> 3); break;               // trailing bytes
        case 2: length = 256L * unit - 1 - (c >> 3); break;           // short
        case 3: length = 256L * (unit == 8 ? 14 : 8); break;          // another adapter's
        case 4: length = 0; break;
        case 5: length = 256L * unit + 255; break;
        case 6: length = 256L * unit; break;
        default: length = c >> 3; break;                              // a few bytes
        }
        if (length < 0) continue;
        present[i] = true;
        files[i].resize(size_t(length));
        for (long k = 0; k < length; ++k)
            files[i][size_t(k)] = char(glyph_count ? glyphs[size_t(k + i * 7) % glyph_count] : uint8_t(k * 37 + i));
    }
    remove_files(dir, names);
    for (int i = 0; i < SCREEN_FONT_COUNT; ++i)
        if (present[i] && !write_file(dir + "/" + names[i], (const uint8_t*)files[i].data(), files[i].size()))
            fail(name, "cannot write a font file");

    uint8_t saved_wanted[8];
    std::memcpy(saved_wanted, settings.screen_font_wanted, sizeof saved_wanted);
    for (int i = 0; i < SCREEN_FONT_COUNT; ++i) settings.screen_font_wanted[i] = wanted[i];
    screen_reset();
    const uint64_t blocks_before = heap_stats().used_blocks;
    video_reset();
    pc_set_machine_adapter(AdapterKind(kind));
    settings.adapter_choice = kind;
    int16_t result;
    {
        DataDirScope scope(dir);
        result = screen_init(0);
    }
    bool all = true;
    for (int i = 0; i < SCREEN_FONT_COUNT; ++i) {
        // Whole division lets trailing bytes pass: at height 14, 3584 + 255 bytes still give 14,
        // while 3583 give 13 and the file is not taken.
        bool taken = wanted[i] && present[i] && h > 0 && long(files[i].size()) / 256 == h;
        // A font that is not wanted does not count against the result. With a height of 0 none is
        // taken, and as font 0 is wanted, the expected answer is then 0.
        all = all && (taken || !wanted[i]);
        const uint8_t* bitmap = screen_font_bitmap(uint8_t(i));
        std::string which = "font " + std::to_string(i) + ": ";
        // Even a font without a file must give a bitmap: fonts above 0 fall back to that of font
        // 0.
        if (!bitmap) fail(name, which + "no bitmap");
        if (taken) {
            if (i > 0 && bitmap == screen_font0) fail(name, which + "the file was not taken");
            if (std::memcmp(bitmap, files[i].data(), size_t(256 * h)) != 0) fail(name, which + "not the file's glyphs");
        } else if (i > 0 && bitmap != screen_font_bitmap(0)) {
            fail(name, which + "a file not taken is not font 0");
        } else if (i == 0 && h == 8 && std::memcmp(bitmap, builtin_font_8x8, sizeof builtin_font_8x8) != 0) {
            fail(name, which + "not the built-in glyphs");
        }
    }
    if (result != (all ? 1 : 0)) fail(name, "screen_init answered " + std::to_string(result));
    if (draw && screen_adapter.type > 0) {
        // Text in every font, underlined too, with every glyph, drawn with
        // nothing of the heap readable but the fonts.
        screen_init(1);
        // The switch to graphics comes before the fence because it may load fonts and so allocate;
        // the bitmap addresses are asked for after it.
        HeapFence fence;
        for (int i = 1; i < SCREEN_FONT_COUNT; ++i)
            if (screen_font_bitmap(uint8_t(i)) != screen_font0) fence.allow(screen_font_bitmap(uint8_t(i)), files[i].size());
        for (int f = 0; f < SCREEN_FONT_COUNT; ++f) {
            for (int part = 0; part < 4; ++part) {
                // Each part holds 64 codes. Code 0 is written as a blank because it would end the
                // string, and 0xFF is doubled because alone it can open an escape. Odd parts are
                // underlined.
                std::string text = "\xFF";
                text += char('0' + f);
                if (part & 1) text += "\xFF_";
                for (int k = 0; k < 64; ++k) {
                    int c = part * 64 + k;
                    text += char(c ? c : ' ');
                    if (c == 0xFF) text += '\xFF';
                }
                // The rows stay on the screen: f = 7 begins at 1 + 21 = 22, and an odd part lies
                // one row below. Parts 2 and 3 start at column 8.
                window_write_text(int16_t(1 + f * 3 % 24 + part % 2), int16_t(part / 2 * 8), text.c_str());
            }
        }
    }
    screen_reset();
    if (heap_stats().used_blocks != blocks_before) fail(name, "the fonts were not all freed");
    std::memcpy(settings.screen_font_wanted, saved_wanted, sizeof saved_wanted);
    video_reset();
    pc_set_machine_adapter(ADAPTER_EGA);
    settings.adapter_choice = -1;
    screen_init(0);
    check_heap(name);
    return 0;
}

std::string fuzz_dictionary_input(uint8_t flags, const std::string& grammar, const std::string& vmp,
                                  const std::string& voc) {
    // Writes the layout that dictionary_parts splits: flags, two lengths with the low byte first,
    // then the three parts. A grammar of 300 bytes gives the bytes 0x2C, 0x01; a length must stay
    // below 65536 to fit.
    std::string s(1, char(flags));
    for (size_t n : {grammar.size(), vmp.size()}) {
        s += char(n & 0xFF);
        s += char(n >> 8 & 0xFF);
    }
    s += grammar;
    s += vmp;
    // With the padding flag the bytes before the first block are left out, as dictionary_parts
    // puts zeros in their place; a voc shorter than that goes in unchanged.
    s += (flags & FUZZ_DICT_PAD_VOC) && voc.size() >= DICT_FIRST_BLOCK_OFFSET ? voc.substr(DICT_FIRST_BLOCK_OFFSET) : voc;
    return s;
}

int fuzz_dictionary(const uint8_t* data, size_t size) {
    static const char* const name = "dictionary";
    fuzz_setup_once();
    static const std::string dir = data_dir("DICTDATA");
    static const std::vector<std::string> names = {"SKR-GRAM.DAT", "SKR-RES.VOC", "SKR-RES.VMP", "SKR-RUS.VOC",
                                                   "SKR-RUS.VMP"};
    DictParts p = dictionary_parts(data, size);
    remove_files(dir, names);
    auto put = [&](const char* n, const std::string& bytes) {
        if (!write_file(dir + "/" + n, (const uint8_t*)bytes.data(), bytes.size())) fail(name, "cannot write a file");
    };
    if (!(p.flags & FUZZ_DICT_NO_GRAMMAR)) put("SKR-GRAM.DAT", p.grammar);
    if (!(p.flags & FUZZ_DICT_NO_MAIN)) {
        put("SKR-RES.VOC", p.voc);
        put("SKR-RES.VMP", p.vmp);
    }
    if (p.flags & FUZZ_DICT_DISK) {
        put("SKR-RUS.VOC", p.voc);
        put("SKR-RUS.VMP", p.vmp);
    }
    dictionary_unload_all();
    const uint64_t blocks_before = heap_stats().used_blocks;
    // Lives to the end of the function, because the disk dictionary may still read its file during
    // the word checks.
    DataDirScope scope(dir);
    int g = grammar_load();
    // Refused files are part of the test. A refusal must leave no tables, and the two dictionaries
    // that follow must then refuse as well.
    if (!g && (grammar.loaded || grammar.extended || grammar.class_lists || grammar.tree || grammar.empty_stem))
        fail(name, "a refused grammar left tables behind");
    if (g && !grammar.loaded) fail(name, "the grammar loaded without its flag");
    if (g && grammar_load() != 1) fail(name, "a second grammar_load failed");
    int m = dictionary_load_main("SKR-RES.VOC", "SKR-RES.VMP");
    if (!m && !dictionary_empty(resident_dictionary)) fail(name, "a refused resident dictionary left an index or blocks");
    if (m && !g) fail(name, "a dictionary loaded without a grammar");
    if (m && (!resident_dictionary.blocks || resident_dictionary.block_bytes % DICT_BLOCK_SIZE))
        fail(name, "a resident dictionary without whole blocks");
    int s = dictionary_load_second("SKR-RUS.VOC", "SKR-RUS.VMP");
    if (!s && (disk_dictionary.handle >= 0 || disk_dictionary.index || disk_dictionary.record_count))
        fail(name, "a refused disk dictionary left its file or index");
    if (s && !g) fail(name, "a disk dictionary loaded without a grammar");

    // The words: the fixed ones and some made of the index's keys.
    std::vector<std::string> words;
    for (const char* w : dictionary_words) words.push_back(CP866(w));
    static const char* const endings[] = {"", "а", "ами", "ого", "ся", "ешь"};
    // Up to six words come from bytes of the vmp part at offsets 2, 10, 18 and so on, so that some
    // begin like a key in the index. Each gets a different ending.
    for (size_t r = 0; r < 6 && 2 + 8 * r < p.vmp.size(); ++r) {
        std::string w;
        for (size_t k = 0; k < 6 && 2 + 8 * r + k < p.vmp.size(); ++k) {
            uint8_t c = uint8_t(p.vmp[2 + 8 * r + k]);
            if (!c) break;
            // Any byte becomes a lowercase letter: а..п at 0xA0, р..я at 0xE0.
            int letter = c % 32;
            // For the byte 0x50 the remainder is 16 and the letter 0xE0; for 0xAF it is 15 and the
            // letter stays 0xAF.
            w += char(letter < 16 ? 0xA0 + letter : 0xE0 + letter - 16);
        }
        words.push_back(w + CP866(endings[r]));
    }
    {
        HeapFence fence;
        fence.allow(grammar.extended, grammar.extended_size + 2u);
        fence.allow(grammar.class_lists, grammar.class_list_size + 2u);
        fence.allow(grammar.tree, grammar.tree_size + 2u);
        fence.allow(grammar.empty_stem, grammar.empty_stem_size + 2u);
        for (const Dictionary* d : {&resident_dictionary, &disk_dictionary}) {
            fence.allow(d->index, size_t(d->record_count) * DICT_INDEX_RECORD + 2);
            fence.allow(d->blocks, d->block_bytes + 2);
        }
        // Inside the fence through the small cache alone: keeping pieces
        // would allocate.
        block_cache.keep = false;
        for (const std::string& w : words) {
            int first = spell_check_word(w.c_str());
            if (spell_check_word(w.c_str()) != first) fail(name, "a word checked twice gave two answers");
        }
    }
    // The pieces kept in memory give the answers of the small cache.
    std::vector<int> small;
    // Asked again outside the fence with keep still false, so the same words can be compared once
    // it is switched on.
    for (const std::string& w : words) small.push_back(spell_check_word(w.c_str()));
    block_cache.keep = true;
    for (size_t i = 0; i < words.size(); ++i)
        if (spell_check_word(words[i].c_str()) != small[i]) fail(name, "a kept piece gave another answer");
    // Unloading also has to free the pieces kept by the last loop, or the block count below would
    // differ.
    dictionary_unload_all();
    if (disk_dictionary.handle >= 0) fail(name, "the disk dictionary stayed open");
    if (heap_stats().used_blocks != blocks_before) fail(name, "unloading did not give back every block");
    check_heap(name);
    return 0;
}

const FuzzTarget fuzz_targets[] = {
    {"text_file", fuzz_text_file},   {"setup", fuzz_setup}, {"keymacro", fuzz_keymacro},
    {"key_script", fuzz_key_script}, {"terminal", fuzz_terminal}, {"help", fuzz_help},
    {"driver", fuzz_driver},         {"font", fuzz_font},   {"dictionary", fuzz_dictionary},
    {"printer", fuzz_printer},
};
const int fuzz_target_count = int(sizeof fuzz_targets / sizeof fuzz_targets[0]);
