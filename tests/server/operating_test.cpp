// veilgate-server as an operator runs it: a log reader that goes away, certificates renewed
// in place, a configuration file that is no file.
#include "server_process.h"

#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string TlsDir = TLS_DIR;

class OperatingTest : public testing::Test {
protected:
    QString Config(const std::string& settings) {
        QFile file(folder.filePath("server.conf"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(settings + "address = 127.0.0.1\nport = 0\n"));
        return file.fileName();
    }

    QTemporaryDir folder;
};

// The first line a pipe carries, read a byte at a time so that nothing after it is taken.
std::string FirstLine(int pipe) {
    std::string line;
    char c = 0;
    while (::read(pipe, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

// As `veilgate-server CONFIG | head -n 1`: the log's reader reads the first line and goes.
TEST_F(OperatingTest, GoesOnServingWhenTheLogsReaderHasGone) {
    int log[2];
    ASSERT_EQ(::pipe2(log, O_CLOEXEC), 0);
    QProcess server;
    EndWithTheTest(server, [&log] { ::dup2(log[1], STDOUT_FILENO); });
    server.start(VEILGATE_SERVER_PROGRAM,
                 {Config("cert = " + TlsDir + "/server.crt\nkey = " + TlsDir + "/server.key\n")});
    ASSERT_TRUE(server.waitForStarted());
    ::close(log[1]);
    const auto listening = FirstLine(log[0]);
    ::close(log[0]);
    ASSERT_TRUE(listening.starts_with("listening on ")) << listening;
    const int port = std::stoi(listening.substr(listening.rfind(':') + 1));

    for (int request = 0; request < 3; ++request) {
        const auto answer = GetAnswer(port, "0.92");
        EXPECT_TRUE(answer && answer->status == 200) << request;
    }
    EXPECT_EQ(server.state(), QProcess::Running);
    server.terminate();
    ASSERT_TRUE(server.waitForFinished(5000));
    EXPECT_EQ(server.exitCode(), 0);
    EXPECT_EQ(server.readAllStandardError().toStdString(),
              "veilgate-server: cannot write the log: Broken pipe\n");
}

// Renewed certificate and key written over the running ones: SIGHUP serves them; a pair
// that does not belong together is refused and the running one stays.
TEST_F(OperatingTest, ServesTheCertificateRenewedInPlaceAfterSIGHUP) {
    const auto place = [&](const std::string& from, const char* name) {
        const auto to = folder.filePath(name);
        QFile::remove(to);
        ASSERT_TRUE(QFile::copy(QString::fromStdString(from), to));
    };
    place(TLS_UNTRUSTED_DIR "/server.crt", "server.crt");
    place(TLS_UNTRUSTED_DIR "/server.key", "server.key");
    TServerProcess server({Config("cert = server.crt\nkey = server.key\n")});
    const int port = server.ListeningPort();
    ASSERT_GT(port, 0);
    EXPECT_FALSE(GetAnswer(port, "0.92")); // the test's client trusts only the other CA

    place(TlsDir + "/server.crt", "server.crt");
    place(TlsDir + "/server.key", "server.key");
    ::kill(server.Pid(), SIGHUP);
    EXPECT_TRUE(server.NextLogLine().starts_with("reloaded "));
    EXPECT_EQ(server.NextLogLine(), "certificate and key reloaded");
    const auto renewed = GetAnswer(port, "0.92");
    EXPECT_TRUE(renewed && renewed->status == 200);
    server.NextLogLine();

    place(TLS_UNTRUSTED_DIR "/server.key", "server.key");
    ::kill(server.Pid(), SIGHUP);
    EXPECT_TRUE(server.NextLogLine().starts_with("reloaded "));
    EXPECT_TRUE(server.NextLogLine().starts_with(
        "certificate and key refused, the running ones stay in force: cannot use the "
        "certificate "));
    const auto kept = GetAnswer(port, "0.92");
    EXPECT_TRUE(kept && kept->status == 200);
}

// A configuration that is a FIFO is refused at the start and at a reload, without waiting
// for a writer; after the refused reload SIGTERM still ends the server. A byte-order mark
// before the first key is no part of it.
TEST_F(OperatingTest, RefusesAFifoAsConfigurationAndReadsPastAByteOrderMark) {
    const auto fifo = folder.filePath("fifo.conf").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto refused = RunServerProgram({QString::fromStdString(fifo)});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err,
              "veilgate-server: " + fifo + ": the configuration is not a regular file\n");

    const auto config = Config("\xEF\xBB\xBFmtu = 1400\ncert = " + TlsDir +
                               "/server.crt\nkey = " + TlsDir + "/server.key\n");
    TServerProcess server({config});
    const int port = server.ListeningPort();
    ASSERT_GT(port, 0);
    const auto answer = GetAnswer(port, "0.92");
    ASSERT_TRUE(answer);
    EXPECT_NE(answer->body.find(R"("mtu":"1400")"), std::string::npos);
    server.NextLogLine();

    QFile::remove(config);
    ASSERT_EQ(::mkfifo(config.toStdString().c_str(), 0600), 0);
    ::kill(server.Pid(), SIGHUP);
    EXPECT_EQ(server.NextLogLine(),
              "reload refused, the running configuration stays in force: " + config.toStdString() +
                  ": the configuration is not a regular file");
    ::kill(server.Pid(), SIGTERM);
    EXPECT_EQ(server.ExitCode(), 0);
}

// A certificate or key that is a FIFO is refused by a check as by a start, without waiting
// for a writer.
TEST_F(OperatingTest, RefusesAFifoAsCertificateOrKey) {
    const auto fifo = folder.filePath("fifo.pem").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::pair<std::string, std::string> pairs[] = {
        {fifo, TlsDir + "/server.key"},
        {TlsDir + "/server.crt", fifo},
    };
    for (const auto& [cert, key] : pairs) {
        const auto config = Config("cert = " + cert + "\nkey = " + key + "\n");
        const std::string message = "veilgate-server: " + fifo + ": the " +
                                    (cert == fifo ? "certificate" : "key") +
                                    " is not a regular file\n";
        for (const QStringList& arguments : {QStringList{"--check", config}, QStringList{config}}) {
            SCOPED_TRACE(arguments.join(' ').toStdString());
            const auto refused = RunServerProgram(arguments);
            EXPECT_EQ(refused.exitCode, 2);
            EXPECT_EQ(refused.err, message);
        }
    }
}

} // namespace
