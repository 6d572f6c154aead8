#include "tls_connection.h"

#include <cstdint>
#include <openssl/err.h>

namespace {

// A client may have the keys renewed this often on a connection. Each renewal costs a key
// derivation, and one that asks for the server's own a record too: a flood of them ends the
// connection instead of keeping its event loop busy until a time limit.
constexpr uintptr_t KeyUpdateLimit = 32;

// The count of the client's key updates, kept in the connection itself.
int KeyUpdatesIndex() {
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

uintptr_t KeyUpdates(const SSL* ssl) {
    return reinterpret_cast<uintptr_t>(SSL_get_ex_data(ssl, KeyUpdatesIndex()));
}

void CountKeyUpdates(int written, int, int type, const void* message, size_t size, SSL* ssl,
                     void*) {
    if (!written && type == SSL3_RT_HANDSHAKE && size > 0 &&
        *static_cast<const unsigned char*>(message) == SSL3_MT_KEY_UPDATE)
        SSL_set_ex_data(ssl, KeyUpdatesIndex(), reinterpret_cast<void*>(KeyUpdates(ssl) + 1));
}

} // namespace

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
    SSL_set_msg_callback(ssl, CountKeyUpdates);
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
    if (KeyUpdates(FSsl.get()) > KeyUpdateLimit) {
        ERR_clear_error();
        return TStatus::Ended;
    }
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
