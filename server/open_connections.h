#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <mutex>

// The open connections, the one that has gone longest without a finished exchange first.
// Past the ceiling, a new connection has that one closed: idle and trickling clients
// cannot hold every place. Safe from any thread.
class TOpenConnections {
    struct TEntry;

public:
    using THandle = std::list<TEntry>::iterator;

    explicit TOpenConnections(size_t ceiling) : FCeiling(ceiling) {}

    // Takes in a connection; `close` is how it is asked to close (it may be called from
    // another connection's thread, before Remove).
    THandle Add(std::function<void()> close);
    // The connection has finished an exchange: it goes to the end of the line.
    void Finished(THandle connection);
    // The connection has closed.
    void Remove(THandle connection);
    size_t Count() const;

private:
    struct TEntry {
        std::function<void()> close;
        bool closing = false;
    };
    const size_t FCeiling;
    mutable std::mutex FLock;
    std::list<TEntry> FOpen;    // oldest exchange first
    std::list<TEntry> FClosing; // asked to close, not yet closed
};
