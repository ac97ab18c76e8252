// Key macros: the 38 key slots, KEYMACRO.SKR, and the playback stack that
// get_key takes its keys from before it reads the keyboard.
#include "keyboard/macros.h"
#include <cstring>
#include "keyboard/keyboard.h"
#include "keyboard/keyboard_notes.h"
#include "keyboard/layouts.h"
#include "base/data_files.h"
#include "base/errors.h"
#include "base/settings.h"
#include "base/trust.h"
#include "platform/cp866.h"
#include "text/text_store.h"

static const char MODULE[] = "KB_MAC";

enum { SLOT_COUNT = MACRO_SLOT_LAST - MACRO_SLOT_FIRST + 1 };
static TextBuffer* macro_slots[SLOT_COUNT];

// One playing macro: its own copy of the text, and the next byte to play in
// the current line's stored form.
struct MacroPlayback {
    TextBuffer* text;
    const char* pos;
    bool owns_text;
};
static MacroPlayback playback[MACRO_DEPTH_MAX];
static uint8_t playback_depth = 0;

// The start-up macro has not been started yet.
static bool autostart_pending = true;

// ------------------------------------------------------------------ slots

int key_slot_of_char(uint8_t c) {
    static const uint8_t latin_scan[26] = {
        30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    if (c >= 'a' && c <= 'z') return latin_scan[c - 'a'];
    if (c >= 'A' && c <= 'Z') return latin_scan[c - 'A'];
    if (c != 0) {
        for (int scan = MACRO_SLOT_FIRST; scan <= MACRO_SLOT_LAST; ++scan) {
            if (layout_char_of_scan(scan, false) == c || layout_char_of_scan(scan, true) == c)
                return scan;
        }
    }
    return MACRO_SLOT_FIRST;
}

static TextBuffer*& slot_of_scan(int scan) {
    return macro_slots[scan - MACRO_SLOT_FIRST];
}

const TextBuffer* macro_slot_text(int scan) {
    if (scan < MACRO_SLOT_FIRST || scan > MACRO_SLOT_LAST) return nullptr;
    return slot_of_scan(scan);
}

void macro_define(uint8_t key_char, const TextBuffer* text) {
    TextBuffer*& slot = slot_of_scan(key_slot_of_char(key_char));
    if (slot) {
        text_free(slot);
        slot = nullptr;
    }
    if (text && text->tag == TEXT_TAG && text_line_count(text) > 0)
        slot = text_clone(const_cast<TextBuffer*>(text));
}

TextBuffer* macro_text_of(uint8_t key_char) {
    TextBuffer* slot = slot_of_scan(key_slot_of_char(key_char));
    if (!slot) return text_new(nullptr);
    TextBuffer* copy = text_clone(slot);
    text_move_top(copy);
    return copy;
}

// ---------------------------------------------------------------- playback

void macro_push(const TextBuffer* text) {
    raise_error_unless(playback_depth < MACRO_DEPTH_MAX, ERROR_BAD_MACRO);
    check_or_report(text != nullptr && text->tag == TEXT_TAG, MODULE, 567);
    if (text == nullptr) return;
    check_or_report(text_line_count(text) > 0, MODULE, 568);
    if (text_line_count(text) <= 0) return;
    // The copy is made before the entry counts, so that running out of
    // memory leaves the stack as it was.
    TextBuffer* copy = text_clone(const_cast<TextBuffer*>(text));
    text_move_top(copy);
    playback[playback_depth] = {copy, copy->cur_line->text, true};
    ++playback_depth;
}

static void playback_end_entry(int i) {
    MacroPlayback& e = playback[i];
    if (e.owns_text && e.text) text_free(e.text);
    e = {nullptr, nullptr, false};
}

// Entries without a text on top of the stack are dropped.
static void playback_trim() {
    while (playback_depth > 0 && playback[playback_depth - 1].text == nullptr) --playback_depth;
}

static int playback_top() {
    for (int i = playback_depth - 1; i >= 0; --i)
        if (playback[i].text) return i;
    return -1;
}

bool macro_playing() {
    return playback_top() >= 0;
}

int macro_depth() {
    return playback_depth;
}

bool macro_start_slot(int scan) {
    const TextBuffer* t = macro_slot_text(scan);
    if (!t) return false;
    macro_push(t);
    return true;
}

void macro_stop_all() {
    for (int i = playback_depth - 1; i >= 0; --i) playback_end_entry(i);
    playback_depth = 0;
}

// A key met in a macro text that acts on the keyboard state.
static KeyCode playback_command(KeyCode code) {
    switch (code) {
    case KEY_MACRO_WAIT:
    case KEY_MACRO_KEY: {
        keyboard_note_wait_key();
        KeyCode k = read_keystroke();
        keyboard_note_wait_done();
        // F9 and CTRL-F9 have switched the layout even when the key itself
        // is dropped.
        if (k == KEY_F9 || k == KEY_CTRL_F9) keyboard_note_layout();
        if (code == KEY_MACRO_WAIT) return KEY_NONE;
        if (settings.own_keyboard_driver && k == KEY_F9) k = KEY_NONE;
        return k;
    }
    case KEY_CTRL_F9:
        layout_pair_switch();
        keyboard_note_layout();
        return KEY_CTRL_F9;
    case KEY_F9:
        settings.latin_layout = settings.latin_layout ? 0 : 1;
        keyboard_note_layout();
        return settings.own_keyboard_driver ? KEY_NONE : KEY_F9;
    default:
        return code;
    }
}

// A KEYMACRO.SKR from a place that is not trusted plays its start-up
// macro only once the user said yes (remembered for the file's content).
static bool macro_startup_allowed() {
    if (!trust_state.macro_asks) return true;
    std::string file = trust_state.macro_path.find('/') == std::string::npos ? "./" + trust_state.macro_path
                                                                            : trust_state.macro_path;
    std::string ru = std::string(CP866("Выполнить стартовый макрос ")) + file + "?";
    std::string en = "run the start-up macro of " + file + "?";
    return trust_consent(trust_state.macro_hash, "start-up", ru.c_str(), en.c_str());
}

bool macro_next_key(KeyCode& key) {
    if (autostart_pending) {
        const TextBuffer* t = macro_slot_text(MACRO_STARTUP_SLOT);
        if (t) {
            // Cleared first: a start that fails is not tried on every key.
            autostart_pending = false;
            if (macro_startup_allowed()) macro_push(t);
        }
    }
    int i = playback_top();
    if (i < 0) return false;
    MacroPlayback& e = playback[i];
    uint8_t b = (uint8_t)*e.pos;
    if (b == 0) {
        // A line end gives no key; the end of the text gives KEY_MACRO_END.
        text_next(e.text);
        if (text_has_line(e.text)) {
            e.pos = e.text->cur_line->text;
            key = KEY_NONE;
            return true;
        }
        check_or_report(i < playback_depth, MODULE, 820);
        playback_end_entry(i);
        playback_trim();
        key = KEY_MACRO_END;
        return true;
    }
    ++e.pos;
    if (b != '{') {
        key = (KeyCode)b;
        return true;
    }
    // A brace form: up to 18 more bytes, up to and including '}'; the line
    // end is left for the next call.
    char form[20];
    int n = 0;
    form[n++] = '{';
    while (n < 19 && *e.pos != 0) {
        char c = *e.pos++;
        form[n++] = c;
        if (c == '}') break;
    }
    form[n] = 0;
    key = playback_command(key_code_of_text(form, n));
    return true;
}

// ------------------------------------------------------------ KEYMACRO.SKR

enum { MACRO_FILE_LINE = 255 };

// One line of the file without its line end, cut after MACRO_FILE_LINE
// characters; the rest of a longer line is skipped.  False at the end of
// the file.  (The stream reads in text mode: CR LF is a line end, 0x1A ends
// the file.)
static bool macro_file_line(DataStream* f, char* out, int& len) {
    len = 0;
    int c = data_getc(f);
    if (c < 0) return false;
    while (c >= 0 && c != '\n') {
        if (len < MACRO_FILE_LINE) out[len++] = (char)c;
        c = data_getc(f);
    }
    out[len] = 0;
    return true;
}

static bool macro_file_header(const char* line, int len) {
    return len >= 6 && (std::memcmp(line, "MACRO ", 6) == 0 ||
                        std::memcmp(line, "\x8C\x80\x8A\x90\x8E ", 6) == 0);
}

// Frees the texts of every key slot.
static void macro_slots_clear() {
    for (TextBuffer*& slot : macro_slots) {
        if (slot) text_free(slot);
        slot = nullptr;
    }
}

void keymacro_read(DataStream* f) {
    if (!f) return;
    TextBuffer* scratch = nullptr;
    try {
        ErrorFrame frame;
        scratch = text_new(nullptr);
        char line[MACRO_FILE_LINE + 1];
        int len = 0;
        bool have = macro_file_line(f, line, len);
        while (have && macro_file_header(line, len)) {
            // A header without a key character names no key.
            uint8_t key = len > 6 ? (uint8_t)line[6] : 0;
            while ((have = macro_file_line(f, line, len)) && len > 0 && line[0] == ' ') {
                line_insert_stored(scratch, 0, line);
                text_next(scratch);
            }
            if (key != 0) macro_define(key, scratch);
            text_clear(scratch);
        }
    } catch (const ErrorRaised& e) {
        if (e.code != ERR_NO_MEMORY) throw;
        // Macros that do not fit into memory are not loaded at all: the
        // program starts without them and keeps its memory for the texts.
        macro_slots_clear();
    }
    if (scratch) text_free(scratch);
}

void keymacro_load() {
    // Only a file that the user (or root) owns and no one else may write is
    // read; one from a place not trusted asks before its macros act.
    std::string path = trust_find_data_file("KEYMACRO.SKR");
    if (path.empty() || !trust_file_usable(path)) return;
    DataStream* f = data_open_path(path.c_str());
    if (!f) return;
    trust_state.macro_path = path;
    trust_state.macro_hash = trust_file_hash(path);
    trust_state.macro_asks = !trust_place_trusted(path);
    trust_state.macro_playing = macro_playing;
    keymacro_read(f);
    data_close(f);
}

void macro_reset() {
    trust_reset();
    macro_stop_all();
    macro_slots_clear();
    autostart_pending = true;
}
