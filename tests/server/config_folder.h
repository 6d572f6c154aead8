#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

// A folder of the test's own, for a configuration and the files it names.
class ConfigFolderTest : public testing::Test {
protected:
    void WriteFile(const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Writes server.conf: `settings`, then 127.0.0.1 with a free port and the test certificate;
    // its path.
    QString Config(const std::string& settings) {
        const std::string tls = TLS_DIR;
        WriteFile("server.conf",
                  QByteArray::fromStdString(settings + "address = 127.0.0.1\nport = 0\ncert = " +
                                            tls + "/server.crt\nkey = " + tls + "/server.key\n"));
        return folder.filePath("server.conf");
    }

    QTemporaryDir folder;
};
