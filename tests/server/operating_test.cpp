// veilgate-server as an operator runs it: a log reader that goes away or stalls, certificates
// renewed in place, a configuration file that is no file.
#include "answer_statuses.h"
#include "raw_tls_client.h"
#include "server_process.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iostream>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string TlsDir = TLS_DIR;

// The first line a pipe carries, read a byte at a time so that nothing after it is taken.
std::string FirstLine(int pipe) {
    std::string line;
    char c = 0;
    while (::read(pipe, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

class OperatingTest : public ConfigFolderTest {
protected:
    // Each test names the certificate it serves.
    QString Config(const std::string& settings) {
        return ConfigFolderTest::Config(settings, false);
    }

    // Starts `server` with the test certificate, its log going into a pipe of which `log` is
    // the reading end; the port from the log's first line, -1 when none came.
    int StartLoggingToPipe(QProcess& server, int& log) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return -1;
        EndWithTheTest(server, [ends] { ::dup2(ends[1], STDOUT_FILENO); });
        server.start(
            VEILGATE_SERVER_PROGRAM,
            {Config("cert = " + TlsDir + "/server.crt\nkey = " + TlsDir + "/server.key\n")});
        server.waitForStarted();
        ::close(ends[1]);
        log = ends[0];
        const auto listening = FirstLine(log);
        if (!listening.starts_with("listening on "))
            return -1;
        return std::stoi(listening.substr(listening.rfind(':') + 1));
    }
};

// As `veilgate-server CONFIG | head -n 1`: the log's reader reads the first line and goes.
TEST_F(OperatingTest, GoesOnServingWhenTheLogsReaderHasGone) {
    QProcess server;
    int log = -1;
    const int port = StartLoggingToPipe(server, log);
    ::close(log);
    ASSERT_GT(port, 0);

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

// As `veilgate-server CONFIG | less` with the pager stopped: the pipe fills and nobody reads
// it. Every request is answered all the same; the lines that found no room are counted, and
// the count comes into the log and onto standard error once the reader is back.
TEST_F(OperatingTest, AnswersOnWhileTheLogsReaderStallsAndCountsWhatItDropped) {
    QProcess server;
    int log = -1;
    const int port = StartLoggingToPipe(server, log);
    ASSERT_GT(port, 0);

    // Some 2.4 MB of log, far more than the pipe and the log's own queue hold.
    constexpr int Connections = 30;
    std::string requests;
    for (int i = 0; i < 999; ++i)
        requests += "GET /api.init.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    requests += "GET /api.init.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    for (int connection = 0; connection < Connections; ++connection) {
        TRawTlsClient client(port);
        ASSERT_EQ(Statuses(client.Pipeline(requests, SIZE_MAX)), std::vector<int>(1000, 200))
            << connection;
    }

    // The reader is back: what waited comes, then a line of the count, before the next request's.
    ::fcntl(log, F_SETFL, O_NONBLOCK);
    const auto drain = [&log](std::string& text) {
        char buffer[64 * 1024];
        for (pollfd ready{log, POLLIN, 0}; ::poll(&ready, 1, 1000) == 1;) {
            const auto read = ::read(log, buffer, sizeof buffer);
            if (read <= 0)
                break;
            text.append(buffer, read);
        }
    };
    std::string lines;
    drain(lines);
    const auto logged = std::count(lines.begin(), lines.end(), '\n');
    EXPECT_TRUE(GetAnswer(port, "0.92", "/api.init.php?after"));
    std::string after;
    drain(after);
    const auto count = after.substr(0, after.find(' '));
    EXPECT_EQ(after.substr(count.size()), " log lines dropped: the log's reader fell behind\n" +
                                              after.substr(after.find('\n') + 1));
    EXPECT_NE(after.find(" GET /api.init.php?after 200 "), std::string::npos) << after;
    EXPECT_EQ(logged + std::stol(count), 1000 * Connections);
    std::cout << logged << " lines logged, " << count << " dropped\n";
    server.terminate();
    ASSERT_TRUE(server.waitForFinished(5000));
    EXPECT_EQ(server.readAllStandardError().toStdString(),
              "veilgate-server: " + count + " log lines dropped: the log's reader fell behind\n");
    ::close(log);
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
