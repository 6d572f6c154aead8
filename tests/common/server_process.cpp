#include "server_process.h"

#include <QFile>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int LogPipeSize = 1024 * 1024; // the most an unprivileged process may ask for

} // namespace

void EndWithTheTest(QProcess& process, std::function<void()> inChild) {
    process.setChildProcessModifier([inChild = std::move(inChild)] {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (inChild)
            inChild();
    });
}

TServerProcess::TServerProcess(const QStringList& arguments, std::function<void()> inChild) {
    EndWithTheTest(FProcess, [inChild = std::move(inChild)] {
        // The log is read only when a test asks for a line: room for what a flood of refused
        // requests writes meanwhile, which a full pipe would hold the server up on.
        fcntl(STDOUT_FILENO, F_SETPIPE_SZ, LogPipeSize);
        if (inChild)
            inChild();
    });
    FProcess.start(VEILGATE_SERVER_PROGRAM, arguments);
    FProcess.waitForStarted();
}

TServerProcess::~TServerProcess() {
    if (FProcess.state() == QProcess::NotRunning)
        return;
    FProcess.terminate();
    if (!FProcess.waitForFinished(5000)) {
        FProcess.kill();
        FProcess.waitForFinished();
    }
}

int TServerProcess::ListeningPort() {
    const auto line = QByteArray::fromStdString(NextLogLine());
    if (!line.startsWith("listening on "))
        return -1;
    return line.mid(line.lastIndexOf(':') + 1).toInt();
}

std::string TServerProcess::NextLogLine() {
    while (!FProcess.canReadLine())
        if (!FProcess.waitForReadyRead(10000))
            return {};
    return FProcess.readLine().trimmed().toStdString();
}

qint64 TServerProcess::DiscardLogFor(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    qint64 dropped = 0;
    for (auto now = std::chrono::steady_clock::now(); now < end;
         now = std::chrono::steady_clock::now()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
        FProcess.waitForReadyRead(static_cast<int>(left.count()) + 1);
        dropped += FProcess.readAllStandardOutput().size();
    }
    return dropped;
}

int TServerProcess::ExitCode() {
    if (!FProcess.waitForFinished(10000) || FProcess.exitStatus() != QProcess::NormalExit)
        return -1;
    return FProcess.exitCode();
}

httplib::Result GetAnswer(int port, const std::optional<std::string>& userVersion,
                          const std::string& path, std::chrono::seconds limit) {
    httplib::SSLClient client("127.0.0.1", port);
    client.set_ca_cert_path(TLS_DIR "/ca.crt");
    client.enable_server_certificate_verification(true);
    client.set_connection_timeout(limit);
    client.set_read_timeout(limit);
    httplib::Headers headers;
    if (userVersion)
        headers.emplace("User-Version", *userVersion);
    return client.Get(path.c_str(), headers);
}

TRunResult RunServerProgram(const QStringList& arguments) {
    QProcess process;
    EndWithTheTest(process);
    process.start(VEILGATE_SERVER_PROGRAM, arguments);
    const bool ended = process.waitForFinished(30000);
    if (!ended)
        process.kill();
    return {ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

void ConfigFolderTest::WriteFile(const QString& name, const QByteArray& bytes) {
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString ConfigFolderTest::Config(const std::string& settings, bool testCertificate) {
    const std::string tls = TLS_DIR;
    std::string text = settings + "address = 127.0.0.1\nport = 0\n";
    if (testCertificate)
        text += "cert = " + tls + "/server.crt\nkey = " + tls + "/server.key\n";
    WriteFile("server.conf", QByteArray::fromStdString(text));
    return folder.filePath("server.conf");
}
