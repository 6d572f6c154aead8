#pragma once

#include "answer_holder.h"
#include "http_exchange.h"
#include "open_connections.h"
#include "tls_context.h"

#include <chrono>
#include <memory>
#include <string>

// How long a connection may stay in each of its phases before it is closed, nginx's name
// for each beside it.
struct TPhaseLimits {
    // From connecting to the handshake's end (ssl_handshake_timeout).
    std::chrono::milliseconds handshake{5000};
    // A request: the first from the handshake's end, a later one from its first byte on the
    // wire, to its body's end (client_header_timeout and client_body_timeout).
    std::chrono::milliseconds request{10000};
    // An answer's way out (send_timeout).
    std::chrono::milliseconds send{10000};
    // A kept connection until its next request begins (keepalive_timeout).
    std::chrono::milliseconds keepalive{30000};
    // The closing alerts, both ways (lingering_timeout).
    std::chrono::milliseconds closing{5000};
};

// Where and how the listener serves.
struct TListenerSettings {
    std::string address; // an IP address or a host name
    int port = 0;        // 0: any free port
    size_t maxConnections = 1;
    unsigned threads = 1; // event loops
    TPhaseLimits limits;
    TExchangeLimits requests;
};

// Serves the answers in `answers` over HTTPS: every connection is a few objects on one of
// `threads` event loops, not a thread; a thread of its own accepts them and hands them to
// the loops in turn. Each phase of a connection has its time limit; past the ceiling of
// open connections, the one that has waited longest for its client is closed (see
// TOpenConnections).
class THttpsListener {
public:
    // Binds the listening socket; throws std::runtime_error when it cannot.
    THttpsListener(const TListenerSettings& settings, TTlsContext tls,
                   const TAnswerHolder& answers);
    ~THttpsListener();

    int Port() const;
    // New connections use `tls` from now on; open ones keep theirs. Safe from any thread.
    void SetTls(TTlsContext tls);
    // Serves until Stop: accepts on the calling thread, with a thread for each event loop.
    void Run();
    // Ends Run; safe from any thread, also before Run.
    void Stop();

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
