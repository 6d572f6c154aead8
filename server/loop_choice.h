#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

// Which event loop takes the next connection, by the connections each has open: the first
// with fewer than a few, so that a few busy clients share a few loops that stay awake
// (waking a sleeping loop for every request costs more than serving several from one);
// past that, the one with the fewest. Safe from any thread.
class TLoopChoice {
public:
    explicit TLoopChoice(size_t loops) : FOpen(loops) {}

    size_t Next() const;
    void Opened(size_t loop) { FOpen[loop].fetch_add(1, std::memory_order_relaxed); }
    void Closed(size_t loop) { FOpen[loop].fetch_sub(1, std::memory_order_relaxed); }

private:
    std::vector<std::atomic<size_t>> FOpen;
};
