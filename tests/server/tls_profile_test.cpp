// The TLS veilgate-server speaks, as an outside scanner finds it: TLS 1.2 and 1.3 with forward
// secrecy and AEAD alone, X25519 first, and no session that a client could resume.
#include "server_process.h"
#include "tls_probe.h"

#include <gtest/gtest.h>

namespace {

class TlsProfileTest : public ConfigFolderTest {};

TEST_F(TlsProfileTest, TakesForwardSecretAeadSuitesAloneAndKeepsNoSession) {
    TServerProcess server({Config("")});
    const int port = server.ListeningPort();
    ASSERT_GT(port, 0);

    ExpectTheServersTls(port);
}

} // namespace
