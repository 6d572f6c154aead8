/*
 * Starts HTTPS servers on loopback with a given key and certificate, and checks that THTTP turns
 * such a server down. The route is set before the server starts, and the caller owns the running
 * server and must keep it while requests go to it.
 */
#include "tls_server.h"

#include "norr/http.h"

#include <gtest/gtest.h>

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

void ExpectRefused(const KeyAndCertificate& identity) {
    auto server = StartTlsServer(identity);
    norr::THTTP http;
    std::u16string message = http.Get(server->Url("/hello"));
    EXPECT_EQ(http.StatusCode(), -1);
    EXPECT_FALSE(message.empty());
    // Nothing recorded means that the connection failed before the request was handed over.
    EXPECT_TRUE(server->Received().empty());
}

} // namespace test
