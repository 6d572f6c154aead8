#include "tls_context.h"

#include "regular_file.h"

TTlsContext LoadTlsContext(const TServerConfig& config) {
    TTlsContext context(SSL_CTX_new(TLS_server_method()));
    if (!context)
        throw EServerConfig("cannot set up TLS");
    SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
    // Read buffers are given back while a connection waits: idle connections stay small.
    SSL_CTX_set_mode(context.get(), SSL_MODE_RELEASE_BUFFERS);
    SSL_CTX_set_options(context.get(), SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
    if (SSL_CTX_use_certificate_chain_file(context.get(), config.cert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context.get(), config.key.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(context.get()) != 1)
        throw EServerConfig("cannot use the certificate " + config.cert.string() +
                            " with the key " + config.key.string());
    return context;
}

TTlsFiles ReadTlsFiles(const TServerConfig& config) {
    return {ReadRegularFile(config.cert, "certificate"), ReadRegularFile(config.key, "key")};
}
