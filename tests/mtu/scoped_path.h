#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// Sets PATH for a scope and puts the old value back afterwards.
class ScopedPath {
public:
    explicit ScopedPath(const std::string& value) {
        if (const char* old = std::getenv("PATH"))
            FOld = old;
        setenv("PATH", value.c_str(), 1);
    }
    ~ScopedPath() {
        if (FOld)
            setenv("PATH", FOld->c_str(), 1);
        else
            unsetenv("PATH");
    }
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

private:
    std::optional<std::string> FOld;
};
