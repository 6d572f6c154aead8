#pragma once

#include <cstdlib>

// A broken promise of the code under test: a crash to libFuzzer, a failure to ctest.
inline void Require(bool promiseKept) {
    if (!promiseKept)
        std::abort();
}
