// The host's print queues through the CUPS client programs.
#include "platform/printer_spool.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Finds out whether a print queue is usable and hands it files by running lpstat and lp as child
// processes. Both queue functions go through printer_spool_run, which collects the child's
// standard output and error in one string. That string is searched for fixed English phrases and
// doubles as the error text for the caller. The remaining functions make and remove temporary
// directories and test for plain files; nothing is remembered between calls.
extern char** environ;

namespace {

// The client's messages are read in the C locale.
std::vector<std::string> child_environment() {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; e++)
        if (std::strncmp(*e, "LC_", 3) != 0 && std::strncmp(*e, "LANG=", 5) != 0 &&
            std::strncmp(*e, "LANGUAGE=", 9) != 0)
            env.push_back(*e);
    // The phrases matched in printer_queue_state are English, so inherited locale settings are
    // dropped above and this one replaces them.
    env.push_back("LC_ALL=C");
    return env;
}

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\r')) s.pop_back();
    return s;
}

bool contains(const std::string& s, const char* what) { return s.find(what) != std::string::npos; }

}  // namespace

int printer_spool_run(const std::vector<std::string>& argv, std::string* output, int timeout_seconds) {
    output->clear();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The copies made by dup2 lose close-on-exec, so the child keeps only descriptors 1 and 2 of
    // the pipe.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> env = child_environment();
    // These arrays only borrow pointers into argv and env, which must stay unchanged until the
    // spawn returns.
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // posix_spawnp returns the error number itself, hence strerror(rc) and not errno.
    if (rc != 0) {
        ::close(fds[0]);
        *output = std::string(argv[0]) + ": " + std::strerror(rc);
        return -1;
    }
    time_t deadline = std::time(nullptr) + timeout_seconds;
    bool timed_out = false;
    for (;;) {
        // Recomputed on each pass, so a child that trickles output cannot extend its limit: with a
        // limit of 10 and 3 seconds gone, poll gets 7000 ms.
        int left = int(deadline - std::time(nullptr));
        if (left <= 0) {
            timed_out = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        int k = ::poll(&p, 1, left * 1000);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) {
            timed_out = k == 0;
            break;
        }
        char buf[4096];
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Past the cap, output is still read but dropped, since a full pipe would block the child.
        // The test precedes the append, so the string can reach 65535 + 4096 bytes.
        if (output->size() < 65536) output->append(buf, size_t(n));
    }
    ::close(fds[0]);
    if (timed_out) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timed_out) {
        *output = std::string(argv[0]) + ": no answer";
        return -1;
    }
    // A child ended by a signal has no exit status and also yields -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

PrinterQueueState printer_queue_state(const std::string& queue, std::string* name, std::string* why) {
    std::string out;
    std::string q = queue;
    if (q.empty()) {
        int rc = printer_spool_run({"lpstat", "-d"}, &out, 10);
        const char* mark = "system default destination: ";
        size_t at = out.find(mark);
        if (rc != 0 || at == std::string::npos) {
            if (why) *why = trimmed(out);
            return PRINTER_QUEUE_MISSING;
        }
        // "system default destination: office\n" gives "office"; anything after the first line is
        // cut off below.
        q = trimmed(out.substr(at + std::strlen(mark)));
        size_t nl = q.find('\n');
        if (nl != std::string::npos) q.resize(nl);
    }
    if (name) *name = q;
    // "printer Q is idle.  enabled since ..." or "printer Q disabled since ..."
    int rc = printer_spool_run({"lpstat", "-p", q}, &out, 10);
    if (rc != 0 || !contains(out, "printer ")) {
        if (why) *why = trimmed(out);
        return PRINTER_QUEUE_MISSING;
    }
    if (contains(out, " disabled")) {
        if (why) *why = trimmed(out);
        return PRINTER_QUEUE_STOPPED;
    }
    // An enabled queue may still refuse new jobs, so acceptance is asked separately; a failed
    // query counts as stopped too.
    rc = printer_spool_run({"lpstat", "-a", q}, &out, 10);
    if (rc != 0 || contains(out, "not accepting")) {
        if (why) *why = trimmed(out);
        return PRINTER_QUEUE_STOPPED;
    }
    return PRINTER_QUEUE_READY;
}

bool printer_queue_submit(const std::string& queue, const std::string& file, const std::string& title,
                          std::string* error) {
    std::vector<std::string> argv = {"lp"};
    if (!queue.empty()) {
        argv.push_back("-d");
        argv.push_back(queue);
    }
    if (!title.empty()) {
        argv.push_back("-t");
        argv.push_back(title);
    }
    // Ends the options, so a file name starting with a dash is not taken for one.
    argv.push_back("--");
    argv.push_back(file);
    std::string out;
    int rc = printer_spool_run(argv, &out, 60);
    if (rc == 0) return true;
    if (error) *error = trimmed(out);
    return false;
}

std::string printer_temp_directory(const char* prefix) {
    const char* tmp = std::getenv("TMPDIR");
    // A relative or empty TMPDIR is ignored in favour of /tmp.
    std::string base = tmp && *tmp == '/' ? tmp : "/tmp";
    std::string pattern = base + "/" + prefix + "-XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) return "";
    return name.data();
}

void printer_temp_directory_remove(const std::string& dir) {
    // printer_temp_directory returns "" on failure, so its result can be passed here unchecked.
    if (dir.empty()) return;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            // Subdirectories are not descended into: unlinkat without flags fails on them, and
            // rmdir then leaves the directory standing.
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            ::unlinkat(::dirfd(d), e->d_name, 0);
        }
        ::closedir(d);
    }
    ::rmdir(dir.c_str());
}

bool printer_device_is_file(const char* path) {
    struct stat st;
    // lstat looks at the name itself, so a link to a plain file gives false, as does a null or
    // missing path.
    return path && ::lstat(path, &st) == 0 && S_ISREG(st.st_mode);
}
