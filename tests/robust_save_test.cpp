// Faults injected into saving: a write that fails after every possible byte
// count, a disk that fills, a temporary file that cannot be created, a
// rename that fails.  After each the file on disk is the old one or the new
// one whole, the backup is untouched by a failed save, the message was
// shown and the text in memory is as it was.
#include "robust_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "text/file_guard.h"
#include "text/text_file.h"

namespace {

std::string slurp(const std::string& path) {
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

void put(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Temporary files of saves (".$$$") and half-made backups (".$bk") in dir.
std::string helpers_left(const std::string& dir) {
    std::string out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name.find(".$$$") != std::string::npos || name.find(".$bk") != std::string::npos) out += name + " ";
    }
    return out;
}

class RobustSave : public RobustSession {
protected:
    std::string dir, target, backup;
    const std::string old_file = "the old file\r\nas it was on disk\r\n";
    const std::string old_backup = "an older backup\r\n";
    std::string new_file;   // what a good save writes

    void SetUp() override {
        RobustSession::SetUp();
        static int n = 0;
        dir = robust_scratch_path(("save" + std::to_string(++n)).c_str());
        mkdir(dir.c_str(), 0700);
        target = dir + "/DOC.TXT";
        backup = dir + "/DOC.bak";
        // A little over two file buffers, with escapes, indents and a stamp.
        std::vector<std::string> lines;
        for (int i = 0; i < 80; ++i) {
            std::string s = std::string(size_t(i % 7), ' ') + "line " + std::to_string(i) + " of the text";
            if (i % 5 == 0) s += " \xFF" "1italic\xFF" "0 \xFF_under\xFF.";
            if (i == 30) s += " <xx-xxx-xxxx>";
            lines.push_back(s);
        }
        fill(0, lines);
        TextBuffer* t = window_table.slots[0].text;
        text_goto(t, 17);
        t->column = 9;
        // The new file as a good save writes it (made once, elsewhere).
        std::string probe = dir + "/PROBE.TXT";
        fe.push("{ESC}{ESC}");
        ASSERT_EQ(text_save(t, probe.c_str()), 1);
        new_file = slurp(probe);
        ASSERT_GT(new_file.size(), 2048u);
        fe.keys.clear();
    }

    void fresh_disk(bool with_old = true, bool with_backup = true) {
        // A disk made afresh: what the text was saved over is forgotten.
        file_guard_reset();
        unlink(target.c_str());
        unlink(backup.c_str());
        if (with_old) {
            put(target, old_file);
            if (with_backup) put(backup, old_backup);
        }
    }

    // A failed save: 0, the message, the old file and backup untouched (or
    // still absent), the text as it was in memory.
    void expect_failed(int result, const char* message, const std::string& note, bool had_old = true,
                       bool had_backup = true) {
        TextBuffer* t = window_table.slots[0].text;
        EXPECT_EQ(result, 0) << note;
        EXPECT_TRUE(fe.row0_showed(message)) << note << ": no \"" << message << "\"";
        if (had_old) {
            EXPECT_EQ(slurp(target), old_file) << note;
            if (had_backup) {
                EXPECT_EQ(slurp(backup), old_backup) << note;
            } else {
                EXPECT_FALSE(exists(backup)) << note;
            }
        } else {
            EXPECT_FALSE(exists(target)) << note;
        }
        EXPECT_EQ(helpers_left(dir), "") << note << ": a failed save leaves no temporary file";
        EXPECT_EQ(robust_text_problem(t), "") << note;
        EXPECT_EQ(robust_text_content(t), content_) << note;
        EXPECT_EQ(t->line_no, 17) << note;
        EXPECT_EQ(t->column, 9) << note;
    }

    int save() {
        fe.row0_seen.clear();
        fe.keys.clear();
        fe.push("{ESC}{ESC}{ESC}");
        content_ = robust_text_content(window_table.slots[0].text);
        return text_save(window_table.slots[0].text, target.c_str());
    }
    std::string content_;
};

// Every byte count from nothing to the whole file: the save either fails
// with the disk-space message and changes nothing on disk, or (once all
// bytes fit) replaces the file whole and keeps the old one as the backup.
TEST_F(RobustSave, AWriteFailingAfterEveryByteCountLosesNothing) {
    long size = long(new_file.size());
    int failures = 0;
    for (long n = 0; n <= size + 1; ++n) {
        fresh_disk();
        dos_faults().write_fail_after = n;
        int result = save();
        dos_faults().write_fail_after = -1;
        std::string note = "write fails after " + std::to_string(n) + " of " + std::to_string(size) + " bytes";
        if (n < size) {
            expect_failed(result, "No disk space", note);
            ++failures;
        } else {
            EXPECT_EQ(result, 1) << note;
            EXPECT_EQ(slurp(target), new_file) << note;
            EXPECT_EQ(slurp(backup), old_file) << note;
        }
        if (HasFailure()) break;
    }
    EXPECT_EQ(failures, size);
    // The same with no file there before: nothing appears under its name.
    for (long n = 0; n < size; n += 97) {
        fresh_disk(false);
        dos_faults().write_fail_after = n;
        int result = save();
        dos_faults().write_fail_after = -1;
        expect_failed(result, "No disk space", "new file, write fails after " + std::to_string(n), false);
        if (HasFailure()) break;
    }
}

// The disk is full from the start: the first write takes nothing.
TEST_F(RobustSave, AFullDiskAndARefusedCreateLeaveTheOldFile) {
    struct Case { const char* what; DosFaults faults; const char* message; bool older_backup; };
    DosFaults full;
    full.write_fail_after = 0;
    DosFaults create;
    create.create_fail = 1;
    DosFaults rename_first;
    rename_first.rename_fail = 1;
    const Case cases[] = {
        {"disk full", full, "No disk space", true},
        {"temporary file cannot be created", create, "Cannot create such file", true},
        {"the new file cannot take its name", rename_first, "Cannot create such file", true},
        {"the new file cannot take its name, no older backup", rename_first, "Cannot create such file", false},
    };
    for (const Case& c : cases) {
        fresh_disk(true, c.older_backup);
        dos_faults() = c.faults;
        int result = save();
        dos_faults() = DosFaults{};
        expect_failed(result, c.message, c.what, true, c.older_backup);
        // Saving again afterwards works and leaves no temporary file.
        ASSERT_EQ(save(), 1) << c.what;
        EXPECT_EQ(slurp(target), new_file) << c.what;
        EXPECT_EQ(slurp(backup), old_file) << c.what;
        EXPECT_EQ(helpers_left(dir), "") << c.what;
    }
}

// Each rename of a save failing in turn, after the ones before it worked:
// the new file taking its name, then the backup (a second name of the old
// file) taking its own.  The first failing changes nothing on disk and
// leaves no temporary file; the second leaves the new file in place and
// the older backup whole; past the last rename the save succeeds.
TEST_F(RobustSave, EachRenameFailingAfterTheOnesBeforeItLeavesTheOldFiles) {
    for (bool older_backup : {true, false}) {
        const int renames = 2;
        for (int pass = 0; pass <= renames; ++pass) {
            fresh_disk(true, older_backup);
            dos_faults().rename_pass = pass;
            dos_faults().rename_fail = 1;
            int result = save();
            dos_faults() = DosFaults{};
            std::string note = std::string(older_backup ? "with" : "without") + " an older backup, rename " +
                               std::to_string(pass + 1) + " failing";
            if (pass == 0) {
                expect_failed(result, "Cannot create such file", note, true, older_backup);
            } else if (pass == 1) {
                EXPECT_EQ(result, 1) << note;
                EXPECT_EQ(slurp(target), new_file) << note;
                if (older_backup) EXPECT_EQ(slurp(backup), old_backup) << note;
                else EXPECT_FALSE(exists(backup)) << note;
            } else {
                EXPECT_EQ(result, 1) << note;
                EXPECT_EQ(slurp(target), new_file) << note;
                EXPECT_EQ(slurp(backup), old_file) << note;
            }
            EXPECT_EQ(helpers_left(dir), "") << note;
            if (HasFailure()) return;
        }
    }
}

// A new file whose temporary cannot take its name: nothing under the name,
// no temporary file left, the text in memory as it was.
TEST_F(RobustSave, ARenameOfTheNewFileFailing) {
    fresh_disk(false);
    dos_faults().rename_fail = 1;
    int result = save();
    dos_faults() = DosFaults{};
    expect_failed(result, "Cannot create such file", "rename of the temporary file", false);
    EXPECT_EQ(helpers_left(dir), "");
    ASSERT_EQ(save(), 1);
    EXPECT_EQ(slurp(target), new_file);
}

}  // namespace
