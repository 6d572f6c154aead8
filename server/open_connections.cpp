/*
 * Keeps each connection's entry in one of three lists and moves it between them under one lock, so
 * the front of the waiting list is the next to be closed.
 */
#include "open_connections.h"

std::list<TOpenConnections::TEntry>& TOpenConnections::Of(TLine line) {
    return line == TLine::Waiting ? FWaiting : line == TLine::Busy ? FBusy : FClosing;
}

void TOpenConnections::MoveTo(TLine line, THandle connection) {
    if (connection->line == TLine::Closing)
        return;
    // Splicing relinks the node without copying it, so handles stay valid.
    Of(line).splice(Of(line).end(), Of(connection->line), connection);
    connection->line = line;
}

TOpenConnections::THandle TOpenConnections::Add(std::function<void()> close) {
    std::lock_guard guard(FLock);
    const auto added = FWaiting.insert(FWaiting.end(), TEntry{std::move(close)});
    // Closing entries no longer count, so each connection past the ceiling costs one other.
    if (FWaiting.size() + FBusy.size() > FCeiling) {
        const auto longest = FWaiting.begin(); // the new one when no other waits
        MoveTo(TLine::Closing, longest);
        // Called with FLock held: `close` must not call back into this object.
        longest->close();
    }
    return added;
}

void TOpenConnections::Busy(THandle connection) {
    std::lock_guard guard(FLock);
    MoveTo(TLine::Busy, connection);
}

void TOpenConnections::Waiting(THandle connection) {
    std::lock_guard guard(FLock);
    MoveTo(TLine::Waiting, connection);
}

void TOpenConnections::Remove(THandle connection) {
    std::lock_guard guard(FLock);
    Of(connection->line).erase(connection);
}
