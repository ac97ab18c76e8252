// A file's bytes whole, read and written, for the tests that compare files.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

// The whole file ("" when it cannot be read).
inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates or replaces the file with these bytes.
inline void spit(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}
