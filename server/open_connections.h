#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <mutex>

// The open connections in two lines: those waiting for their client (connected and silent,
// or kept after an answer for the next request), the longest waiting first, and those whose
// handshake or request is under way. Past the ceiling, a new connection has the longest
// waiting one closed, never one in the middle of an exchange (which its own time limits
// end); when none waits, the new one itself is closed. Safe from any thread.
class TOpenConnections {
    struct TEntry;

public:
    using THandle = std::list<TEntry>::iterator;

    explicit TOpenConnections(size_t ceiling) : FCeiling(ceiling) {}

    // Takes in a connection, waiting for its client's first bytes; `close` is how it is
    // asked to close (it may be called from another connection's thread, before Remove).
    THandle Add(std::function<void()> close);
    // The client has begun a handshake or a request.
    void Busy(THandle connection);
    // The connection waits for its client's next request, at the end of the line.
    void Waiting(THandle connection);
    // The connection has closed.
    void Remove(THandle connection);

private:
    enum class TLine { Waiting, Busy, Closing };
    struct TEntry {
        std::function<void()> close;
        TLine line = TLine::Waiting;
    };
    std::list<TEntry>& Of(TLine line);
    void MoveTo(TLine line, THandle connection);

    const size_t FCeiling;
    std::mutex FLock;
    std::list<TEntry> FWaiting; // the longest waiting first
    std::list<TEntry> FBusy;
    std::list<TEntry> FClosing; // asked to close, not yet closed
};
