#include "loop_choice.h"

namespace {

// As many as one loop serves about as fast as when each has a loop of its own.
constexpr size_t SharedLoop = 4;

} // namespace

size_t TLoopChoice::Next() {
    if (FTotal.load(std::memory_order_relaxed) < SharedLoop * FOpen.size())
        for (size_t loop = 0; loop < FOpen.size(); ++loop)
            if (FOpen[loop].load(std::memory_order_relaxed) < SharedLoop)
                return loop;
    return FTurn.fetch_add(1, std::memory_order_relaxed) % FOpen.size();
}

void TLoopChoice::Opened(size_t loop) {
    FOpen[loop].fetch_add(1, std::memory_order_relaxed);
    FTotal.fetch_add(1, std::memory_order_relaxed);
}

void TLoopChoice::Closed(size_t loop) {
    FOpen[loop].fetch_sub(1, std::memory_order_relaxed);
    FTotal.fetch_sub(1, std::memory_order_relaxed);
}
