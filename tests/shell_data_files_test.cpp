// The data file search: the current directory, the user's directory, each
// PATH element, then the program's data directory; what a run remembers.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "platform/pc.h"
#include "base/data_files.h"
#include "env_guard.h"

namespace {

class DataFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/skr_data_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        for (const char* d : {"cwd", "tools", "data", "own"}) mkdir((root + "/" + d).c_str(), 0755);
        old_cwd = dos_get_cwd();
        ASSERT_EQ(dos_chdir((root + "/cwd").c_str()), 0);
        setenv("SKRIBAN_DATA", (root + "/own").c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("HOME");
        data_files_forget();
    }
    void TearDown() override {
        data_files_forget();
        dos_chdir(old_cwd.c_str());
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // The contents of the file that the search of a new run opens, "" when
    // none.
    std::string found(const char* name) {
        data_files_forget();
        DataStream* s = fopen_data_file(name);
        if (!s) return "";
        char line[100];
        std::string out = data_gets(line, sizeof line, s) ? line : "?";
        data_close(s);
        int h = open_data_file(name, DOS_READ);
        EXPECT_GE(h, 0);
        if (h >= 0) dos_close(h);
        return out;
    }

    std::string root, old_cwd;
    EnvGuard path_guard{"PATH"}, data_guard{"SKRIBAN_DATA"}, xdg_guard{"XDG_CONFIG_HOME"}, home_guard{"HOME"};
};

TEST_F(DataFilesTest, CandidatesInOrder) {
    struct Case { const char* path; std::vector<std::string> tried; };
    std::string own = root + "/own/F.SKR";
    // An empty PATH element stands for the current directory: "/a::/b" tries the bare F.SKR again
    // between /a and /b, and "/a:" tries it again after /a. A trailing slash is not doubled.
    const Case cases[] = {
        {"/t/tools:/t/data", {"F.SKR", "/t/tools/F.SKR", "/t/data/F.SKR", own}},
        {"/t/tools/", {"F.SKR", "/t/tools/F.SKR", own}},
        {"/a::/b", {"F.SKR", "/a/F.SKR", "F.SKR", "/b/F.SKR", own}},
        {"/a:", {"F.SKR", "/a/F.SKR", "F.SKR", own}},
        {nullptr, {"F.SKR", own}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "(no PATH)");
        if (c.path) setenv("PATH", c.path, 1);
        else unsetenv("PATH");
        EXPECT_EQ(data_file_candidates("F.SKR"), c.tried);
    }
    // An empty data directory adds no candidate; it stays empty for the last check too, whose list
    // therefore ends with the PATH entry.
    setenv("SKRIBAN_DATA", "", 1);
    unsetenv("PATH");
    EXPECT_EQ(data_file_candidates("F.SKR"), (std::vector<std::string>{"F.SKR"}));
    // A name with a directory of its own is appended as it is.
    setenv("PATH", "/p", 1);
    EXPECT_EQ(data_file_candidates("sub/F.SKR"), (std::vector<std::string>{"sub/F.SKR", "/p/sub/F.SKR"}));
}

TEST_F(DataFilesTest, FirstPlaceThatHoldsTheFileWins) {
    setenv("PATH", (root + "/tools:" + root + "/data").c_str(), 1);
    // The places are filled from the last searched to the first, so each new file has to win over
    // those already there.
    spit(root + "/own/F.SKR", "own\n");
    EXPECT_EQ(found("F.SKR"), "own\n");
    spit(root + "/data/F.SKR", "data\n");
    EXPECT_EQ(found("F.SKR"), "data\n");
    spit(root + "/tools/F.SKR", "tools\n");
    EXPECT_EQ(found("F.SKR"), "tools\n");
    spit(root + "/cwd/F.SKR", "cwd\n");
    EXPECT_EQ(found("F.SKR"), "cwd\n");
    EXPECT_EQ(found("NONE.SKR"), "");
    EXPECT_EQ(open_data_file("NONE.SKR", DOS_READ), -1);
    // A directory of that name is passed over.
    mkdir((root + "/cwd/D.SKR").c_str(), 0755);
    spit(root + "/data/D.SKR", "file\n");
    EXPECT_EQ(found("D.SKR"), "file\n");
}

TEST_F(DataFilesTest, UserDirectoryComesAfterTheCurrentOne) {
    std::string own = root + "/own/F.SKR";
    setenv("PATH", "/p", 1);
    setenv("HOME", "/h", 1);
    EXPECT_EQ(data_user_dir(), "/h/.config/skriban");
    EXPECT_EQ(data_file_candidates("F.SKR"),
              (std::vector<std::string>{"F.SKR", "/h/.config/skriban/F.SKR", "/p/F.SKR", own}));
    setenv("XDG_CONFIG_HOME", "/x/", 1);
    EXPECT_EQ(data_user_dir(), "/x/skriban");
    // A relative XDG_CONFIG_HOME is not used.
    setenv("XDG_CONFIG_HOME", "rel", 1);
    EXPECT_EQ(data_user_dir(), "/h/.config/skriban");
    unsetenv("HOME");
    EXPECT_EQ(data_user_dir(), "");

    setenv("XDG_CONFIG_HOME", (root + "/xdg").c_str(), 1);
    mkdir((root + "/xdg").c_str(), 0755);
    mkdir((root + "/xdg/skriban").c_str(), 0755);
    setenv("PATH", (root + "/tools").c_str(), 1);
    spit(root + "/tools/F.SKR", "tools\n");
    EXPECT_EQ(found("F.SKR"), "tools\n");
    spit(root + "/xdg/skriban/F.SKR", "user\n");
    EXPECT_EQ(found("F.SKR"), "user\n");
    EXPECT_EQ(data_file_found_in("F.SKR"), root + "/xdg/skriban");
    spit(root + "/cwd/F.SKR", "cwd\n");
    EXPECT_EQ(found("F.SKR"), "cwd\n");
    EXPECT_EQ(data_file_found_in("F.SKR"), ".");
    EXPECT_EQ(data_file_found_in("NONE.SKR"), "");
}

// Within a run a file's place is looked for once; the current directory is
// asked every time, and a remembered file that went away is looked for
// again.
TEST_F(DataFilesTest, RunRemembersWhereFilesAre) {
    setenv("PATH", (root + "/tools:" + root + "/data").c_str(), 1);
    spit(root + "/data/F.SKR", "data\n");
    EXPECT_EQ(data_file_find("F.SKR"), root + "/data/F.SKR");
    EXPECT_EQ(data_file_find("G.SKR"), "");
    spit(root + "/tools/F.SKR", "tools\n");
    spit(root + "/tools/G.SKR", "tools\n");
    EXPECT_EQ(data_file_find("F.SKR"), root + "/data/F.SKR");  // not read again this run
    EXPECT_EQ(data_file_find("G.SKR"), "");
    spit(root + "/cwd/F.SKR", "cwd\n");
    EXPECT_EQ(data_file_find("F.SKR"), "F.SKR");
    std::filesystem::remove(root + "/cwd/F.SKR");
    EXPECT_EQ(data_file_find("F.SKR"), root + "/data/F.SKR");
    std::filesystem::remove(root + "/data/F.SKR");
    EXPECT_EQ(data_file_find("F.SKR"), root + "/tools/F.SKR");  // searched again
    std::filesystem::remove(root + "/tools/F.SKR");
    EXPECT_EQ(data_file_find("F.SKR"), "");
    spit(root + "/tools/F.SKR", "tools\n");
    data_files_forget();
    EXPECT_EQ(data_file_find("F.SKR"), root + "/tools/F.SKR");
    EXPECT_EQ(data_file_find("G.SKR"), root + "/tools/G.SKR");
}

TEST_F(DataFilesTest, StreamReadsTextMode) {
    // The literal is split after \x1A because the "a" and "f" of "after" would otherwise be read
    // as further hex digits.
    spit(root + "/cwd/T.SKR", std::string("a\r\nb\rc\n 12 -7 x\x1A" "after"));
    DataStream* s = fopen_data_file("T.SKR");
    ASSERT_NE(s, nullptr);
    char line[10];
    ASSERT_NE(data_gets(line, sizeof line, s), nullptr);
    EXPECT_STREQ(line, "a\n");
    ASSERT_NE(data_gets(line, sizeof line, s), nullptr);
    EXPECT_STREQ(line, "b\n");
    ASSERT_NE(data_gets(line, sizeof line, s), nullptr);
    EXPECT_STREQ(line, "c\n");
    long v = 0;
    EXPECT_EQ(data_read_int(s, &v), 1);
    EXPECT_EQ(v, 12);
    EXPECT_EQ(data_read_int(s, &v), 1);
    EXPECT_EQ(v, -7);
    // The failed read leaves the x in the stream for the next data_getc.
    EXPECT_EQ(data_read_int(s, &v), 0);
    EXPECT_EQ(data_getc(s), 'x');
    EXPECT_EQ(data_getc(s), -1);     // 0x1A ends the stream
    EXPECT_EQ(data_gets(line, sizeof line, s), nullptr);
    data_close(s);
}

}  // namespace
