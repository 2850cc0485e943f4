#pragma once
// Sets an environment variable (or removes it, for null) for one scope. No Qt.
#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value) : name(name)
    {
        if (const char *current = std::getenv(name))
            old = current;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old ? ::setenv(name, old->c_str(), 1) : ::unsetenv(name); }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *name;
    std::optional<std::string> old;
};

} // namespace testsupport
