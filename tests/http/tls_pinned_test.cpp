#include "norr/http.h"
#include "proxy_environment.h"
#include "tls_server.h"

#include <gtest/gtest.h>

namespace {

// Trust goes to one authority of the program's own, made before the first request.
class PinnedTrust : public testing::Test {
protected:
    static void SetUpTestSuite() {
        test::ClearProxyEnvironment();
        Trusted = new test::KeyAndCertificate(test::MakeCertificateAuthority("Pinned Root"));
        norr::TrustOnlyCertificates(test::PemOf(Trusted->certificate.get()));
    }
    static void TearDownTestSuite() { delete Trusted; }

    static inline test::KeyAndCertificate* Trusted = nullptr;
};

TEST_F(PinnedTrust, AcceptsTheTrustedAuthoritysServerOverAndOver) {
    auto server = test::StartTlsServer(test::IssueServerCertificate(*Trusted));
    // Clients close their kept-alive connections before the server stops.
    norr::THTTP first;
    EXPECT_EQ(first.Get(server->Url("/hello")), u"secure");
    EXPECT_EQ(first.StatusCode(), 200);
    norr::THTTP second;
    EXPECT_EQ(second.Get(server->Url("/hello")), u"secure");
}

TEST_F(PinnedTrust, RefusesAnyOtherAuthorityOrASelfSignedServer) {
    // Same name as the trusted one: only the key tells them apart.
    test::ExpectRefused(
        test::IssueServerCertificate(test::MakeCertificateAuthority("Pinned Root")));
    test::ExpectRefused(test::MakeCertificateAuthority("127.0.0.1"));
}

} // namespace
