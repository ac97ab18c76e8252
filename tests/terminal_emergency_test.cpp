// The lost-terminal save: unsaved windows go to new files beside their own
// (or in the current directory), never over an existing file, and the names
// are reported on standard error.
#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <string>

#include "e2e_util.h"
#include "platform/terminal.h"

namespace {

// Stands in for the editor's windows. A window not in the unsaved map has nothing to save, and an
// empty name means a window without a file.
struct FakeWindows {
    std::map<int, std::string> unsaved;   // window -> file name
    std::map<std::string, std::string> written;
    bool fail = false;
};
// The two callbacks get no context argument, so they reach the fixture's data through this
// pointer. It is valid from SetUp to TearDown.
FakeWindows* fake = nullptr;

bool fake_unsaved(int w, std::string& name) {
    auto it = fake->unsaved.find(w);
    if (it == fake->unsaved.end()) return false;
    name = it->second;
    return true;
}

bool fake_write(int w, const char* path) {
    if (fake->fail) return false;
    fake->written[path] = "text of " + std::to_string(w);
    // Mode "wx" refuses a path that already exists, so a badly chosen name makes the write fail
    // instead of replacing a file.
    FILE* f = std::fopen(path, "wx");
    if (!f) return false;
    std::fputs(fake->written[path].c_str(), f);
    std::fclose(f);
    return true;
}

class TerminalEmergency : public ::testing::Test {
protected:
    E2eDir dir;
    std::string old_cwd;
    FakeWindows windows;
    void SetUp() override {
        char buf[4096];
        old_cwd = getcwd(buf, sizeof buf) ? buf : ".";
        // Names without a directory are relative, so the test must run inside its own directory.
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        fake = &windows;
        EmergencySaver s;
        s.window_unsaved = fake_unsaved;
        s.window_write = fake_write;
        terminal_set_emergency_saver(s);
    }
    void TearDown() override {
        // The callbacks are taken out before the pointer is cleared, since they use it without a
        // check.
        terminal_set_emergency_saver(EmergencySaver{});
        fake = nullptr;
        EXPECT_EQ(chdir(old_cwd.c_str()), 0);
    }
};

// A name in use gets a number before .SAV, counting from 1. A window without a file is named by
// its number plus one, last digit only: window 0 gives 1 and window 9 gives 0. Spaces become
// underscores in the file name but not in the directory.
TEST_F(TerminalEmergency, NamesBesideTheFileAndNeverOverAnExistingOne) {
    dir.write("a.txt", "old");
    EXPECT_EQ(terminal_emergency_name("a.txt", 0), "a.txt.SAV");
    dir.write("a.txt.SAV", "an earlier save");
    EXPECT_EQ(terminal_emergency_name("a.txt", 0), "a.txt.1.SAV");
    EXPECT_EQ(terminal_emergency_name("sub/b.txt", 3), "sub/b.txt.SAV");
    EXPECT_EQ(terminal_emergency_name("", 0), "SKRIBAN1.SAV");
    EXPECT_EQ(terminal_emergency_name("my dir/my notes.txt", 0), "my dir/my_notes.txt.SAV");
    EXPECT_EQ(terminal_emergency_name("", 9), "SKRIBAN0.SAV");
    // A dangling symbolic link is a name in use too.
    ASSERT_EQ(symlink("nowhere", dir.at("SKRIBAN2.SAV").c_str()), 0);
    // A check that follows the link would find nothing there and call the name free.
    EXPECT_EQ(terminal_emergency_name("", 1), "SKRIBAN2.1.SAV");
}

TEST_F(TerminalEmergency, SavesEveryUnsavedWindowAndReportsTheNames) {
    dir.write("a.txt", "old");
    dir.write("a.txt.SAV", "an earlier save");
    // Window 1 meets the earlier save and moves on to a.txt.1.SAV; window 4 has no name and
    // becomes SKRIBAN5.SAV.
    windows.unsaved = {{1, "a.txt"}, {4, ""}};
    testing::internal::CaptureStderr();
    EXPECT_EQ(terminal_emergency_save(), 2);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(dir.read("a.txt"), "old");
    EXPECT_EQ(dir.read("a.txt.SAV"), "an earlier save");
    EXPECT_EQ(dir.read("a.txt.1.SAV"), "text of 1");
    EXPECT_EQ(dir.read("SKRIBAN5.SAV"), "text of 4");
    EXPECT_NE(err.find("a.txt.1.SAV"), std::string::npos) << err;
    EXPECT_NE(err.find("SKRIBAN5.SAV"), std::string::npos) << err;
}

TEST_F(TerminalEmergency, AFailedWriteIsReportedNotCounted) {
    windows.unsaved = {{0, "x.txt"}};
    windows.fail = true;
    testing::internal::CaptureStderr();
    // The count covers successful saves, yet the name that was tried must still be reported.
    EXPECT_EQ(terminal_emergency_save(), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("x.txt.SAV"), std::string::npos) << err;
    EXPECT_NE(err.find("1"), std::string::npos) << err;
}

}  // namespace
