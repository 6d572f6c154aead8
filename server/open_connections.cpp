/*
 * Keeps connections ordered by their last finished exchange and asks the front one to close when a
 * newcomer exceeds the ceiling. Entries move by splicing, which keeps every handle valid until
 * Remove.
 */
#include "open_connections.h"

TOpenConnections::THandle TOpenConnections::Add(std::function<void()> close) {
    std::lock_guard guard(FLock);
    const auto added = FOpen.insert(FOpen.end(), TEntry{std::move(close)});
    if (FOpen.size() > FCeiling) {
        const auto oldest = FOpen.begin();
        oldest->closing = true;
        FClosing.splice(FClosing.end(), FOpen, oldest);
        // Runs with the lock held, so `close` must not call back into this object on the same
        // thread.
        oldest->close();
    }
    return added;
}

void TOpenConnections::Finished(THandle connection) {
    std::lock_guard guard(FLock);
    // An entry already asked to close stays in its own list, outside the count.
    if (!connection->closing)
        FOpen.splice(FOpen.end(), FOpen, connection);
}

void TOpenConnections::Remove(THandle connection) {
    std::lock_guard guard(FLock);
    (connection->closing ? FClosing : FOpen).erase(connection);
}

size_t TOpenConnections::Count() const {
    std::lock_guard guard(FLock);
    return FOpen.size();
}
