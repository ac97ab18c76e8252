/*
 * Plays a prepared list of keystrokes into the program as if they were typed. Waiting in idle()
 * makes the next key ready, and next_key() takes it and withdraws that readiness; lock toggles met
 * on the way change locks_ and are never handed out as keys. Separate functions load a list from a
 * file and install one given as a string.
 */
#include "platform/headless.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

bool HeadlessFrontEnd::skip_toggles() {
    while (next_ < keys_.size() && keys_[next_].kind == SCRIPT_TOGGLE) {
        Keystroke unused;
        key_script_deliver(keys_[next_++], locks_, unused);
    }
    return next_ < keys_.size();
}

size_t HeadlessFrontEnd::keys_left() const {
    size_t n = 0;
    for (size_t i = next_; i < keys_.size(); ++i)
        if (keys_[i].kind != SCRIPT_TOGGLE) ++n;
    return n;
}

void HeadlessFrontEnd::used_up() {
    if (ends_run_) dos_exit(0);
    throw std::runtime_error("the key script is used up");
}

// Before the first wait the test stops at waited_, so pending toggles are not applied yet.
bool HeadlessFrontEnd::key_ready() { return waited_ && skip_toggles(); }

Keystroke HeadlessFrontEnd::next_key() {
    if (!skip_toggles()) used_up();
    Keystroke k;
    key_script_deliver(keys_[next_++], locks_, k);
    waited_ = false;
    return k;
}

void HeadlessFrontEnd::idle(int) {
    if (!skip_toggles()) used_up();  // waiting for a key that never comes
    waited_ = true;
}

bool headless_load_keys(const char* path, std::vector<ScriptKey>& keys, std::string& message) {
    std::string text;
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        message = std::string("skriban: ") + path + ": cannot read the key file";
        return false;
    }
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    // fread returns 0 both at the end and on an error, so the flag is read before fclose gives up
    // the stream.
    bool read_error = std::ferror(f) != 0;
    std::fclose(f);
    if (read_error) {
        message = std::string("skriban: ") + path + ": cannot read the key file";
        return false;
    }
    KeyScriptError e;
    if (!key_script_parse(text, keys, e)) {
        char pos[48];
        std::snprintf(pos, sizeof pos, ":%d:%d: ", int(e.line), int(e.column));
        message = std::string("skriban: ") + path + pos + e.reason + " " + e.token;
        return false;
    }
    return true;
}

namespace {
std::unique_ptr<HeadlessFrontEnd> test_script;
}

bool pc_keys_script(const char* utf8) {
    // Detached before reset() destroys the object, or the front-end pointer would dangle; a
    // front-end installed by others stays.
    if (test_script && pc_front_end() == test_script.get()) pc_set_front_end(nullptr);
    test_script.reset();
    bios_key_reset();
    if (!utf8) return true;
    std::vector<ScriptKey> keys;
    KeyScriptError e;
    if (!key_script_parse(utf8, keys, e)) return false;
    test_script = std::make_unique<HeadlessFrontEnd>(std::move(keys), false);
    pc_set_front_end(test_script.get());
    return true;
}
