#pragma once

#include "loopback_server.h"
#include "test_certificates.h"

#include <memory>

namespace test {

// An HTTPS server on loopback with the given certificate, answering "/hello" with "secure".
std::unique_ptr<LoopbackServer> StartTlsServer(const KeyAndCertificate& identity);

// Expects a THTTP to fail against a server with this certificate, with a message, before
// any request reached the server.
void ExpectRefused(const KeyAndCertificate& identity);

} // namespace test
