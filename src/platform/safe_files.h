// Host file services for writing files that must never be lost or taken
// over: a temporary file no one can guess or plant, the whole new file put
// in place with one rename, a backup that is always whole, the owner and
// mode of the file replaced, lock files beside files being edited, and a
// guard the program can put in front of every write and child program.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------- the guard
// Asked before a file is created, written, deleted or renamed
// (DOS_GUARD_WRITE, the path) and before a child program starts
// (DOS_GUARD_EXEC, the program).  False refuses the call (it fails as the
// sandbox's refusals do).
enum DosGuardKind { DOS_GUARD_WRITE = 1, DOS_GUARD_EXEC = 2 };
using DosGuard = bool (*)(DosGuardKind kind, const char* path);
void dos_set_guard(DosGuard guard);   // null: no guard
bool dos_guard_allows(DosGuardKind kind, const char* path);

// ------------------------------------------------------------ file facts
struct DosFileInfo {
    bool exists = false;        // a regular file
    bool link = false;          // the name itself is a symbolic link (lstat)
    uint64_t device = 0, inode = 0;
    int64_t size = 0;
    int64_t mtime_ns = 0;
    uint32_t mode = 0;          // permission bits (07777)
    uint32_t owner = 0, group = 0;
    uint32_t links = 0;
    uint32_t link_owner = 0;    // owner of the symbolic link itself
};
// stat of the file the name leads to, with lstat's word on the name itself.
DosFileInfo dos_file_info(const char* path);
// The same file in the same state: device, inode, size and mtime agree.
bool dos_same_version(const DosFileInfo& a, const DosFileInfo& b);
uint32_t dos_user_id();                                // the effective user
// The owner and the mode bits of a directory; false when there is none.
bool dos_directory_info(const char* path, uint32_t& owner, uint32_t& mode);
// Makes the directory and its missing parents with mode 0700; true when it
// is there afterwards.
bool dos_make_private_directory(const char* path);
// The directory part of a path ("." for a bare name).
std::string dos_directory_of(const std::string& path);
// Names of the directory's entries (no "." or "..").
std::vector<std::string> dos_list_directory(const char* directory);

// ----------------------------------------------------------- a safe save
// Writing a file in three steps: dos_safe_begin makes the temporary file
// beside the target (target + "." + six random characters + ".$$$",
// created exclusively without following links, mode 0600) and hands out a
// DOS handle for it; the caller writes; dos_safe_commit puts it in place
// or dos_safe_abandon removes it.
struct DosSafeSave {
    std::string target, backup;     // backup empty: none is kept
    std::string temporary;          // the temporary file made by begin
    int handle = -1;
    DosFileInfo old;                // the target as it was at begin
};
// 0, or -1 when the temporary file cannot be made (the sandbox, the guard,
// a fault or the host refused).
int dos_safe_begin(DosSafeSave& s, const char* target, const char* backup);
// Syncs and closes the temporary file, gives it the old file's mode (and,
// when the effective user is root, its owner and group; a new file gets
// the mode of new files), makes the backup (a hard link to the old file,
// or a copy where links are impossible or the file has several links),
// and puts the new file in place: one rename, or for a file with several
// links a write in place after the backup.  The backup takes its name
// with a rename of its own after the file is in place, so that at every
// moment the target holds a whole old or new file and the backup a whole
// file.  0 on success; -1 on any failure before the new file is in place
// (the temporary file and a half-made backup are removed; the target and
// the backup are as before); 1 when the file is in place but the backup
// could not take its name (the older backup stays).
int dos_safe_commit(DosSafeSave& s);
void dos_safe_abandon(DosSafeSave& s);
// The mode of new files: -1 (the default) follows the umask; the emergency
// save makes its files 0600.
void dos_set_new_file_mode(int mode);
// Temporary files that a save of `target` left behind (killed part way):
// regular files owned by the effective user, not links, named as
// dos_safe_begin names them; the newest first.
std::vector<std::string> dos_safe_leftovers(const char* target);
// The helper files a killed save left while making a backup ("$bk"),
// which hold nothing the target or the backup does not: removed.
void dos_safe_clean(const char* target);

// ------------------------------------------------------------ lock files
// A lock file beside a file being edited: ".~" + name + ".lock" in the
// same directory, holding the process id and the host name.  Taking it
// succeeds when there is none, when it is this process's own, or when it
// is stale (its process is gone on this host: the lock is then taken
// over).  Otherwise false, with the holder's process id.
bool dos_lock_take(const char* path, long& holder);
void dos_lock_release(const char* path);
void dos_locks_release_all();     // also at the exit
std::string dos_lock_name(const char* path);
