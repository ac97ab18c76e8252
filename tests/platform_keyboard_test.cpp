/*
 * Checks the BIOS-style key queue together with the front-end that feeds it. Keys reach the queue
 * either by bios_key_push or from a HeadlessFrontEnd, which releases its script only when the
 * program waits, in bios_key_read or pc_idle. Queue, shift flags, bell count and front-end are
 * global, so the fixture resets the queue and restores the front-end around each test.
 */
#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/pc.h"

#include <stdexcept>

namespace {
// The front-end is saved when the fixture is constructed, before the test body can replace it. A
// HeadlessFrontEnd local to the body is already destroyed when TearDown runs, so the saved pointer
// goes back first.
struct PlatformKeyQueue : ::testing::Test {
    FrontEnd* saved = pc_front_end();
    void SetUp() override { bios_key_reset(); }
    void TearDown() override {
        pc_set_front_end(saved);
        bios_key_reset();
    }
};

std::vector<ScriptKey> script(const char* text) {
    std::vector<ScriptKey> keys;
    KeyScriptError e;
    EXPECT_TRUE(key_script_parse(text, keys, e)) << e.reason << " " << e.token;
    return keys;
}
}  // namespace

TEST_F(PlatformKeyQueue, KeysComeInOrderAndTheTestRemovesNothing) {
    pc_set_front_end(nullptr);
    bios_key_push({30, 'a', 0});
    bios_key_push({59, 0, SHIFT_NUMLOCK | SHIFT_LEFT});
    EXPECT_TRUE(bios_key_available());
    EXPECT_TRUE(bios_key_available());
    Keystroke k = bios_key_read();
    EXPECT_EQ(k.scan, 30);
    EXPECT_EQ(k.ch, 'a');
    // The second key is already queued with its own flags, but they do not show until it is read.
    EXPECT_EQ(bios_shift_flags(), 0);
    k = bios_key_read();
    EXPECT_EQ(k.scan, 59);
    EXPECT_EQ(bios_shift_flags(), SHIFT_NUMLOCK | SHIFT_LEFT);  // as of the last keystroke
    EXPECT_FALSE(bios_key_available());
}

TEST_F(PlatformKeyQueue, HeadlessKeysAreNeverTypedAhead) {
    HeadlessFrontEnd fe(script("ab{F1}"));
    pc_set_front_end(&fe);
    EXPECT_FALSE(bios_key_available());   // the program has not waited yet
    EXPECT_EQ(bios_key_read().ch, 'a');   // reading is waiting
    EXPECT_FALSE(bios_key_available());   // so flush_input discards nothing
    pc_idle(500);                         // a blinking message waits
    EXPECT_TRUE(bios_key_available());
    EXPECT_TRUE(bios_key_available());
    EXPECT_EQ(bios_key_read().ch, 'b');
    // One wait released one key; {F1} stays in the script until the next wait.
    EXPECT_FALSE(bios_key_available());
    EXPECT_EQ(bios_key_read().scan, 59);
    EXPECT_EQ(fe.keys_left(), 0u);
    EXPECT_FALSE(bios_key_available());
}

TEST_F(PlatformKeyQueue, LocksToggleWithoutAKeystroke) {
    HeadlessFrontEnd fe(script("a{CAPSLOCK}a{NUMLOCK}{KP7}{NUMLOCK}{KP7}"));
    pc_set_front_end(&fe);
    Keystroke k = bios_key_read();
    EXPECT_EQ(k.ch, 'a');
    EXPECT_EQ(bios_shift_flags(), 0);
    k = bios_key_read();                  // 'a' with CapsLock on: Shift pressed
    EXPECT_EQ(k.ch, 'a');
    EXPECT_EQ(bios_shift_flags(), SHIFT_CAPSLOCK | SHIFT_LEFT);
    k = bios_key_read();
    EXPECT_EQ(k.scan, 71);
    EXPECT_EQ(k.ch, '7');
    // CapsLock is still on as well, so only the NumLock bit is compared.
    EXPECT_EQ(bios_shift_flags() & SHIFT_NUMLOCK, SHIFT_NUMLOCK);
    k = bios_key_read();
    EXPECT_EQ(k.scan, 71);
    EXPECT_EQ(k.ch, 0);
    EXPECT_EQ(bios_shift_flags(), SHIFT_CAPSLOCK);
}

TEST_F(PlatformKeyQueue, HeadlessWaitsTakeNoRealTimeButTicksAdvance) {
    HeadlessFrontEnd fe(script("x"));
    pc_set_front_end(&fe);
    uint32_t t0 = bios_ticks();
    pc_idle(10000);                       // ten seconds, at once
    uint32_t t1 = bios_ticks();
    // The PC timer runs at about 18.2 ticks a second, so ten seconds are about 182; the range
    // allows two either way.
    EXPECT_GE(t1 - t0, 180u);
    EXPECT_LE(t1 - t0, 184u);
    // The bell count runs on across tests, so only the difference from here is meaningful.
    uint32_t before = pc_bell_count();
    pc_bell();
    EXPECT_EQ(pc_bell_count(), before + 1);
    dos_console_write("\a\a");
    // One from pc_bell and two from the two \a characters make three.
    EXPECT_EQ(pc_bell_count(), before + 3);
}

TEST_F(PlatformKeyQueue, TestScriptsEndWithAnErrorInsteadOfAHang) {
    ASSERT_TRUE(pc_keys_script("x{ESC}"));
    EXPECT_FALSE(bios_key_available());   // typed only when the program waits
    EXPECT_EQ(bios_key_read().ch, 'x');
    EXPECT_EQ(bios_key_read().scan, 1);
    // With the script used up no key can ever come, so both ways of waiting throw.
    EXPECT_THROW(bios_key_read(), std::runtime_error);
    EXPECT_THROW(pc_idle(100), std::runtime_error);
    EXPECT_FALSE(pc_keys_script("{NOSUCH}"));
    ASSERT_TRUE(pc_keys_script(nullptr));
    EXPECT_EQ(pc_front_end(), nullptr);
    // No front-end at all: an empty queue gives nothing to read or wait for.
    EXPECT_THROW(bios_key_read(), std::runtime_error);
    bool thrown = false;
    try {
        // The throw need not come on the first call; the loop allows 100000 waits of 100 ms, and
        // its bound lets the test fail instead of running forever.
        for (int i = 0; i < 100000; ++i) pc_idle(100);
    } catch (const std::runtime_error&) {
        thrown = true;
    }
    EXPECT_TRUE(thrown);
}
