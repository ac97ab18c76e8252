// Trust in data files: the owner and mode check, the SHA-256 of a file's
// content, and the guard that asks before a macro of a file from a place
// not trusted starts the DOS shell or writes outside the current directory.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "file_bytes.h"
#include "base/trust.h"
#include "platform/pc.h"
#include "platform/safe_files.h"
#include "shell/program_reset.h"

namespace {

bool playing() { return true; }

class TrustTest : public ::testing::Test {
protected:
    void SetUp() override {
        program_reset();
        char tmpl[] = "/tmp/skr_trust_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        const char* x = std::getenv("XDG_CONFIG_HOME");
        had_xdg = x != nullptr;
        if (x) old_xdg = x;
        setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
        old_cwd = std::filesystem::current_path();
        std::filesystem::create_directory(dir + "/work");
        std::filesystem::current_path(dir + "/work");
    }
    void TearDown() override {
        std::filesystem::current_path(old_cwd);
        if (had_xdg) setenv("XDG_CONFIG_HOME", old_xdg.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
        trust_state = TrustState{};
        bios_key_reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // A KEYMACRO.SKR from the current directory, playing a macro.
    void untrusted_macro_playing() {
        spit("KEYMACRO.SKR", "MACRO x\r\n {F10}\r\n");
        trust_state.macro_path = "KEYMACRO.SKR";
        trust_state.macro_hash = trust_file_hash("KEYMACRO.SKR");
        trust_state.macro_asks = true;
        trust_state.macro_playing = playing;
    }
    std::string dir, old_xdg;
    bool had_xdg = false;
    std::filesystem::path old_cwd;
};

TEST_F(TrustTest, Sha256OfKnownTexts) {
    EXPECT_EQ(trust_sha256_hex("", 0), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(trust_sha256_hex("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    std::string million(1000000, 'a');
    EXPECT_EQ(trust_sha256_hex(million.data(), million.size()),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST_F(TrustTest, OnlyFilesOfTheUserThatNoOneElseMayWriteAreUsable) {
    struct Case { mode_t mode; bool usable; };
    const Case cases[] = {{0644, true}, {0600, true}, {0664, false}, {0646, false}, {0666, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        spit("SETUP.SKR", "1985");
        chmod("SETUP.SKR", c.mode);
        EXPECT_EQ(trust_file_usable("SETUP.SKR"), c.usable);
        trust_state.trust_cwd = true;   // --trust vouches for the directory
        EXPECT_TRUE(trust_file_usable("SETUP.SKR"));
        trust_state.trust_cwd = false;
    }
    if (geteuid() == 0) {
        chmod("SETUP.SKR", 0644);
        ASSERT_EQ(chown("SETUP.SKR", 12345, 12345), 0);
        EXPECT_FALSE(trust_file_usable("SETUP.SKR"));
    }
    // The user's configuration directory is trusted.
    std::string config = trust_config_dir();
    EXPECT_EQ(config, dir + "/config/skriban");
    ASSERT_TRUE(dos_make_private_directory(config.c_str()));
    spit(config + "/KEYMACRO.SKR", "x");
    chmod((config + "/KEYMACRO.SKR").c_str(), 0666);
    EXPECT_TRUE(trust_place_trusted(config + "/KEYMACRO.SKR"));
    EXPECT_TRUE(trust_file_usable(config + "/KEYMACRO.SKR"));
}

// The DOS shell and a write outside the current directory ask once; the
// answer holds for that content from then on.  Writes inside the current
// directory and anything while no macro plays ask nothing.
TEST_F(TrustTest, AMacroOfAnUntrustedFileAsksBeforeTheShellAndOutsideWrites) {
    EXPECT_TRUE(trust_guard(DOS_GUARD_EXEC, "/bin/sh")) << "no macro file: nothing to ask";
    untrusted_macro_playing();
    EXPECT_TRUE(trust_guard(DOS_GUARD_WRITE, "inside.txt"));
    EXPECT_TRUE(trust_guard(DOS_GUARD_WRITE, (dir + "/work/sub.txt").c_str()));
    EXPECT_FALSE(bios_key_available());

    bios_key_push(Keystroke{1, 27, 0});   // ESC: no shell
    EXPECT_FALSE(trust_guard(DOS_GUARD_EXEC, "/bin/sh"));
    EXPECT_FALSE(trust_guard(DOS_GUARD_EXEC, "/bin/sh")) << "remembered, no key needed";

    bios_key_push(Keystroke{28, 13, 0});   // ENTER: writing outside allowed
    std::string outside = dir + "/outside.txt";
    EXPECT_TRUE(trust_guard(DOS_GUARD_WRITE, outside.c_str()));
    EXPECT_TRUE(trust_guard(DOS_GUARD_WRITE, outside.c_str()));
    // The stand-in DOS itself asks the guard.
    dos_set_guard(trust_guard);
    EXPECT_EQ(dos_exec("/bin/true", nullptr), -1);
    int h = dos_create(outside.c_str());
    EXPECT_GE(h, 0);
    if (h >= 0) dos_close(h);
    // Not playing: nothing is asked, nothing refused.
    trust_state.macro_playing = nullptr;
    EXPECT_TRUE(trust_guard(DOS_GUARD_EXEC, "/bin/sh"));
}

}  // namespace
