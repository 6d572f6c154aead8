#include "tls_connection.h"

#include <openssl/err.h>

std::optional<TTlsConnection> TTlsConnection::Open(SSL_CTX* context, int socket) {
    SSL* ssl = SSL_new(context);
    if (!ssl)
        return std::nullopt;
    TTlsConnection connection(ssl);
    // A socket BIO on the descriptor, which it leaves open when it goes.
    if (SSL_set_fd(ssl, socket) != 1)
        return std::nullopt;
    SSL_set_accept_state(ssl);
    // What has come is read at once, a whole request in one read from the socket as a rule;
    // the rest waits in OpenSSL's buffer (see Pending).
    SSL_set_read_ahead(ssl, 1);
    return connection;
}

// Each call starts with an empty error queue: SSL_get_error reads it, and it is the
// thread's, shared by every connection of the event loop.
TTlsConnection::TStatus TTlsConnection::Handshake() {
    ERR_clear_error();
    return StatusOf(SSL_do_handshake(FSsl.get()));
}

TTlsConnection::TRead TTlsConnection::Read(char* into, size_t size) {
    ERR_clear_error();
    size_t read = 0;
    const int result = SSL_read_ex(FSsl.get(), into, size, &read);
    return {StatusOf(result), read};
}

TTlsConnection::TStatus TTlsConnection::Write(const char* from, size_t size) {
    ERR_clear_error();
    size_t written = 0;
    return StatusOf(SSL_write_ex(FSsl.get(), from, size, &written));
}

TTlsConnection::TStatus TTlsConnection::Shutdown() {
    ERR_clear_error();
    int result = SSL_shutdown(FSsl.get());
    if (result == 0) // ours has gone: now the client's
        result = SSL_shutdown(FSsl.get());
    return StatusOf(result);
}

bool TTlsConnection::Pending() const {
    return SSL_has_pending(FSsl.get()) == 1;
}

TTlsConnection::TStatus TTlsConnection::StatusOf(int result) const {
    if (result == 1)
        return TStatus::Done;
    switch (SSL_get_error(FSsl.get(), result)) {
    case SSL_ERROR_WANT_READ:
        return TStatus::WantRead;
    case SSL_ERROR_WANT_WRITE:
        return TStatus::WantWrite;
    default:
        ERR_clear_error();
        return TStatus::Ended;
    }
}
