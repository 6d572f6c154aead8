#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <httplib.h>
#include <optional>
#include <string>

// veilgate-server (VEILGATE_SERVER_PROGRAM) as the tests run it, with the test certificate in
// TLS_DIR (server.crt, server.key, and ca.crt, its CA).

// Has the process started by `process` receive SIGTERM when the test program dies, so that a
// test that crashes leaves no server running; `inChild` runs in the child before its program.
void EndWithTheTest(QProcess& process, std::function<void()> inChild = {});

// veilgate-server run by a test; ended (and waited for) when the object dies.
class TServerProcess {
public:
    explicit TServerProcess(const QStringList& arguments, std::function<void()> inChild = {});
    ~TServerProcess();

    // The port from the "listening on" line, -1 when the server ended or stayed silent.
    int ListeningPort();
    // The log's next line, empty when none came within 10 s.
    std::string NextLogLine();
    // Reads and drops the log for `duration`, so that a busy server never waits on a full pipe
    // while the test does something else; the bytes dropped.
    qint64 DiscardLogFor(std::chrono::milliseconds duration);
    // Waits for the end; the exit code, or -1 for a crash or no end within 10 s.
    int ExitCode();
    qint64 Pid() const { return FProcess.processId(); }
    std::string StandardError() { return FProcess.readAllStandardError().toStdString(); }

private:
    QProcess FProcess;
};

// GET of `path` on 127.0.0.1:`port` over HTTPS, trusting only the test CA, within `limit` to
// connect and `limit` for each read; `userVersion` is sent as "User-Version" when given.
httplib::Result GetAnswer(int port, const std::optional<std::string>& userVersion,
                          const std::string& path = "/api.init.php",
                          std::chrono::seconds limit = std::chrono::seconds(30));

// The output and exit code of veilgate-server run to its end with `arguments`.
struct TRunResult {
    int exitCode;
    std::string out;
    std::string err;
};
TRunResult RunServerProgram(const QStringList& arguments);

// A folder of the test's own, for a configuration and the files it names.
class ConfigFolderTest : public testing::Test {
protected:
    void WriteFile(const QString& name, const QByteArray& bytes);

    // Writes server.conf: `settings`, then 127.0.0.1 with a free port and, unless the settings
    // name their own, the test certificate; its path.
    QString Config(const std::string& settings, bool testCertificate = true);

    QTemporaryDir folder;
};
