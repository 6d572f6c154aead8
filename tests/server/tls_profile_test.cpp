// The TLS veilgate-server speaks, as an outside scanner finds it: TLS 1.2 and 1.3 with forward
// secrecy and AEAD alone, X25519 first, and no session that a client could resume.
#include "server_process.h"
#include "tls_probe.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(TlsProfileTest, TakesForwardSecretAeadSuitesAloneAndKeepsNoSession) {
    QTemporaryDir folder;
    QFile config(folder.filePath("server.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("address = 127.0.0.1\nport = 0\ncert = " TLS_DIR "/server.crt\nkey = " TLS_DIR
                 "/server.key\n");
    config.close();
    TServerProcess server({config.fileName()});
    const int port = server.ListeningPort();
    ASSERT_GT(port, 0);

    ExpectTheServersTls(port);
}

} // namespace
