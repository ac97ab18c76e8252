// The headless front-end: keys from a key script, the screen kept only in
// the emulated adapter (dumped at the end of the run), no real time.
#pragma once
#include <string>
#include <vector>

#include "platform/key_script.h"
#include "platform/pc.h"

// Keystrokes are typed as by a person who waits for the program: the next
// one is ready only once the program has waited (pc_idle) since its last
// read, or when it reads.  When the script is used up, reading or waiting
// ends the run with status 0 (the exit hooks write the dumps).
class HeadlessFrontEnd : public FrontEnd {
public:
    // used_up_ends_run: when the script is used up, the run ends (dos_exit
    // 0); otherwise reading or waiting throws std::runtime_error (tests).
    explicit HeadlessFrontEnd(std::vector<ScriptKey> keys, bool used_up_ends_run = true)
        : keys_(std::move(keys)), ends_run_(used_up_ends_run) {}
    void present() override {}
    bool key_ready() override;
    Keystroke next_key() override;
    void idle(int ms) override;
    bool real_time() const override { return false; }
    size_t keys_left() const;
    uint8_t locks() const { return locks_; }

private:
    bool skip_toggles();          // applies lock toggles; false when no key is left
    [[noreturn]] void used_up();
    std::vector<ScriptKey> keys_;
    bool ends_run_ = true;
    size_t next_ = 0;
    uint8_t locks_ = 0;
    bool waited_ = false;
};

// Reads and parses a key file; on failure `message` is the one line to show
// ("skriban: FILE:LINE:COL: unknown key name {FOO}").
bool headless_load_keys(const char* path, std::vector<ScriptKey>& keys, std::string& message);
