// Scratch directories of a benchmark run, removed when the run ends.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>

// A new directory /tmp/skr_<area>_bench_XXXXXX ("/tmp" when none can be
// made); every one made is removed at exit.
inline std::string bench_make_scratch_dir(const std::string& area) {
    static std::vector<std::string> made;
    std::string tmpl = "/tmp/skr_" + area + "_bench_XXXXXX";
    if (!mkdtemp(tmpl.data())) return "/tmp";
    if (made.empty())
        std::atexit([] {
            std::error_code ec;
            for (const std::string& d : made) std::filesystem::remove_all(d, ec);
        });
    made.push_back(tmpl);
    return tmpl;
}
