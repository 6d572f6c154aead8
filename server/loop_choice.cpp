#include "loop_choice.h"

namespace {

// As many as one loop serves about as fast as when each has a loop of its own.
constexpr size_t SharedLoop = 4;

} // namespace

size_t TLoopChoice::Next() const {
    size_t fewest = 0;
    for (size_t loop = 0; loop < FOpen.size(); ++loop) {
        const size_t open = FOpen[loop].load(std::memory_order_relaxed);
        if (open < SharedLoop)
            return loop;
        if (open < FOpen[fewest].load(std::memory_order_relaxed))
            fewest = loop;
    }
    return fewest;
}
