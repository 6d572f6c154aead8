#pragma once

#include <chrono>

// How long the program's end waits for its workers once they are cancelled: a request notices
// its cancel within about a second.
inline constexpr std::chrono::milliseconds WorkersStopWait = std::chrono::seconds(2);

// Held by the program's entry for its whole run. As the program ends, every worker is cancelled
// and joined; should one still run after WorkersStopWait (a name lookup, say), the process ends
// at once with exit code 0 and runs no exit handler, which could otherwise tear a library's
// shared state down under that worker.
class TWorkersStop {
public:
    TWorkersStop() = default;
    ~TWorkersStop();
    TWorkersStop(const TWorkersStop&) = delete;
    TWorkersStop& operator=(const TWorkersStop&) = delete;
};
