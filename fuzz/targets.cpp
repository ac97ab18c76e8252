#include "targets.h"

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
#include "platform/pc.h"
#include "platform/terminal_decode.h"
#include "robust_check.h"
#include "screen/adapter.h"
#include "screen/status.h"
#include "shell/config.h"
#include "shell/data_files.h"
#include "shell/errors.h"
#include "shell/globals.h"
#include "shell/windows.h"
#include "text/heap.h"
#include "text/text_file.h"
#include "text/text_store.h"

void (*fuzz_failure_hook)(const char* target, const char* what) = nullptr;

namespace {

[[noreturn]] void fail(const char* target, const std::string& what) {
    if (fuzz_failure_hook) fuzz_failure_hook(target, what.c_str());
    std::fprintf(stderr, "fuzz %s: %s\n", target, what.c_str());
    std::fflush(stderr);
    std::abort();
}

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
    adapter_choice = -1;
    message_language = 0;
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
    tab_ruler[0] = 0;
    if (size > 0 && data[0] == '!') std::memcpy(tab_ruler, "    !   !       !", 18);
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
    tab_ruler[0] = 0;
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
    tab_ruler[0] = 0;
    config_load(in.c_str());
    if (std::memchr(tab_ruler, 0, sizeof tab_ruler) == nullptr) fail(name, "the tab ruler has no end");
    if (std::strlen(tab_ruler) > TAB_RULER_MAX) fail(name, "the tab ruler is longer than 250");
    if (std::memchr(printer_driver_name, 0, sizeof printer_driver_name) == nullptr)
        fail(name, "the printer driver name has no end");
    for (int w = 0; w < WINDOW_COUNT; w++) {
        check_text(name, window_slots[w].text);
        if (window_slots[w].file_name[0] || window_slots[w].modified) fail(name, "a window kept its file name");
    }
    // What was read must be drawable: every window, the current one last.
    for (int w = 0; w < WINDOW_COUNT; w++) {
        current_window = uint8_t(w);
        window_frame_draw();
        text_window_draw(window_slots[w].text);
    }
    current_window = 0;
    redraw_all_windows();
    // Saved and read back, nothing changes.
    if (config_save_to(again.c_str()) != 1) fail(name, "config_save_to failed");
    std::string saved = read_file(again);
    config_load(again.c_str());
    if (config_save_to(again.c_str()) != 1) fail(name, "config_save_to failed");
    if (read_file(again) != saved) fail(name, "saved settings do not load back the same");
    window_slots_defaults();
    tab_ruler[0] = 0;
    printer_driver_name[0] = 0;
    message_language = 0;
    graphics_mode = 0;
    insert_mode = 1;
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
            ErrorFrame frame;
            if (!macro_start_slot(scan)) fail(name, "a bound macro did not start");
            KeyCode k = 0;
            long steps = 0;
            while (macro_playing() && macro_next_key(k)) {
                if (++steps > 2000000) fail(name, "a macro plays without end");
                // A macro that starts another key's macro nests like a person's ALT key.
                if (k <= -16 && k >= -51 && (steps & 3) == 0) macro_start_slot(-k);
            }
        } catch (const ErrorRaised& e) {
            if (e.code != ERR_MACRO_NESTING && e.code != ERR_NO_MEMORY) fail(name, "error " + std::to_string(e.code));
        }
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
    term_decoder_timeout(d, out);
    if (!d.in_paste && term_decoder_waiting(d)) fail(name, "still waiting after the timeout");
    if (out.size() > fed + 1) fail(name, "more keystrokes than bytes");
    for (const Keystroke& k : out) {
        if (k.scan == 0 && k.ch == 0) fail(name, "an empty keystroke");
    }
    return 0;
}

const FuzzTarget fuzz_targets[] = {
    {"text_file", fuzz_text_file}, {"setup", fuzz_setup},       {"keymacro", fuzz_keymacro},
    {"key_script", fuzz_key_script}, {"terminal", fuzz_terminal},
};
const int fuzz_target_count = int(sizeof fuzz_targets / sizeof fuzz_targets[0]);
