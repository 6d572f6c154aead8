#pragma once

#include "answer_holder.h"
#include "open_connections.h"
#include "tls_context.h"

#include <memory>
#include <string>

// Where and how the listener serves.
struct TListenerSettings {
    std::string address; // an IP address or a host name
    int port = 0;        // 0: any free port
    size_t maxConnections = 1;
    unsigned threads = 1;
};

// Serves the answers in `answers` over HTTPS: every connection is a few objects on one of
// `threads` event loops, not a thread. The handshake, each request and each answer have
// their own time limits; past the ceiling of open connections, the one that has waited
// longest for its client is closed (see TOpenConnections).
class THttpsListener {
public:
    // Binds the listening socket; throws std::runtime_error when it cannot.
    THttpsListener(const TListenerSettings& settings, TTlsContext tls,
                   const TAnswerHolder& answers);
    ~THttpsListener();

    int Port() const;
    // New connections use `tls` from now on; open ones keep theirs. Safe from any thread.
    void SetTls(TTlsContext tls);
    // Serves until Stop, on the calling thread and threads - 1 more.
    void Run();
    // Ends Run; safe from any thread, also before Run.
    void Stop();

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
