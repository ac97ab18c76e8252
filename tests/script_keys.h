// The keystrokes of a key-file script ("abc{ENTER}{F10}", UTF-8, names in
// braces) queued for a test's own front-end.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/key_script.h"
#include "platform/pc.h"

inline void script_keys(std::deque<Keystroke>& queue, const std::string& script) {
    std::vector<ScriptKey> list;
    KeyScriptError error;
    ASSERT_TRUE(key_script_parse(script, list, error)) << error.reason << " " << error.token;
    uint8_t locks = 0;
    for (const ScriptKey& k : list) {
        Keystroke s;
        if (key_script_deliver(k, locks, s)) queue.push_back(s);
    }
}
