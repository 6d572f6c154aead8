#include "norr/http.h"
#include "tls_server.h"

#include <gtest/gtest.h>

namespace {

// A certificate from an authority the system does not know is refused: no way around it.
TEST(SystemStore, RefusesAnUnknownAuthority) {
    test::ClearProxyEnvironment();
    test::KeyAndCertificate authority = test::MakeCertificateAuthority("Veilgate Test Root");
    auto server = test::StartTlsServer(test::IssueServerCertificate(authority));
    norr::THTTP http;
    std::u16string message = http.Get(server->Url("/hello"));
    EXPECT_EQ(http.StatusCode(), -1);
    EXPECT_FALSE(message.empty());
    EXPECT_TRUE(server->Received().empty());
}

} // namespace
