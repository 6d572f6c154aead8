#pragma once

#include <chrono>

// How long the program's end waits for its workers once they are cancelled: a request notices
// its cancel within about a second.
inline constexpr std::chrono::milliseconds WorkersStopWait = std::chrono::seconds(2);

// Held by the program's entry for its whole run. As the program ends, every worker is cancelled
// and joined, so that no exit handler tears a library's shared state down under one. Should a
// worker still run after WorkersStopWait (a name lookup), the process ends at
// once with exit code 0 (EndProcessAtOnce): on Linux no exit handler runs, and on Windows the
// system ends the other threads before any library hears of the exit.
class TWorkersStop {
public:
    TWorkersStop() = default;
    ~TWorkersStop();
    TWorkersStop(const TWorkersStop&) = delete;
    TWorkersStop& operator=(const TWorkersStop&) = delete;
};
