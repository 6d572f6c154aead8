#pragma once

#include "server_config.h"

#include <memory>
#include <openssl/ssl.h>

struct TTlsContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
using TTlsContext = std::unique_ptr<SSL_CTX, TTlsContextFree>;

// The HTTPS listener's TLS settings with the configuration's certificate chain and key.
// Throws EServerConfig unless both load and belong together.
TTlsContext LoadTlsContext(const TServerConfig& config);
