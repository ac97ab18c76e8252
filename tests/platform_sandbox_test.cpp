// The sandbox of the stand-in DOS: with a root set, nothing outside it can
// be created, written, deleted, renamed or made the current directory, and
// no program starts.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/pc.h"

namespace {

class PlatformSandbox : public ::testing::Test {
protected:
    std::string base, root, outside, cwd;
    void SetUp() override {
        char templ[] = "/tmp/skr-sandbox-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        base = templ;
        root = base + "/root";
        outside = base + "/out.txt";
        ASSERT_EQ(::mkdir(root.c_str(), 0700), 0);
        ASSERT_EQ(::mkdir((root + "/sub").c_str(), 0700), 0);
        write(outside, "keep");
        cwd = dos_get_cwd();
        ASSERT_EQ(dos_chdir(root.c_str()), 0);
        dos_set_root(root.c_str());
    }
    void TearDown() override {
        dos_set_root(nullptr);
        ASSERT_EQ(::chdir(cwd.c_str()), 0);
        std::string cmd = "rm -rf '" + base + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    static void write(const std::string& path, const char* text) {
        int h = dos_create(path.c_str());
        ASSERT_GE(h, 0) << path;
        dos_write(h, text, long(std::strlen(text)));
        dos_close(h);
    }
};

TEST_F(PlatformSandbox, WritesStayInsideTheRoot) {
    // inside: relative and absolute names, a subdirectory, a new file
    int h = dos_create("a.txt");
    ASSERT_GE(h, 0);
    dos_close(h);
    EXPECT_GE(h = dos_create((root + "/sub/b.txt").c_str()), 0);
    dos_close(h);
    EXPECT_EQ(dos_rename("a.txt", "sub/c.txt"), 0);
    EXPECT_EQ(dos_delete("sub/c.txt"), 0);
    EXPECT_EQ(dos_chdir("sub"), 0);
    EXPECT_EQ(dos_chdir(".."), 0);

    // outside: every way out is refused, the file there is untouched
    const std::string escapes[] = {outside, "../out.txt", "sub/../../out.txt", "../new.txt", "/tmp/../" + outside.substr(5)};
    for (const std::string& p : escapes) {
        EXPECT_LT(dos_create(p.c_str()), 0) << p;
        EXPECT_LT(dos_open(p.c_str(), DOS_WRITE), 0) << p;
        EXPECT_LT(dos_open(p.c_str(), DOS_READWRITE), 0) << p;
        EXPECT_NE(dos_delete(p.c_str()), 0) << p;
        EXPECT_NE(dos_rename("sub/b.txt", p.c_str()), 0) << p;
        EXPECT_NE(dos_rename(p.c_str(), "in.txt"), 0) << p;
    }
    EXPECT_NE(dos_chdir(".."), 0);
    EXPECT_NE(dos_chdir("/"), 0);
    const char* argv[] = {"true", nullptr};
    EXPECT_EQ(dos_exec("/bin/true", argv), -1);

    // reading outside is harmless and allowed
    h = dos_open(outside.c_str(), DOS_READ);
    ASSERT_GE(h, 0);
    char buf[8] = {};
    EXPECT_EQ(dos_read(h, buf, 8), 4);
    dos_close(h);
    EXPECT_STREQ(buf, "keep");
    EXPECT_TRUE(dos_file_exists("sub/b.txt"));

    // lifted: the outside is reachable again
    dos_set_root(nullptr);
    EXPECT_EQ(dos_exec("/bin/true", argv), 0);
    EXPECT_EQ(dos_chdir(".."), 0);
}

}  // namespace
