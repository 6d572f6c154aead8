#pragma once

#include <cstddef>
#include <memory>
#include <openssl/ssl.h>
#include <optional>

// The server's side of one connection's TLS, read from and written to the non-blocking
// socket by OpenSSL itself: no buffer of ours stands between them, and OpenSSL's own are
// given back whenever nothing is pending (SSL_MODE_RELEASE_BUFFERS), so a quiet
// connection holds no record buffer at all. Nothing here waits: a step that needs the
// socket readable or writable says so, and is called again once it is.
class TTlsConnection {
public:
    enum class TStatus {
        Done,
        WantRead,  // call again once the socket is readable
        WantWrite, // call again once the socket is writable
        Ended,     // the client closed, or TLS failed: the connection is over
    };
    struct TRead {
        TStatus status;
        size_t bytes = 0;
    };

    // A server connection with `context`'s settings on `socket` (which stays the caller's
    // to close, after this is gone); none when OpenSSL cannot make one.
    static std::optional<TTlsConnection> Open(SSL_CTX* context, int socket);

    TStatus Handshake();
    // Some of the client's bytes, at most `size`.
    TRead Read(char* into, size_t size);
    // All `size` bytes; after WantRead or WantWrite, call again with the same bytes.
    TStatus Write(const char* from, size_t size);
    // Sends the closing alert and takes the client's: Done once both have passed.
    TStatus Shutdown();
    // Whether bytes of the client's have come and wait inside OpenSSL, a part of a record
    // among them, which no readiness of the socket would announce.
    bool Pending() const;

private:
    struct TFree {
        void operator()(SSL* ssl) const { SSL_free(ssl); }
    };
    explicit TTlsConnection(SSL* ssl) : FSsl(ssl) {}
    TStatus StatusOf(int result) const;

    std::unique_ptr<SSL, TFree> FSsl;
};
