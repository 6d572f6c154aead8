// veilgate-server as a process: its answers, its log, its refusals, and the signals that
// reload and end it.
#include "raw_tls_client.h"
#include "server_process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <regex>
#include <string>

namespace {

const std::string TlsDir = TLS_DIR;

class ServerTest : public ConfigFolderTest {};

TEST_F(ServerTest, AnswersTheFourValuesInAsciiAlone) {
    WriteFile("notice.txt", "<B>공지</B> \"인용\" C:\\dir\tx\x01\r\n둘째 줄 😀\n\n");
    TServerProcess server({Config("# a comment\n"
                                  "notice = notice.txt\n"
                                  "update = https://example.org/new?v=1&x=2\n"
                                  "option =  --blacklist \"a b.txt\" -5 \n"
                                  "mtu = 1400\n")});
    const int port = server.ListeningPort();
    ASSERT_GT(port, 0);

    const auto answer = GetAnswer(port, "0.92");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(answer->get_header_value("Vary"), "User-Version");
    EXPECT_EQ(answer->body, R"({"content":"<B>\uacf5\uc9c0</B> \"\uc778\uc6a9\" C:\\dir\tx)"
                            R"(\u0001\r\n\ub458\uc9f8 \uc904 \ud83d\ude00",)"
                            R"("update":"https://example.org/new?v=1&x=2",)"
                            R"("option":"--blacklist \"a b.txt\" -5","mtu":"1400"})");
}

TEST_F(ServerTest, AnswersOtherPathsWith404AndLogsEveryRequest) {
    TServerProcess server({Config("mtu = 1500\n")});
    const int port = server.ListeningPort();
    ASSERT_GT(port, 0);

    const auto answer = GetAnswer(port, "0.92");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, R"({"content":"","update":"","option":"","mtu":"1500"})");
    for (const auto* path : {"/", "/api.init.php/more", "/index.html"}) {
        const auto other = GetAnswer(port, "0.92", path);
        ASSERT_TRUE(other);
        EXPECT_EQ(other->status, 404) << path;
    }
    const std::string expected[] = {"GET /api.init.php 200 51 User-Version=0.92 update=not-offered",
                                    "GET / 404 0", "GET /api.init.php/more 404 0",
                                    "GET /index.html 404 0"};
    for (const auto& line : expected)
        EXPECT_TRUE(
            std::regex_match(server.NextLogLine(), std::regex("127\\.0\\.0\\.1:[0-9]+ " + line)))
            << line;
}

struct Client {
    std::optional<std::string> userVersion;
    bool offered;
    const char* logged;
};

// latest = 0.93: older clients, and those that do not say which version they are, get the
// update; current ones an empty update. The log says which.
TEST_F(ServerTest, OffersTheUpdateByTheClientsVersion) {
    TServerProcess server({Config("update = https://example.org/v0.93\nlatest = 0.93\n")});
    const int port = server.ListeningPort();
    ASSERT_GT(port, 0);
    const Client clients[] = {
        {"0.92", true, "User-Version=0.92 update=offered"},
        {"0.93", false, "User-Version=0.93 update=not-offered"},
        {"0.100", false, "User-Version=0.100 update=not-offered"},
        {"0.93.1", false, "User-Version=0.93.1 update=not-offered"},
        {std::nullopt, true, "User-Version=none update=offered"},
        {"0.93-beta", true, "User-Version=\"0.93-beta\"(malformed) update=offered"},
        {"\"0.93\"\xff", true, "User-Version=\"?0.93??\"(malformed) update=offered"},
        // As sent, as nginx reads it: no percent-decoding, and an empty one is no version.
        {"0%2E93", true, "User-Version=\"0%2E93\"(malformed) update=offered"},
        {"", true, "User-Version=\"\"(malformed) update=offered"},
    };
    for (const auto& client : clients) {
        const auto answer = GetAnswer(port, client.userVersion);
        ASSERT_TRUE(answer);
        const std::string update = client.offered ? "https://example.org/v0.93" : "";
        EXPECT_EQ(answer->body,
                  R"({"content":"","update":")" + update + R"(","option":"","mtu":""})")
            << client.logged;
        const auto line = server.NextLogLine();
        EXPECT_TRUE(line.ends_with(client.logged)) << line;
    }
}

struct Refusal {
    const char* name;
    std::string settings;
    std::string notice;
    std::string message; // "FOLDER/" stands for the configuration's folder
};

class ServerRefusalTest : public ServerTest, public testing::WithParamInterface<Refusal> {};

// A start and a check refuse alike, with exit code 2 and the reason.
TEST_P(ServerRefusalTest, StartAndCheckRefuseWithTheReason) {
    SCOPED_TRACE(GetParam().name);
    WriteFile("notice.txt", QByteArray::fromStdString(GetParam().notice));
    const auto config = Config("notice = notice.txt\n" + GetParam().settings);
    auto message = GetParam().message;
    if (message.starts_with("FOLDER/"))
        message.replace(0, 6, folder.path().toStdString());

    TServerProcess server({config});
    EXPECT_EQ(server.ExitCode(), 2);
    EXPECT_NE(server.StandardError().find(message), std::string::npos) << message;
    const auto check = RunServerProgram({"--check", config});
    EXPECT_EQ(check.exitCode, 2);
    EXPECT_NE(check.err.find(message), std::string::npos) << check.err;
}

// Escaped, a trailing backslash puts \\ before the closing quote, which the client's
// marker search reads as an escaped quote. Bytes that are not UTF-8 would reach the
// client as text of another charset.
INSTANTIATE_TEST_SUITE_P(
    Values, ServerRefusalTest,
    testing::Values(
        Refusal{"update ending in a backslash", "update = C:\\new\\\n", "",
                "the value of update ends in a backslash"},
        Refusal{"option ending in a backslash", "option = -5 \\\n", "",
                "the value of option ends in a backslash"},
        Refusal{"notice ending in a backslash", "", "<B>공지</B> \\\n",
                "the value of content ends in a backslash"},
        Refusal{"notice in Latin-1", "", "Caf\xE9\\users",
                "FOLDER/notice.txt: not UTF-8 at byte offset 3"},
        Refusal{"option in EUC-KR", "option = \xB0\xF8\n", "",
                "FOLDER/server.conf: not UTF-8 at byte offset 29"},
        Refusal{"malformed latest", "latest = 0.9x\n", "",
                "FOLDER/server.conf:2: latest must be dotted numbers such as 0.93, not \"0.9x\""},
        // The program would read the first two as no number and fall back to an MTU of 200,
        // which no IPv4 link takes either.
        Refusal{"mtu with a word after it", "mtu = 1400 PPPoE\n", "",
                "FOLDER/server.conf:2: mtu must be a whole number from 576 to 9000, not "
                "\"1400 PPPoE\""},
        Refusal{"mtu beyond 32 bits", "mtu = 4294968796\n", "",
                "FOLDER/server.conf:2: mtu must be a whole number from 576 to 9000"},
        Refusal{"mtu too small for IPv4", "mtu = 200\n", "",
                "FOLDER/server.conf:2: mtu must be a whole number from 576 to 9000"},
        Refusal{"notice naming a folder", "notice = .\n", "",
                "FOLDER/.: the notice is not a regular file"},
        Refusal{"directives in the address",
                "address = 127.0.0.1:18444 ssl; location = /injected { return 200; } #\n", "",
                "FOLDER/server.conf:2: address must be an IP address or a host name, not "
                "\"127.0.0.1:18444 ssl; location = /injected { return 200; }\""},
        Refusal{"address with a port", "address = [::1]:8443\n", "",
                "FOLDER/server.conf:2: address must be an IP address or a host name"},
        Refusal{"a variable in the certificate's path", "cert = /etc/$host/server.crt\n", "",
                "FOLDER/server.conf:2: the path of cert contains '$', which nginx's "
                "configuration cannot carry"}));

// A path set to nothing is no path: the configuration lacks it, and says so.
TEST_F(ServerTest, ACertificateOrKeySetToNothingIsRefusedAsMissing) {
    for (const std::string key : {"cert", "key"}) {
        SCOPED_TRACE(key);
        const auto config = Config("");
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(QByteArray::fromStdString(key + " =\n"));
        file.close();
        const auto check = RunServerProgram({"--check", config});
        EXPECT_EQ(check.exitCode, 2);
        EXPECT_NE(check.err.find("cert and key must name the certificate and its private key"),
                  std::string::npos)
            << check.err;
    }
}

// '#' after a blank starts a comment, so a remark after the MTU never reaches the client;
// within a value, as in an address's fragment, it is kept.
TEST_F(ServerTest, AHashAfterABlankStartsAComment) {
    TServerProcess server({Config("update = https://example.org/get#latest\t# the page\n"
                                  "mtu = 1400   # PPPoE\n"
                                  "option = -5 #all\n")});
    const int port = server.ListeningPort();
    ASSERT_GT(port, 0);
    const auto answer = GetAnswer(port, "0.92");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, R"({"content":"","update":"https://example.org/get#latest",)"
                            R"("option":"-5","mtu":"1400"})");
}

struct LoggedPath {
    std::string sent;
    std::string logged;
};

// Whatever a client puts in its request line, its log line is one line of printable text
// that shows the path as sent: no line of its own, no terminal escape, no decoded byte.
TEST_F(ServerTest, LogsEveryRequestAsOnePrintableLine) {
    TServerProcess server({Config("")});
    const int port = server.ListeningPort();
    ASSERT_GT(port, 0);
    const std::string forged = "/x%0a203.0.113.9:4444%20GET%20/api.init.php%20200%2051";
    const LoggedPath paths[] = {
        {forged, forged},
        {"/a%0d%0ab%00c%1b[31mred", "/a%0d%0ab%00c%1b[31mred"},
        {"/caf\xc3\xa9/\x80\xff\"x\"", "/caf??"
                                       "/???x?"}, // apart: "??/" would be a trigraph
        {"/" + std::string(150, 'a'), "/" + std::string(99, 'a') + "..."},
    };
    for (const auto& [sent, logged] : paths) {
        TRawTlsClient client(port);
        ASSERT_TRUE(client.Connected());
        ASSERT_TRUE(client.Send("GET " + sent +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Connection: close\r\n\r\n"));
        EXPECT_TRUE(client.ReceiveAll().starts_with("HTTP/1.1 404 ")) << logged;
        const auto line = server.NextLogLine();
        EXPECT_TRUE(std::regex_match(line, std::regex("127\\.0\\.0\\.1:[0-9]+ GET (.*) 404 0")) &&
                    line.find(" GET " + logged + " 404 0") != std::string::npos)
            << line;
    }
    // A header that is a version is cut like any other.
    {
        TRawTlsClient client(port);
        ASSERT_TRUE(client.Connected());
        std::string version = "1";
        for (int i = 0; i < 1500; ++i)
            version += ".0";
        ASSERT_TRUE(client.Send("GET /api.init.php HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Version: " +
                                version + "\r\nConnection: close\r\n\r\n"));
        EXPECT_TRUE(client.ReceiveAll().starts_with("HTTP/1.1 200 "));
        const auto line = server.NextLogLine();
        EXPECT_NE(line.find(" User-Version=" + version.substr(0, 100) + "... update="),
                  std::string::npos)
            << line;
    }
    // A request the parser refuses is logged all the same, and the next line is the next
    // request's.
    TRawTlsClient client(port);
    ASSERT_TRUE(client.Connected());
    ASSERT_TRUE(client.Send(
        "GET /api.init.php HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Version: 0.9\x1b\r\n\r\n"));
    EXPECT_TRUE(client.ReceiveAll().starts_with("HTTP/1.1 400 "));
    EXPECT_TRUE(
        std::regex_match(server.NextLogLine(), std::regex("127\\.0\\.0\\.1:[0-9]+ - - 400 0")));
}

// An nginx that serves the answers while they are exported again reads a whole old
// answer or a whole new one: the files are replaced, never rewritten in place.
TEST_F(ServerTest, ExportReplacesTheAnswerFilesWhole) {
    WriteFile("notice.txt", QByteArray(4096, 'a'));
    WriteFile("server.conf",
              QByteArray::fromStdString("notice = notice.txt\nport = 18443\ncert = " + TlsDir +
                                        "/server.crt\nkey = " + TlsDir + "/server.key\n"));
    const auto config = folder.filePath("server.conf");
    const auto exported = folder.filePath("exported");
    ASSERT_EQ(RunServerProgram({"--export", exported, config}).exitCode, 0);
    QFile served(exported + "/offer.json");
    ASSERT_TRUE(served.open(QIODevice::ReadOnly));

    WriteFile("notice.txt", "b");
    ASSERT_EQ(RunServerProgram({"--export", exported, config}).exitCode, 0);
    const auto old = served.readAll();
    EXPECT_TRUE(old.startsWith("{\"content\":\"" + QByteArray(4096, 'a') + "\",") &&
                old.endsWith("\"mtu\":\"\"}"))
        << old.toStdString();
    QFile replaced(exported + "/offer.json");
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    EXPECT_TRUE(replaced.readAll().contains(R"("content":"b")"));
    EXPECT_EQ(QDir(exported).entryList(QDir::Files).size(), 3); // no temporary left
}

// SIGHUP while a client keeps its connection: the same connection gets the new answer;
// a faulty configuration is refused and the running answer stays; SIGTERM ends cleanly.
TEST_F(ServerTest, ReloadsWithoutDroppingConnectionsAndKeepsTheRunningAnswerOnAFault) {
    WriteFile("notice.txt", "first");
    TServerProcess server({Config("notice = notice.txt\n")});
    const int port = server.ListeningPort();
    ASSERT_GT(port, 0);
    httplib::SSLClient client("127.0.0.1", port);
    client.set_ca_cert_path((TlsDir + "/ca.crt").c_str());
    client.enable_server_certificate_verification(true);
    client.set_keep_alive(true);
    const auto connectionOf = [](const std::string& line) {
        return line.substr(0, line.find(' '));
    };

    auto answer = client.Get("/api.init.php");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, R"({"content":"first","update":"","option":"","mtu":""})");
    const auto connection = connectionOf(server.NextLogLine());

    WriteFile("notice.txt", "second");
    ::kill(server.Pid(), SIGHUP);
    EXPECT_EQ(server.NextLogLine(), "reloaded " + folder.filePath("server.conf").toStdString());
    answer = client.Get("/api.init.php");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, R"({"content":"second","update":"","option":"","mtu":""})");
    EXPECT_EQ(connectionOf(server.NextLogLine()), connection);

    WriteFile("notice.txt", "th\xEErd");
    ::kill(server.Pid(), SIGHUP);
    EXPECT_EQ(server.NextLogLine(), "reload refused, the running configuration stays in force: " +
                                        folder.filePath("notice.txt").toStdString() +
                                        ": not UTF-8 at byte offset 2");
    answer = client.Get("/api.init.php");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, R"({"content":"second","update":"","option":"","mtu":""})");
    EXPECT_EQ(connectionOf(server.NextLogLine()), connection);

    ::kill(server.Pid(), SIGTERM);
    EXPECT_EQ(server.ExitCode(), 0);
}

// HEAD gets GET's headers without the body; a client that asks before sending a body is
// told to go on at once and answered.
TEST_F(ServerTest, AnswersHeadAndExpectContinueAsNginxDoes) {
    TServerProcess server({Config("mtu = 1400\n")});
    const int port = server.ListeningPort();
    ASSERT_GT(port, 0);
    const auto get = GetAnswer(port, "0.92");
    ASSERT_TRUE(get);
    server.NextLogLine();
    {
        TRawTlsClient client(port);
        ASSERT_TRUE(client.Connected());
        ASSERT_TRUE(client.Send("HEAD /api.init.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Connection: close\r\n\r\n"));
        const auto answer = client.ReceiveAll();
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 ")) << answer;
        EXPECT_NE(answer.find("Content-Length: " + std::to_string(get->body.size()) + "\r\n"),
                  std::string::npos)
            << answer;
        EXPECT_TRUE(answer.ends_with("\r\n\r\n")) << answer;
        EXPECT_TRUE(
            std::regex_match(server.NextLogLine(),
                             std::regex("127\\.0\\.0\\.1:[0-9]+ HEAD /api\\.init\\.php 200 0 .*")));
    }
    TRawTlsClient client(port);
    ASSERT_TRUE(client.Connected());
    ASSERT_TRUE(client.Send("GET /api.init.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                            "Content-Length: 4\r\nExpect: 100-continue\r\n\r\n"));
    char interim[64] = {};
    const int read = client.ReceiveSome(interim, sizeof interim);
    EXPECT_EQ(std::string(interim, std::max(read, 0)), "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_TRUE(client.Send("body"));
    const int answered = client.ReceiveSome(interim, sizeof interim);
    EXPECT_TRUE(std::string(interim, std::max(answered, 0)).starts_with("HTTP/1.1 200 "));
}

} // namespace
