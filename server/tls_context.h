#pragma once

#include "server_config.h"

#include <memory>
#include <openssl/ssl.h>
#include <string>

struct TTlsContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
using TTlsContext = std::unique_ptr<SSL_CTX, TTlsContextFree>;

// The bytes of the certificate and key files, to tell a renewed pair from the running one.
struct TTlsFiles {
    std::string cert;
    std::string key;
    bool operator==(const TTlsFiles&) const = default;
};
// Throws EServerConfig when either cannot be read or is no regular file.
TTlsFiles ReadTlsFiles(const TServerConfig& config);

// The HTTPS listener's TLS settings with the certificate chain and key read as `files` (the
// configuration's, whose paths name them in messages). Throws EServerConfig unless both load
// and belong together.
TTlsContext LoadTlsContext(const TServerConfig& config, const TTlsFiles& files);
