#include "tls_server.h"

namespace test {

std::unique_ptr<LoopbackServer> StartTlsServer(const KeyAndCertificate& identity) {
    auto server = std::make_unique<LoopbackServer>(
        std::make_unique<httplib::SSLServer>(identity.certificate.get(), identity.key.get()),
        "https");
    server->Handle("/hello", [](const httplib::Request&, httplib::Response& response) {
        SetVerbatimContent(response, "secure", "text/plain");
    });
    server->Start();
    return server;
}

} // namespace test
