#include "norr/http.h"
#include "proxy_environment.h"
#include "tls_server.h"

#include <gtest/gtest.h>

namespace {

// A certificate from an authority the system does not know is refused: no way around it.
TEST(SystemStore, RefusesAnUnknownAuthority) {
    test::ClearProxyEnvironment();
    test::KeyAndCertificate authority = test::MakeCertificateAuthority("Veilgate Test Root");
    test::ExpectRefused(test::IssueServerCertificate(authority));
}

} // namespace
