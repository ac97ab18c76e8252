// The entry point: reads the run options of our own ("--keys=FILE" ...),
// sets up the stand-in PC and its front-end, then hands over to the program.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "text/encoding.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "platform/pc_internal.h"
#include "platform/screen_dump.h"
#include "screen/png.h"
#include "base/errors.h"
#include "base/trust.h"
#include "shell/command_line.h"
#include "shell/program_reset.h"
#include "shell/startup.h"

#if __has_include("platform/terminal.h")
#include "platform/terminal.h"
// Without this macro main has no terminal front-end to create, and a run needs --keys or the
// window.
#define SKR_HAVE_TERMINAL 1
#endif
#ifdef SKR_HAVE_WINDOW
#include "platform/window.h"
#include "shell/window_hooks.h"
#endif

namespace {

// Both names are set by main and read by the exit functions, which take no arguments. Empty means
// that no such dump was asked for.
std::string screen_path;
std::string png_path;

// The chooser may change the current directory during the run: a relative
// dump name is taken against the directory the program was started in.
std::string absolute_path(const char* name) {
    // An empty name comes back empty, not as the directory; main relies on this to refuse
    // "--screen=" and "--png=".
    if (name[0] == '/' || name[0] == 0) return name;
    std::vector<char> cwd(4096);
    while (getcwd(cwd.data(), cwd.size()) == nullptr) {
        // ERANGE means the buffer was too short, so it is doubled from 4096 bytes until it has
        // passed 1 MB. On another error the name stays relative.
        if (errno != ERANGE || cwd.size() > (1u << 20)) return name;
        cwd.resize(cwd.size() * 2);
    }
    std::string out = cwd.data();
    // In the root directory cwd already ends in '/', and "a" becomes "/a", not "//a".
    if (out.empty() || out.back() != '/') out += '/';
    return out + name;
}

// Called at exit, when no caller is left to take an error: a failure goes to standard error and is
// noted with pc_exit_failed.
void write_png() {
    if (png_path.empty()) return;
    if (!screen_write_png(png_path.c_str())) {
        std::fprintf(stderr, "skriban: %s: cannot write the PNG picture\n", png_path.c_str());
        pc_exit_failed();
    }
}

void write_screen_dump() {
    if (screen_path.empty()) return;
    if (!screen_dump_write(screen_path.c_str())) {
        std::fprintf(stderr, "skriban: %s: cannot write the screen dump\n", screen_path.c_str());
        pc_exit_failed();
    }
}

// Exit status 2 marks a command line or environment that cannot be used; a missing terminal gives
// 1. The calls in main come before the dumps are registered, so a refused run writes none. The
// line is passed without its line end.
[[noreturn]] void refuse(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::exit(2);
}

// Memory for the program when --memory does not say: half of the
// machine's memory, at most 4 GB (what the heap's arenas can number), at
// least 256 MB.
uint64_t default_memory() {
    long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGE_SIZE);
    // sysconf gives -1 for an unknown value; half is then 0 and the clamp makes it 256 MB. A
    // machine with 2 GB gives 1 GB, one with 16 GB gives 4 GB.
    uint64_t half = pages > 0 && page > 0 ? uint64_t(pages) * uint64_t(page) / 2 : 0;
    return std::clamp<uint64_t>(half, 256ull << 20, 4ull << 30);
}

// The same file by device and inode, or by name when it does not exist.
bool same_file(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    // stat follows symbolic links, so an output that is a link to an input is found too. If either
    // file is missing, the absolute names are compared as text.
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return absolute_path(a.c_str()) == absolute_path(b.c_str());
}

// Needs argv after command_line_expand and both dump names already set, so main calls it after its
// option loop.
void refuse_output_over_input(int argc, char** argv, const char* keys_path) {
    std::vector<std::string> inputs;
    if (keys_path) inputs.push_back(keys_path);
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (options && std::strcmp(a, "--") == 0) {
            options = false;
            continue;
        }
        if (options && a[0] == '-') {
            // "--printer-driver=x.skr" has become "-Px.skr" by now, so the name starts at the
            // third character.
            if (std::strncmp(a, "-P", 2) == 0 && a[2]) inputs.push_back(a + 2);   // the printer driver
            continue;
        }
        inputs.push_back(a);
    }
    for (const std::string* out : {&screen_path, &png_path}) {
        if (out->empty()) continue;
        for (const std::string& in : inputs)
            if (same_file(*out, in))
                refuse("skriban: " + *out + ": an output would be written over " + in);
        // Checked in the turn of png_path only, so the pair is compared once.
        if (out == &png_path && !screen_path.empty() && same_file(png_path, screen_path))
            refuse("skriban: --screen and --png name the same file " + png_path);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* keys_path = nullptr;
    bool window_asked = false;
    uint64_t memory = default_memory();
    std::string long_form_error;
    // Must come before the loop, which knows only the options of the run and would refuse
    // "--latin" as unknown.
    if (!command_line_expand(argc, argv, long_form_error)) refuse(long_form_error);
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--") == 0) break;  // the rest are file names
        // Single-letter options and file names stay in argv for skriban_main.
        if (std::strncmp(a, "--", 2) != 0) continue;
        // Options are taken in order, so a bad one before --help is refused and the help is not
        // shown.
        if (std::strcmp(a, "--help") == 0) {
            std::fputs(command_line_usage(command_line_russian()), stdout);
            return 0;
        }
        if (std::strcmp(a, "--version") == 0) {
            std::fputs(command_line_version().c_str(), stdout);
            return 0;
        }
        if (std::strncmp(a, "--keys=", 7) == 0) {
            // Points into the static words of command_line_expand, so it stays valid after the
            // loop.
            keys_path = a + 7;
        } else if (std::strcmp(a, "--window") == 0) {
            window_asked = true;
        } else if (std::strncmp(a, "--screen=", 9) == 0) {
            screen_path = absolute_path(a + 9);
            if (screen_path.empty()) refuse("skriban: --screen= needs a file name");
        } else if (std::strncmp(a, "--png=", 6) == 0) {
            png_path = absolute_path(a + 6);
            if (png_path.empty()) refuse("skriban: --png= needs a file name");
        } else if (std::strncmp(a, "--encoding=", 11) == 0) {
            if (!encoding_parse(a + 11, encoding_state.forced))
                refuse(std::string("skriban: --encoding=") + (a + 11) +
                       ": not an encoding (utf-8, cp866, cp1251, koi8-r, auto)");
        } else if (std::strcmp(a, "--trust") == 0) {
            trust_state.trust_cwd = true;
        } else if (std::strncmp(a, "--memory=", 9) == 0) {
            if (!dos_parse_size(a + 9, memory))
                refuse(std::string("skriban: --memory=") + (a + 9) + ": not a size (for example 256M, 640K)");
        } else {
            // Misspelt long forms end here as well, since long_form_expand lets unknown names
            // through.
            refuse(std::string("skriban: unknown option ") + a + " (see --help)");
        }
    }
    encoding_use_locale();
    // A dump must never be written over a text, an input or the key file.
    refuse_output_over_input(argc, argv, keys_path);
    if (const char* clock = dos_getenv("SKRIBAN_CLOCK")) {
        // Only the form is checked here; dt is dropped at the end of the block.
        DosDateTime dt;
        if (!pc_parse_clock(clock, dt))
            refuse(std::string("skriban: SKRIBAN_CLOCK=") + clock + ": not a time (YYYY-MM-DD HH:MM:SS)");
    }
    if (const char* adapter = dos_getenv("SKRIBAN_ADAPTER")) {
        // VGA can be named here, though --adapter and -A do not offer it.
        static const struct { const char* name; AdapterKind kind; } names[] = {
            {"MDA", ADAPTER_MDA}, {"HERCULES", ADAPTER_HERCULES}, {"CGA", ADAPTER_CGA},
            {"EGA", ADAPTER_EGA}, {"VGA", ADAPTER_VGA}};
        bool known = false;
        for (const auto& n : names) {
            if (strcasecmp(adapter, n.name) == 0) {
                pc_set_machine_adapter(n.kind);
                known = true;
            }
        }
        if (!known) refuse(std::string("skriban: SKRIBAN_ADAPTER=") + adapter + ": not MDA, HERCULES, CGA, EGA or VGA");
    }
    dos_mem_set_limit(memory);

    program_hooks_register();
    static std::vector<ScriptKey> keys;
    FrontEnd* fe = nullptr;
    // The key file goes first: with --keys a --window is not looked at. Then comes the window,
    // then the terminal.
    if (keys_path) {
        std::string message;
        if (!headless_load_keys(keys_path, keys, message)) refuse(message);
        fe = new HeadlessFrontEnd(keys);
    } else {
#ifdef SKR_HAVE_WINDOW
        // Asked for, or started from the desktop (no terminal on standard input).
        if (window_asked || (!isatty(0) && window_display_named())) {
            std::string why;
            window_hooks_register();
            fe = window_front_end_create(why);
            // Only a window that was asked for must open. When one tried for lack of a terminal
            // fails, fe stays null and the run ends with the message below.
            if (!fe && window_asked) refuse(why);
        }
#else
        if (window_asked) refuse("skriban: --window: this skriban was built without the window");
#endif
#ifdef SKR_HAVE_TERMINAL
        // Both standard input and output must be terminals; with the output sent to a file no
        // terminal front-end is made.
        if (!fe && isatty(0) && isatty(1)) fe = terminal_front_end_create();
#endif
        if (!fe) {
            // No terminal to show the screen on and no keys to read.
            std::fputs("skriban: not a terminal; without --keys=FILE no key will come\n", stderr);
            std::exit(1);
        }
    }
    pc_set_front_end(fe);
    // Registered only after every check has passed, so a run that ends earlier leaves existing
    // dump files alone.
    dos_at_exit(write_screen_dump);
    dos_at_exit(write_png);

    // An exception that left main would end the process through std::terminate; the two kinds
    // caught here become a message and exit status 1.
    try {
        skriban_main(argc, argv);
    } catch (const ErrorRaised& e) {
        // Long enough: the text with an eleven-character number takes 50 characters and the
        // closing zero.
        char line[64];
        std::snprintf(line, sizeof line, "skriban: error %d reached no error frame\n", e.code);
        dos_stderr_write(line);
        dos_exit(1);
    } catch (const std::exception& e) {
        dos_stderr_write((std::string("skriban: ") + e.what() + "\n").c_str());
        dos_exit(1);
    }
    // The dumps hang on dos_at_exit, so the normal end also goes through dos_exit instead of a
    // return.
    dos_exit(0);
}
