#include "filer/expand_file.h"

#include <string>
#include <vector>

#include "platform/pc.h"

namespace {
std::string expanded_path;   // the result of the last expansion

// The steps of a path between its slashes; empty steps (doubled slashes)
// say nothing and go.
void path_split(const std::string& path, std::vector<std::string>& steps) {
    size_t i = 0;
    while (i <= path.size()) {
        size_t slash = path.find('/', i);
        if (slash == std::string::npos) slash = path.size();
        if (slash > i) steps.push_back(path.substr(i, slash - i));
        i = slash + 1;
    }
}
}  // namespace

const char* expand_file_name(const char* name) {
    std::string n = name ? name : "";
    std::vector<std::string> steps;
    // A name without a leading '/' hangs below the current directory.
    if (n.empty() || n[0] != '/') path_split(dos_get_cwd(), steps);
    size_t own = steps.size();
    path_split(n, steps);
    const bool trailing_slash = !n.empty() && n.back() == '/';
    std::string out;
    for (size_t i = 0; i < steps.size(); ++i) {
        // "." steps of the name go, except a last one; ".." stays as typed
        // (a symbolic link may stand before it).
        if (i >= own && steps[i] == "." && (i + 1 < steps.size() || trailing_slash)) continue;
        out.push_back('/');
        out.append(steps[i]);
    }
    if (out.empty() || trailing_slash || n.empty()) out.push_back('/');
    expanded_path = out;
    return expanded_path.c_str();
}
