#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

// Which event loop takes the next connection. While the server is quiet, a few share a
// loop, so that a few busy clients keep a few loops awake (waking a sleeping loop for every
// request costs more than serving several from one); once there are more than a few for
// every loop, each loop in turn, so that a crowd coming and going spreads evenly. Safe from
// any thread.
class TLoopChoice {
public:
    explicit TLoopChoice(size_t loops) : FOpen(loops) {}

    size_t Next();
    void Opened(size_t loop);
    void Closed(size_t loop);

private:
    std::vector<std::atomic<size_t>> FOpen;
    std::atomic<size_t> FTotal = 0;
    std::atomic<size_t> FTurn = 0;
};
