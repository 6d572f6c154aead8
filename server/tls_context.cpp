#include "tls_context.h"

#include "regular_file.h"
#include "tls_profile.h"

#include <openssl/err.h>
#include <openssl/pem.h>

namespace {

struct TBioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using TBio = std::unique_ptr<BIO, TBioFree>;

TBio MemoryBio(const std::string& bytes) {
    return TBio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
}

// The leaf certificate, then every certificate after it as its chain, as a chain file is read.
bool UseCertificateChain(SSL_CTX* context, const std::string& pem) {
    const auto bio = MemoryBio(pem);
    X509* leaf = bio ? PEM_read_bio_X509_AUX(bio.get(), nullptr, nullptr, nullptr) : nullptr;
    const bool used = leaf != nullptr && SSL_CTX_use_certificate(context, leaf) == 1 &&
                      SSL_CTX_clear_chain_certs(context) == 1;
    X509_free(leaf);
    if (!used)
        return false;
    while (X509* next = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr))
        if (SSL_CTX_add0_chain_cert(context, next) != 1) {
            X509_free(next);
            return false;
        }
    // The end of the file is an error to OpenSSL's reader; any other is a broken certificate.
    const auto last = ERR_peek_last_error();
    if (ERR_GET_LIB(last) == ERR_LIB_PEM && ERR_GET_REASON(last) == PEM_R_NO_START_LINE)
        ERR_clear_error();
    return ERR_peek_error() == 0;
}

bool UsePrivateKey(SSL_CTX* context, const std::string& pem) {
    const auto bio = MemoryBio(pem);
    EVP_PKEY* key =
        bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, SSL_CTX_get_default_passwd_cb(context),
                                      SSL_CTX_get_default_passwd_cb_userdata(context))
            : nullptr;
    const bool used = key != nullptr && SSL_CTX_use_PrivateKey(context, key) == 1;
    EVP_PKEY_free(key);
    return used;
}

} // namespace

TTlsContext LoadTlsContext(const TServerConfig& config, const TTlsFiles& files) {
    TTlsContext context(SSL_CTX_new(TLS_server_method()));
    if (!context)
        throw EServerConfig("cannot set up TLS");
    // Read buffers are given back while a connection waits: idle connections stay small.
    SSL_CTX_set_mode(context.get(), SSL_MODE_RELEASE_BUFFERS);
    // The server's order of groups and suites, so that X25519 is taken whenever offered.
    SSL_CTX_set_options(context.get(), SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE |
                                           SSL_OP_NO_TICKET);
    // No client ever comes back with a session: none is kept, no ticket is sent.
    SSL_CTX_set_session_cache_mode(context.get(), SSL_SESS_CACHE_OFF);
    ERR_clear_error();
    const bool profiled = SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION) == 1 &&
                          SSL_CTX_set_num_tickets(context.get(), 0) == 1 &&
                          SSL_CTX_set_cipher_list(context.get(), TlsCiphers) == 1 &&
                          SSL_CTX_set_ciphersuites(context.get(), TlsCiphersuites) == 1 &&
                          SSL_CTX_set1_groups_list(context.get(), TlsGroups) == 1;
    if (!profiled) {
        ERR_clear_error();
        throw EServerConfig("cannot set up TLS: this OpenSSL lacks a suite or group it needs");
    }
    const bool loaded = UseCertificateChain(context.get(), files.cert) &&
                        UsePrivateKey(context.get(), files.key) &&
                        SSL_CTX_check_private_key(context.get()) == 1;
    ERR_clear_error();
    if (!loaded)
        throw EServerConfig("cannot use the certificate " + config.cert.string() +
                            " with the key " + config.key.string());
    return context;
}

TTlsFiles ReadTlsFiles(const TServerConfig& config) {
    return {ReadRegularFile(config.cert, "certificate"), ReadRegularFile(config.key, "key")};
}
