#include "norr/http.h"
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

TEST_F(PinnedTrust, RefusesAnyOtherAuthority) {
    test::KeyAndCertificate other = test::MakeCertificateAuthority("Pinned Root");
    auto server = test::StartTlsServer(test::IssueServerCertificate(other));
    norr::THTTP http;
    std::u16string message = http.Get(server->Url("/hello"));
    EXPECT_EQ(http.StatusCode(), -1);
    EXPECT_FALSE(message.empty());
}

TEST_F(PinnedTrust, RefusesASelfSignedServer) {
    test::KeyAndCertificate self = test::MakeCertificateAuthority("127.0.0.1");
    auto server = test::StartTlsServer(self);
    norr::THTTP http;
    http.Get(server->Url("/hello"));
    EXPECT_EQ(http.StatusCode(), -1);
}

} // namespace
