// Restores an environment variable when it goes away.
#pragma once
#include <cstdlib>
#include <string>

struct EnvGuard {
    std::string name, value;
    bool had;
    explicit EnvGuard(const char* n) : name(n) {
        const char* v = std::getenv(n);
        had = v != nullptr;
        if (v) value = v;
    }
    ~EnvGuard() {
        if (had) setenv(name.c_str(), value.c_str(), 1);
        else unsetenv(name.c_str());
    }
};
