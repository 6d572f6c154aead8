#include "tls_probe.h"

#include "raw_tls_client.h"

#include <gtest/gtest.h>
#include <memory>
#include <openssl/ssl.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <utility>

namespace {

struct TFreeContext {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
using TContext = std::unique_ptr<SSL_CTX, TFreeContext>;

// A client that takes whatever it is offered: old protocols and suites included, the
// certificate unchecked.
TContext AnyClient() {
    TContext context(SSL_CTX_new(TLS_client_method()));
    SSL_CTX_set_security_level(context.get(), 0);
    SSL_CTX_set_min_proto_version(context.get(), 0);
    SSL_CTX_set_max_proto_version(context.get(), 0);
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_NONE, nullptr);
    return context;
}

int Connect(int port) {
    const int socket = OpenIdleConnection(port);
    const timeval limit{10, 0};
    if (socket >= 0)
        setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return socket;
}

// One connection of `context` to the server; `inspect` sees it after a handshake that worked
// (it may go on with the connection). Whether the handshake worked.
template <class Inspect>
bool Handshake(SSL_CTX* context, int port, Inspect inspect, SSL_SESSION* session = nullptr) {
    const int socket = Connect(port);
    if (socket < 0)
        return false;
    SSL* ssl = SSL_new(context);
    SSL_set_fd(ssl, socket);
    if (session)
        SSL_set_session(ssl, session);
    const bool shaken = SSL_connect(ssl) == 1;
    if (shaken)
        inspect(ssl);
    SSL_shutdown(ssl);
    SSL_free(ssl);
    ::close(socket);
    return shaken;
}

bool Handshake(SSL_CTX* context, int port) {
    return Handshake(context, port, [](SSL*) {});
}

// A request and its whole answer, after which a TLS 1.3 server has sent its tickets, if any.
void Exchange(SSL* ssl) {
    const std::string request = "GET /api.init.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Connection: close\r\n\r\n";
    SSL_write(ssl, request.data(), static_cast<int>(request.size()));
    char buffer[4096];
    while (SSL_read(ssl, buffer, sizeof buffer) > 0) {
    }
}

// The TLS 1.2 suites the server takes, of all this OpenSSL knows, by OpenSSL's names.
std::set<std::string> AcceptedTls12Suites(int port) {
    const auto all = AnyClient();
    SSL_CTX_set_cipher_list(all.get(), "ALL:COMPLEMENTOFALL:@SECLEVEL=0");
    std::set<std::string> accepted;
    const auto* ciphers = SSL_CTX_get_ciphers(all.get());
    for (int i = 0; i < sk_SSL_CIPHER_num(ciphers); ++i) {
        const SSL_CIPHER* cipher = sk_SSL_CIPHER_value(ciphers, i);
        const std::string name = SSL_CIPHER_get_name(cipher);
        if (name.starts_with("TLS_")) // TLS 1.3's, which the cipher list does not choose
            continue;
        const auto one = AnyClient();
        SSL_CTX_set_max_proto_version(one.get(), TLS1_2_VERSION);
        if (SSL_CTX_set_cipher_list(one.get(), (name + ":@SECLEVEL=0").c_str()) == 1 &&
            Handshake(one.get(), port))
            accepted.insert(name);
    }
    return accepted;
}

// The TLS 1.3 suites it takes, of all five.
std::set<std::string> AcceptedTls13Suites(int port) {
    std::set<std::string> accepted;
    for (const char* suite :
         {"TLS_AES_128_GCM_SHA256", "TLS_AES_256_GCM_SHA384", "TLS_CHACHA20_POLY1305_SHA256",
          "TLS_AES_128_CCM_SHA256", "TLS_AES_128_CCM_8_SHA256"}) {
        const auto one = AnyClient();
        SSL_CTX_set_min_proto_version(one.get(), TLS1_3_VERSION);
        if (SSL_CTX_set_ciphersuites(one.get(), suite) == 1 && Handshake(one.get(), port))
            accepted.insert(suite);
    }
    return accepted;
}

// The protocol versions it takes, from TLS 1.0 to 1.3 ("TLSv1.2" ...).
std::set<std::string> AcceptedVersions(int port) {
    std::set<std::string> accepted;
    for (const int version : {TLS1_VERSION, TLS1_1_VERSION, TLS1_2_VERSION, TLS1_3_VERSION}) {
        const auto one = AnyClient();
        SSL_CTX_set_cipher_list(one.get(), "ALL:@SECLEVEL=0");
        SSL_CTX_set_min_proto_version(one.get(), version);
        SSL_CTX_set_max_proto_version(one.get(), version);
        Handshake(one.get(), port, [&](SSL* ssl) { accepted.insert(SSL_get_version(ssl)); });
    }
    return accepted;
}

// The group of the key exchange with a TLS 1.2 client that prefers P-384 and offers X25519
// too: the server's own preference.
std::string KeyExchangeGroup(int port) {
    const auto client = AnyClient();
    SSL_CTX_set_max_proto_version(client.get(), TLS1_2_VERSION);
    SSL_CTX_set1_groups_list(client.get(), "P-384:X25519");
    std::string group;
    Handshake(client.get(), port, [&](SSL* ssl) {
        if (const char* name = SSL_group_to_name(ssl, SSL_get_negotiated_group(ssl)))
            group = name;
    });
    return group;
}

// The sessions a server hands out with a ticket, and the last one it handed out at all.
thread_local int Tickets = 0;
thread_local SSL_SESSION* Last = nullptr;

int Received(SSL*, SSL_SESSION* session) {
    Tickets += SSL_SESSION_has_ticket(session);
    SSL_SESSION_free(Last);
    Last = session;
    return 1; // kept
}

// What one exchange of a request and its answer brings a client of `version`, and whether a
// second connection that offers the first one's session resumes it.
struct TSessionReuse {
    int tickets = -1; // session tickets the server sent
    bool resumed = false;
};

TSessionReuse SessionReuse(int port, int version) {
    const auto client = AnyClient();
    SSL_CTX_set_min_proto_version(client.get(), version);
    SSL_CTX_set_max_proto_version(client.get(), version);
    SSL_CTX_set_session_cache_mode(client.get(),
                                   SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL);
    SSL_CTX_sess_set_new_cb(client.get(), Received);
    Tickets = 0;
    Last = nullptr;
    TSessionReuse reuse;
    if (!Handshake(client.get(), port, Exchange))
        return reuse;
    reuse.tickets = Tickets;
    // A session ID, or a ticket: either would let a later connection skip the handshake.
    if (SSL_SESSION* offered = std::exchange(Last, nullptr)) {
        Handshake(
            client.get(), port, [&](SSL* ssl) { reuse.resumed = SSL_session_reused(ssl) == 1; },
            offered);
        SSL_SESSION_free(offered);
    }
    return reuse;
}

} // namespace

void ExpectTheServersTls(int port) {
    EXPECT_EQ(AcceptedTls12Suites(port),
              (std::set<std::string>{"ECDHE-RSA-AES128-GCM-SHA256", "ECDHE-RSA-AES256-GCM-SHA384",
                                     "ECDHE-RSA-CHACHA20-POLY1305"}));
    EXPECT_EQ(AcceptedTls13Suites(port),
              (std::set<std::string>{"TLS_AES_128_GCM_SHA256", "TLS_AES_256_GCM_SHA384",
                                     "TLS_CHACHA20_POLY1305_SHA256"}));
    EXPECT_EQ(AcceptedVersions(port), (std::set<std::string>{"TLSv1.2", "TLSv1.3"}));
    EXPECT_EQ(KeyExchangeGroup(port), "x25519");
    for (const int version : {TLS1_2_VERSION, TLS1_3_VERSION}) {
        const auto reuse = SessionReuse(port, version);
        EXPECT_EQ(reuse.tickets, 0) << version;
        EXPECT_FALSE(reuse.resumed) << version;
    }
}
