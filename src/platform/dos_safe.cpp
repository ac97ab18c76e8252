// Safe writing of files on the host: unguessable exclusive temporaries, one
// rename, whole backups, owner and mode kept, lock files.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/pc.h"
#include "platform/pc_internal.h"
#include "platform/safe_files.h"

namespace {

// Minus one means no mode was set; dos_safe_commit then gives a new file 0666 less the umask.
int new_file_mode = -1;

std::string base_name_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Six characters no one can guess.
std::string random_part() {
    // Letters and digits only, since helper_name accepts nothing else between prefix and suffix;
    // another character here would hide leftovers from the two cleaning functions.
    static const char set[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6];
    // A short count is treated like an error, so the name is never built from bytes that were not
    // filled.
    if (getrandom(bytes, sizeof bytes, 0) != (ssize_t)sizeof bytes) {
        // No entropy source: the clock and the process, still never a
        // name that an existing file could take (O_EXCL).
        struct timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        uint64_t x = uint64_t(ts.tv_nsec) ^ (uint64_t(ts.tv_sec) << 20) ^ (uint64_t(getpid()) << 40);
        for (unsigned char& b : bytes) {
            x = x * 6364136223846793005ull + 1442695040888963407ull;
            // The top byte is taken because the low bits of such a multiply-and-add generator
            // repeat with short periods.
            b = (unsigned char)(x >> 56);
        }
    }
    std::string out;
    for (unsigned char b : bytes) out += set[b % (sizeof set - 1)];
    return out;
}

// True when `name` is prefix + six characters of random_part + suffix.
bool helper_name(const std::string& name, const std::string& prefix, const char* suffix) {
    // The exact length is checked first, which keeps the compares and the loop below inside the
    // name. For the target a.txt the prefix is "a.txt." and a match such as a.txt.Ab12Cd.$$$ has 6
    // + 6 + 4 = 16 characters.
    size_t sl = std::strlen(suffix);
    if (name.size() != prefix.size() + 6 + sl) return false;
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    if (name.compare(prefix.size() + 6, sl, suffix) != 0) return false;
    for (size_t i = prefix.size(); i < prefix.size() + 6; i++)
        if (!std::isalnum((unsigned char)name[i])) return false;
    return true;
}

// A new file at prefix + random + suffix, exclusive, no link followed, 0600.
int create_exclusive(const std::string& prefix, const char* suffix, std::string& made) {
    for (int attempt = 0; attempt < 20; attempt++) {
        std::string name = prefix + random_part() + suffix;
        // O_EXCL makes the call fail if the name exists in any form, so a file or link already
        // there is never opened or overwritten.
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            made = name;
            return fd;
        }
        // Only a name already taken is worth another try with new random characters; a missing
        // directory or a full disk would fail the same way each time.
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// Both the sandbox and the write guard must agree; the guard is not asked about a path the sandbox
// refuses.
bool allowed(const char* path) { return dos_sandbox_allows(path) && dos_guard_allows(DOS_GUARD_WRITE, path); }

// Copies everything of the descriptor `in` (from its start) to `out`.
bool copy_fd(int in, int out) {
    // Only `in` is rewound. `out` is written from its current offset, so callers pass a descriptor
    // they have just opened.
    if (::lseek(in, 0, SEEK_SET) < 0) return false;
    static char buf[65536];
    for (;;) {
        ssize_t r = ::read(in, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (r == 0) return true;
        // write may take fewer bytes than offered. If 4096 of 65536 are taken, the next round
        // offers the remaining 61440 from buf + 4096.
        for (ssize_t done = 0; done < r;) {
            ssize_t w = ::write(out, buf + done, size_t(r - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += w;
        }
    }
}

int current_umask() {
    // The umask can only be read by setting it, so a passing value goes in and the old one is put
    // back at once.
    mode_t m = ::umask(022);
    ::umask(m);
    return int(m);
}

// A whole copy of `from` as a new exclusive file beside `backup`; its name
// in `made`.  False (nothing left) on failure.
bool copy_beside(const std::string& from, const std::string& backup, uint32_t mode, std::string& made) {
    // A link in place of the source is refused, so the copy is of a file that really has this
    // name.
    int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return false;
    // The copy is made in the directory of the backup, so that the later rename to the backup's
    // name stays on one filesystem.
    int out = create_exclusive(backup + ".", ".$bk", made);
    if (out < 0) {
        ::close(in);
        return false;
    }
    // The file starts as 0600 and gets the wanted mode only after the copy is whole, so a wider
    // mode never applies to half a file. The fsync comes last and covers both.
    bool ok = copy_fd(in, out) && ::fchmod(out, mode_t(mode & 07777)) == 0 && ::fsync(out) == 0;
    ::close(in);
    // close can be the first call to report a failed write, so its result counts too.
    if (::close(out) != 0) ok = false;
    if (!ok) ::unlink(made.c_str());
    return ok;
}

// Writes the bytes of `from` into the existing file `to` in place (its
// inode, and so its other names, stay), then cuts it to that length.
bool write_in_place(const std::string& from, const std::string& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    // There is no O_TRUNC: the old length stays until all the new bytes are written.
    int out = ::open(to.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = copy_fd(in, out);
    // The offset after the copy is the number of bytes written. With 300 new bytes over an old
    // file of 1000, ftruncate cuts it at 300 and the old tail goes.
    off_t end = ::lseek(out, 0, SEEK_CUR);
    if (ok) ok = end >= 0 && ::ftruncate(out, end) == 0 && ::fsync(out) == 0;
    ::close(in);
    if (::close(out) != 0) ok = false;
    return ok;
}

}  // namespace

// ------------------------------------------------------------ file facts
DosFileInfo dos_file_info(const char* path) {
    DosFileInfo info;
    if (!path || !*path) return info;
    struct stat st;
    // lstat looks at the name itself and stat below at what it leads to. A link to nothing
    // therefore gives link = true with exists = false.
    if (::lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
        info.link = true;
        info.link_owner = st.st_uid;
    }
    // Directories, devices and pipes count as not existing here; only a regular file fills in the
    // rest.
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return info;
    info.exists = true;
    info.device = st.st_dev;
    info.inode = st.st_ino;
    info.size = st.st_size;
    // Seconds and nanoseconds are joined in one number so that two times compare with a single ==.
    info.mtime_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    info.mode = st.st_mode & 07777;
    info.owner = st.st_uid;
    info.group = st.st_gid;
    info.links = uint32_t(st.st_nlink);
    return info;
}

// Tells whether a file was replaced or rewritten between two looks. Mode, owner and group are left
// out, so a chmod alone does not make a new version.
bool dos_same_version(const DosFileInfo& a, const DosFileInfo& b) {
    return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.mtime_ns == b.mtime_ns;
}

uint32_t dos_user_id() { return uint32_t(::geteuid()); }

bool dos_directory_info(const char* path, uint32_t& owner, uint32_t& mode) {
    struct stat st;
    // An empty path stands for the current directory, while a null one fails.
    if (!path || ::stat(*path ? path : ".", &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    owner = st.st_uid;
    mode = st.st_mode & 07777;
    return true;
}

bool dos_make_private_directory(const char* path) {
    if (!path || !*path) return false;
    std::string p = path;
    // Makes each parent in turn: "/a/b" gives mkdir of "/a", then of "/a/b". Starting at 1 keeps a
    // leading slash from giving an empty part.
    for (size_t i = 1; i <= p.size(); i++) {
        if (i < p.size() && p[i] != '/') continue;
        std::string part = p.substr(0, i);
        // A part that exists is accepted and keeps its mode; 0700 goes only to directories made
        // here.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is also what mkdir says about a plain file, so the end result is checked once more.
    return dos_is_directory(path);
}

// "a.txt" gives ".", "/a.txt" gives "/", and "d/a.txt" gives "d"; the result is never empty for
// these forms, so it can be opened as it is.
std::string dos_directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::vector<std::string> dos_list_directory(const char* directory) {
    std::vector<std::string> out;
    DIR* d = ::opendir(directory && *directory ? directory : ".");
    // A directory that cannot be opened gives the same empty list as one with nothing in it.
    if (!d) return out;
    while (struct dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        out.push_back(e->d_name);
    }
    ::closedir(d);
    // readdir promises no order; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

// ----------------------------------------------------------- a safe save
void dos_set_new_file_mode(int mode) { new_file_mode = mode; }

// First step of a save: opens the temporary, which the caller fills through s.handle and then ends
// with dos_safe_commit or dos_safe_abandon. Returns 0, or -1 with the target untouched.
int dos_safe_begin(DosSafeSave& s, const char* target, const char* backup) {
    s = DosSafeSave{};
    if (!target || !*target || !allowed(target)) return -1;
    s.target = target;
    s.backup = backup ? backup : "";
    if (!s.backup.empty() && !allowed(s.backup.c_str())) return -1;
    // The facts as they were at the start; commit looks at the target again rather than using
    // these.
    s.old = dos_file_info(target);
    if (dos_fault_create()) return -1;
    // The temporary lies beside the target, because rename cannot cross filesystems.
    int fd = create_exclusive(s.target + ".", ".$$$", s.temporary);
    if (fd < 0) return -1;
    s.handle = dos_handle_adopt(fd, true);
    if (s.handle < 0) {
        ::unlink(s.temporary.c_str());
        return -1;
    }
    return 0;
}

// Gives up a save at any stage. Each field is cleared once dealt with, so a second call does
// nothing, and after a successful commit there is no temporary left to remove.
void dos_safe_abandon(DosSafeSave& s) {
    if (s.handle >= 0) dos_close(s.handle);
    s.handle = -1;
    if (!s.temporary.empty()) ::unlink(s.temporary.c_str());
    s.temporary.clear();
}

// Second step: returns 0 when all is done, -1 when the save failed, and 1 when the new text is in
// place but the backup could not take its name.
int dos_safe_commit(DosSafeSave& s) {
    if (s.handle < 0) return -1;
    // The new text must be on the disk before any name moves.
    bool ok = dos_flush(s.handle) == 0;
    // Read afresh, since the target may have appeared, gone or changed its mode while the text was
    // being written.
    DosFileInfo old = dos_file_info(s.target.c_str());
    if (ok) {
        if (old.exists) {
            // Root saving another user's file must hand it back to that user, and failing to do so
            // fails the save. For other users the group is only tried for.
            if (dos_user_id() == 0 && (old.owner != 0 || old.group != 0)) {
                if (::fchown(s.handle, old.owner, old.group) != 0) ok = false;
            } else if (old.group != uint32_t(::getegid())) {
                // Keeping the group works where the user belongs to it.
                if (::fchown(s.handle, uid_t(-1), old.group) != 0) {
                }
            }
            // The mode comes after the owner because changing the owner can clear the set-user-ID
            // and set-group-ID bits.
            if (ok && ::fchmod(s.handle, mode_t(old.mode)) != 0) ok = false;
        } else {
            // With no mode set and a umask of 022 a new file gets 0666 & ~022 = 0644.
            int mode = new_file_mode >= 0 ? new_file_mode : 0666 & ~current_umask();
            if (::fchmod(s.handle, mode_t(mode)) != 0) ok = false;
        }
    }
    if (dos_close(s.handle) != 0) ok = false;
    // Marked closed before anything can fail, so that dos_safe_abandon does not close the handle a
    // second time.
    s.handle = -1;
    if (!ok) {
        dos_safe_abandon(s);
        return -1;
    }
    // The backup: a second name of the old file, or a whole copy of it.
    std::string half_backup;
    // A rename would give the new text to this name only and leave the other hard links on the old
    // file.
    bool in_place = old.exists && old.links > 1;
    if (old.exists && !s.backup.empty()) {
        bool made = false;
        // A second name is of no use for writing in place: it would share the inode that is about
        // to be overwritten. Such a file gets a real copy instead.
        if (!in_place) {
            for (int attempt = 0; attempt < 20 && !made; attempt++) {
                half_backup = s.backup + "." + random_part() + ".$bk";
                // The link costs no copying: when the target's name later moves to the new file,
                // the old text stays reachable under this one.
                if (::link(s.target.c_str(), half_backup.c_str()) == 0) made = true;
                else if (errno != EEXIST) break;
            }
        }
        // Also the way out where the filesystem or its rules refuse hard links.
        if (!made && !copy_beside(s.target, s.backup, old.mode, half_backup)) {
            dos_safe_abandon(s);
            return -1;
        }
    }
    if (in_place) {
        // A file with several names keeps them: the backup takes its name
        // first, then the new text goes into the old file itself.
        if (!half_backup.empty()) {
            // The backup must be complete under its final name before the old file is touched, as
            // the restore further down reads it from there.
            if (dos_fault_rename() || ::rename(half_backup.c_str(), s.backup.c_str()) != 0) {
                ::unlink(half_backup.c_str());
                dos_safe_abandon(s);
                return -1;
            }
            half_backup.clear();
        }
        if (dos_fault_rename() || !write_in_place(s.temporary, s.target)) {
            // Put the old text back from the backup.
            if (!s.backup.empty()) write_in_place(s.backup, s.target);
            dos_safe_abandon(s);
            return -1;
        }
        ::unlink(s.temporary.c_str());
        s.temporary.clear();
        dos_sync_directory_of(s.target.c_str());
        return 0;
    }
    // rename swaps the files in one step, so a reader finds either the old text or the new. If it
    // fails, the target still has its old file and only the helpers are removed.
    if (dos_fault_rename() || ::rename(s.temporary.c_str(), s.target.c_str()) != 0) {
        if (!half_backup.empty()) ::unlink(half_backup.c_str());
        dos_safe_abandon(s);
        return -1;
    }
    // The temporary's name is gone now; clearing it keeps a later dos_safe_abandon from deleting
    // by that name.
    s.temporary.clear();
    int result = 0;
    if (!half_backup.empty()) {
        if (dos_fault_rename() || ::rename(half_backup.c_str(), s.backup.c_str()) != 0) {
            ::unlink(half_backup.c_str());
            // The new text is already saved, so this is reported apart from a failure.
            result = 1;
        }
    }
    // A rename is a change to the directory, which the flush of the file itself does not cover.
    dos_sync_directory_of(s.target.c_str());
    return result;
}

// Finds temporaries of saves that never finished, newest first, so that a caller can offer their
// text.
std::vector<std::string> dos_safe_leftovers(const char* target) {
    std::vector<std::string> out;
    if (!target || !*target) return out;
    std::string dir = dos_directory_of(target);
    std::string prefix = base_name_of(target) + ".";
    std::vector<std::pair<int64_t, std::string>> found;
    for (const std::string& name : dos_list_directory(dir.c_str())) {
        if (!helper_name(name, prefix, ".$$$")) continue;
        // Paths keep the form of the target: for a bare "a.txt" the "./" is not added.
        std::string path = (std::string(target).find('/') == std::string::npos ? "" : dir + "/") + name;
        struct stat st;
        // lstat keeps links out, and files of other users are passed over.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        found.emplace_back(int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, path);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& f : found) out.push_back(f.second);
    return out;
}

// Removes half-made backups by their pattern of name; the backup itself lacks the random part and
// so never matches.
void dos_safe_clean(const char* backup) {
    if (!backup || !*backup) return;
    std::string dir = dos_directory_of(backup);
    std::string prefix = base_name_of(backup) + ".";
    for (const std::string& name : dos_list_directory(dir.c_str())) {
        if (!helper_name(name, prefix, ".$bk")) continue;
        std::string path = (std::string(backup).find('/') == std::string::npos ? "" : dir + "/") + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        // Deleting counts as a write, so each path needs the same permission as a save.
        if (allowed(path.c_str())) ::unlink(path.c_str());
    }
}

// ------------------------------------------------------------ lock files
namespace {

// Lock files this process must remove. Names are added by dos_lock_take and dropped by the two
// release functions.
std::vector<std::string> held_locks;
// Set once the exit hook is registered, so that many locks still register it only once.
bool lock_hook = false;

std::string host_name() {
    char buf[256] = {};
    // One byte is held back because a name cut to fit may come without its final zero.
    if (::gethostname(buf, sizeof buf - 1) != 0) return "?";
    return buf;
}

// One line such as "1234 myhost"; lock_read takes the same two fields apart, so the two must
// change together.
std::string lock_text() { return std::to_string(long(::getpid())) + " " + host_name() + "\n"; }

// The holder written in a lock file; false when it reads as no lock.
bool lock_read(const std::string& name, long& pid, std::string& host) {
    // O_NONBLOCK keeps the open from hanging when the name belongs to a pipe with no writer.
    int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    char buf[300] = {};
    ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) return false;
    char h[260] = {};
    // The width 255 fits the 260 bytes of h. Zero and negative numbers are refused because kill
    // would take them as process groups.
    if (std::sscanf(buf, "%ld %255s", &pid, h) != 2 || pid <= 0) return false;
    host = h;
    return true;
}

}  // namespace

// "d/a.txt" gives "d/.~a.txt.lock", and a bare "a.txt" gives ".~a.txt.lock".
std::string dos_lock_name(const char* path) {
    std::string p = path ? path : "";
    std::string dir = dos_directory_of(p);
    std::string prefix = p.find('/') == std::string::npos ? "" : dir + "/";
    return prefix + ".~" + base_name_of(p) + ".lock";
}

// False means that someone else holds the file, with the process number in `holder`. True means go
// ahead, which includes the cases where no lock could be made, so it does not prove that one is
// held.
bool dos_lock_take(const char* path, long& holder) {
    holder = 0;
    if (!path || !*path) return true;
    std::string name = dos_lock_name(path);
    if (!dos_sandbox_allows(name.c_str())) return true;
    // The second round is for trying again after a stale lock was removed.
    for (int attempt = 0; attempt < 2; attempt++) {
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            std::string text = lock_text();
            ssize_t w = ::write(fd, text.data(), text.size());
            // A short write skips the close in this condition, and the next line does it instead;
            // each path closes exactly once.
            bool whole = w == ssize_t(text.size()) && ::close(fd) == 0;
            if (w != ssize_t(text.size())) ::close(fd);
            if (!whole) {
                // A lock that cannot say whose it is (a full disk) would
                // outlive the run: none is kept.
                ::unlink(name.c_str());
                return true;
            }
            held_locks.push_back(name);
            if (!lock_hook) {
                lock_hook = true;
                dos_at_exit(dos_locks_release_all);
            }
            return true;
        }
        if (errno != EEXIST) return true;   // no lock can be made here: nothing to say
        long pid = 0;
        std::string host;
        struct stat st;
        if (::lstat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return true;   // not ours to touch
        if (!lock_read(name, pid, host)) {
            // An empty or unreadable lock (a writer killed at once): stale.
            if (::lstat(name.c_str(), &st) == 0 && st.st_uid == ::geteuid()) ::unlink(name.c_str());
            continue;
        }
        // A process number means something only on its own machine, so a lock from another host is
        // always respected.
        if (host == host_name()) {
            if (pid == long(::getpid())) {
                // Our own lock from an earlier call; it is listed once, so that one release is
                // enough.
                if (std::find(held_locks.begin(), held_locks.end(), name) == held_locks.end())
                    held_locks.push_back(name);
                return true;
            }
            // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH proves
            // it gone: EPERM means it is alive under another user.
            if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
                ::unlink(name.c_str());   // its process is gone
                continue;
            }
        }
        holder = pid;
        return false;
    }
    return true;
}

void dos_lock_release(const char* path) {
    std::string name = dos_lock_name(path);
    auto it = std::find(held_locks.begin(), held_locks.end(), name);
    // A lock this run never took is left alone.
    if (it == held_locks.end()) return;
    held_locks.erase(it);
    long pid = 0;
    std::string host;
    // The file is read again before it is removed, since another process may have put its own lock
    // there meanwhile.
    if (lock_read(name, pid, host) && pid == long(::getpid()) && host == host_name()) ::unlink(name.c_str());
}

// Runs as the exit hook. It works on lock names directly, because dos_lock_release expects the
// path of the locked file and would build a name from a name.
void dos_locks_release_all() {
    while (!held_locks.empty()) {
        std::string name = held_locks.back();
        // Taken off the list before the file is looked at, so the loop ends even when a lock
        // cannot be read or removed.
        held_locks.pop_back();
        long pid = 0;
        std::string host;
        if (lock_read(name, pid, host) && pid == long(::getpid()) && host == host_name()) ::unlink(name.c_str());
    }
}
