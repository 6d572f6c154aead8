#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Looks at `condition` every `every` until it holds; false when it did not within `limit`, so
// that no test waits for ever on what never comes.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(30),
                      std::chrono::milliseconds every = std::chrono::milliseconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(every);
    }
    return true;
}
