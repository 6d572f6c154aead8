#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <httplib.h>
#include <string>

namespace {

const std::string TlsDir = TLS_DIR;

// A configuration folder of its own and veilgate-server run on it.
class ServerTest : public testing::Test {
protected:
    ~ServerTest() override {
        server.kill();
        server.waitForFinished();
    }

    void WriteFile(const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Writes the configuration (with a free port and the test certificate) and starts
    // the server on it.
    void Start(const std::string& settings) {
        const auto config = settings + "address = 127.0.0.1\nport = 0\ncert = " + TlsDir +
                            "/server.crt\nkey = " + TlsDir + "/server.key\n";
        WriteFile("server.conf", QByteArray::fromStdString(config));
        server.start(VEILGATE_SERVER_PROGRAM, {folder.filePath("server.conf")});
        ASSERT_TRUE(server.waitForStarted());
    }

    // The port from the server's first line, once it listens.
    int ListeningPort() {
        while (!server.canReadLine())
            if (!server.waitForReadyRead(10000))
                return -1;
        const auto line = server.readLine().trimmed();
        return line.mid(line.lastIndexOf(':') + 1).toInt();
    }

    httplib::Result Get(int port, const std::string& path) {
        httplib::SSLClient client("127.0.0.1", port);
        client.set_ca_cert_path((TlsDir + "/ca.crt").c_str());
        client.enable_server_certificate_verification(true);
        return client.Get(path.c_str());
    }

    QTemporaryDir folder;
    QProcess server;
};

TEST_F(ServerTest, AnswersTheFourValuesAsOneLineOfJsonStrings) {
    WriteFile("notice.txt", "<B>공지</B> \"인용\" C:\\dir\tx\x01\r\n둘째 줄\n\n");
    Start("# a comment\n"
          "notice = notice.txt\n"
          "update = https://example.org/new?v=1&x=2\n"
          "option =  --blacklist \"a b.txt\" -5 \n"
          "mtu = 1400\n");
    const int port = ListeningPort();
    ASSERT_GT(port, 0);

    const auto answer = Get(port, "/api.init.php");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(answer->body, R"({"content":"<B>공지</B> \"인용\" C:\\dir\tx\u0001\r\n둘째 줄",)"
                            R"("update":"https://example.org/new?v=1&x=2",)"
                            R"("option":"--blacklist \"a b.txt\" -5","mtu":"1400"})");
}

TEST_F(ServerTest, AnswersOtherPathsWith404AndLogsEveryRequest) {
    Start("mtu = 1500\n");
    const int port = ListeningPort();
    ASSERT_GT(port, 0);

    const auto answer = Get(port, "/api.init.php");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, R"({"content":"","update":"","option":"","mtu":"1500"})");
    for (const auto* path : {"/", "/api.init.php/more", "/index.html"}) {
        const auto other = Get(port, path);
        ASSERT_TRUE(other);
        EXPECT_EQ(other->status, 404) << path;
    }

    QByteArray log;
    while (log.count('\n') < 4 && server.waitForReadyRead(10000))
        log += server.readAll();
    EXPECT_EQ(log.toStdString(),
              "127.0.0.1 GET /api.init.php 200 51\n127.0.0.1 GET / 404 0\n"
              "127.0.0.1 GET /api.init.php/more 404 0\n127.0.0.1 GET /index.html 404 0\n");
}

struct Refusal {
    const char* settings;
    const char* notice;
    const char* member;
};

class ServerRefusalTest : public ServerTest, public testing::WithParamInterface<Refusal> {};

// Escaped, a trailing backslash puts \\ before the closing quote, which the client's
// marker search reads as an escaped quote; the server must not start with such a value.
TEST_P(ServerRefusalTest, RefusesAValueEndingInABackslash) {
    WriteFile("notice.txt", GetParam().notice);
    Start(std::string("notice = notice.txt\n") + GetParam().settings);
    ASSERT_TRUE(server.waitForFinished(10000));
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.exitCode(), 2);
    const auto message = server.readAllStandardError().toStdString();
    EXPECT_NE(
        message.find(std::string("the value of ") + GetParam().member + " ends in a backslash"),
        std::string::npos)
        << message;
}

INSTANTIATE_TEST_SUITE_P(Values, ServerRefusalTest,
                         testing::Values(Refusal{"update = C:\\new\\\n", "", "update"},
                                         Refusal{"option = -5 \\\n", "", "option"},
                                         Refusal{"mtu = 1400\\\n", "", "mtu"},
                                         Refusal{"", "<B>공지</B> \\\n", "content"}));

} // namespace
