// The exported answers served by the real nginx: byte for byte what veilgate-server answers,
// and read by the program pinned to the test CA.
#include "answer_statuses.h"
#include "framing_cases.h"
#include "program_fixture.h"
#include "raw_tls_client.h"
#include "server_process.h"
#include "startup/server_info.h"
#include "tls_probe.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string TlsDir = TLS_DIR;
const QByteArray NoticeText = "<B>공지</B>: 이 안내는 EUC-KR 이 아닙니다 😀\n<U>둘째 줄</U>";

// A port that was free a moment ago (nginx cannot be told to pick one).
int FreePort() {
    // The zeroed sin_port lets the kernel pick a free port, which getsockname reads back. The
    // socket is closed before the return because nginx has to bind the same port itself.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    return ntohs(address.sin_port);
}

// nginx on the exported configuration, with every path of its own in `prefix`; ended and
// waited for when the object dies.
class TNginx {
public:
    TNginx(const QString& prefix, const QString& exported) {
        WriteConfiguration(prefix, exported);
        FProcess.setProcessChannelMode(QProcess::MergedChannels);
        EndWithTheTest(FProcess);
        FProcess.start(NGINX_PROGRAM, {"-p", prefix, "-e", prefix + "/error.log", "-c",
                                       prefix + "/nginx.conf", "-g", "daemon off;"});
        FProcess.waitForStarted();
    }
    ~TNginx() {
        FProcess.terminate();
        if (!FProcess.waitForFinished(5000)) {
            FProcess.kill();
            FProcess.waitForFinished();
        }
    }
    // Whether it answers on `port` within 10 s.
    bool Answers(int port) {
        bool answered = false;
        WaitUntil(
            [&] {
                answered = static_cast<bool>(GetAnswer(port, "0.92"));
                return answered || FProcess.state() != QProcess::Running;
            },
            std::chrono::seconds(10), std::chrono::milliseconds(100));
        return answered;
    }
    QString Output() { return FProcess.readAll(); }

    // nginx -t on the configuration that TNginx would run; its output, empty when it passes.
    static QString Test(const QString& prefix, const QString& exported) {
        // This writes the same nginx.conf as the constructor, so what passes here is what a TNginx
        // on the same two folders then runs.
        WriteConfiguration(prefix, exported);
        QProcess test;
        test.setProcessChannelMode(QProcess::MergedChannels);
        test.start(NGINX_PROGRAM, {"-t", "-q", "-p", prefix, "-e", prefix + "/error.log", "-c",
                                   prefix + "/nginx.conf"});
        test.waitForFinished(30000);
        const QString output = test.readAll();
        // The prefix keeps a failure from looking like a pass when nginx exits with an error but
        // prints nothing.
        return test.exitStatus() == QProcess::NormalExit && test.exitCode() == 0
                   ? QString()
                   : "nginx -t: " + output;
    }

private:
    static void WriteConfiguration(const QString& prefix, const QString& exported) {
        QFile config(prefix + "/nginx.conf");
        config.open(QIODevice::WriteOnly);
        // The pid file, logs and temporary folders all go below `prefix`, so the run needs no
        // write access to the system's nginx folders. `prefix` stands here without quotes and must
        // hold no blank or other character special to nginx. The include path is quoted, and its
        // backslashes are doubled before its quotes are escaped: `a"b` becomes `a\"b`, whereas the
        // other order would double the backslash just added and end the string early.
        config.write(QString("pid %1/nginx.pid;\n"
                             "error_log %1/error.log;\n"
                             "worker_processes 1;\n"
                             "events { worker_connections 64; }\n"
                             "http {\n"
                             "    access_log off;\n"
                             "    client_body_temp_path %1/body;\n"
                             "    proxy_temp_path %1/proxy;\n"
                             "    fastcgi_temp_path %1/fastcgi;\n"
                             "    uwsgi_temp_path %1/uwsgi;\n"
                             "    scgi_temp_path %1/scgi;\n"
                             "    include \"%2/veilgate-nginx.conf\";\n"
                             "}\n")
                         .arg(prefix, QString(exported).replace("\\", "\\\\").replace("\"", "\\\""))
                         .toUtf8());
        // Closing flushes the text to disk, which has to happen before nginx is started on it.
        config.close();
    }

    QProcess FProcess;
};

// SetUp exports one configuration through veilgate-server, and the test then runs both nginx and
// the server from it. The folder outlives both processes, which are locals of the test body.
class NginxTest : public ProgramStartupTest {
protected:
    void SetUp() override {
        ProgramStartupTest::SetUp();
        // nginx's workers drop root for nobody, who must reach the answers.
        QFile::setPermissions(folder.path(), QFile::permissions(folder.path()) | QFile::ReadOther |
                                                 QFile::ExeOther);
        QFile notice(folder.filePath("notice.txt"));
        notice.open(QIODevice::WriteOnly);
        notice.write(NoticeText);
        notice.close();
        // The port is chosen before the export because it becomes part of the configuration that
        // nginx includes.
        port = FreePort();
        QFile config(folder.filePath("server.conf"));
        config.open(QIODevice::WriteOnly);
        config.write(QString("notice = notice.txt\nupdate = https://example.org/새 버전\n"
                             "latest = 0.93\noption = -5 --set-ttl 5\nmtu = 1400\n"
                             "address = 127.0.0.1\nport = %1\ncert = %2/server.crt\n"
                             "key = %2/server.key\n")
                         .arg(port)
                         .arg(TlsDir.c_str())
                         .toUtf8());
        config.close();
        // The export reads server.conf and notice.txt from disk, so both are closed by now.
        const auto exported = RunServerProgram(
            {"--export", folder.filePath("exported"), folder.filePath("server.conf")});
        ASSERT_EQ(exported.exitCode, 0) << exported.err;
        // TNginx expects its prefix folder to be there.
        QDir(folder.path()).mkdir("nginx");
    }

    QTemporaryDir folder;
    int port = 0;
};

TEST_F(NginxTest, ServesTheSameAnswersAsTheServerAndTheProgramShowsTheNotice) {
    TNginx nginx(folder.filePath("nginx"), folder.filePath("exported"));
    ASSERT_TRUE(nginx.Answers(port)) << nginx.Output().toStdString();
    // nginx already holds the port named in server.conf, so port=0 on the command line has the
    // server take another one, which its log then tells.
    TServerProcess server({folder.filePath("server.conf"), "port=0"});
    const int serverPort = server.ListeningPort();
    ASSERT_GT(serverPort, 0);

    // An older version, the current one, none at all and a malformed one: the cases in which the
    // choice of answer could differ between the two servers.
    for (const auto& version :
         {std::optional<std::string>("0.92"), std::optional<std::string>("0.93"),
          std::optional<std::string>(), std::optional<std::string>("0.93x")}) {
        const auto fromNginx = GetAnswer(port, version);
        const auto fromServer = GetAnswer(serverPort, version);
        ASSERT_TRUE(fromNginx);
        ASSERT_TRUE(fromServer);
        const auto name = version.value_or("no version");
        EXPECT_EQ(fromNginx->status, 200) << name;
        EXPECT_EQ(fromNginx->body, fromServer->body) << name;
        for (const char* header : {"Content-Type", "Vary"})
            EXPECT_EQ(fromNginx->get_header_value(header), fromServer->get_header_value(header))
                << name << " " << header;
        // Only the update link holds example.org. A missing version compares unequal to "0.93", so
        // it is expected to get the offer, as "0.92" and "0.93x" are.
        const bool offered = fromNginx->body.find("example.org") != std::string::npos;
        EXPECT_EQ(offered, version != "0.93") << name;
    }
    const auto elsewhere = GetAnswer(port, "0.92", "/index.html");
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->status, 404);

    // From here the program itself reads nginx's answer, so the checks cover its parsing of the
    // notice, option and MTU as well as the bytes sent.
    Create(u"https://127.0.0.1:" + QString::number(port).toStdU16String());
    EXPECT_EQ(Notice(), QString::fromUtf8(NoticeText));
    EXPECT_EQ(window->GoodByeDPI_Option(), u"-5 --set-ttl 5");
    EXPECT_EQ(window->MTUSize(), 1400);
    ASSERT_EQ(boxes.size(), 1u); // the update question, answered "No"
    EXPECT_TRUE(boxes[0].Text.startsWith(QString::fromUtf16(UpdateQuestion).left(8)));
}

// nginx on the export speaks veilgate-server's TLS, and refuses as veilgate-server refuses
// what cannot be read as meant (the same table as the server's exchange).
TEST_F(NginxTest, SpeaksTheServersTlsAndRefusesTheSameRequests) {
    TNginx nginx(folder.filePath("nginx"), folder.filePath("exported"));
    ASSERT_TRUE(nginx.Answers(port)) << nginx.Output().toStdString();
    ExpectTheServersTls(port);
    for (const auto& row : FramingCases()) {
        SCOPED_TRACE(row.name);
        TRawTlsClient client(port);
        ASSERT_TRUE(client.Send(row.request + FramingFollower));
        EXPECT_EQ(Statuses(client.ReceiveAll()), AnsweredStatuses(row));
    }
}

struct ExportRow {
    const char* name;
    QString folder;      // holds the certificate, the key and the export
    QString address;     // PORT stands for the port
    std::string refusal; // empty: exported and served
    // The programs run in `folder`, given the configuration and its paths relative to it.
    bool fromFolder = false;
};

class ExportRowTest : public testing::TestWithParam<ExportRow> {
protected:
    QTemporaryDir root;
};

// Whatever the folders and the address hold, the exported configuration is one nginx reads
// as meant and serves, or --check and --export refuse it alike.
TEST_P(ExportRowTest, ExportedConfigurationServesOrBothRefuse) {
    const auto& row = GetParam();
    SCOPED_TRACE(row.name);
    QFile::setPermissions(root.path(),
                          QFile::permissions(root.path()) | QFile::ReadOther | QFile::ExeOther);
    const QString folder = root.filePath(row.folder);
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* file : {"server.crt", "server.key"})
        ASSERT_TRUE(QFile::copy(QString::fromStdString(TlsDir) + "/" + file, folder + "/" + file));
    const int port = FreePort();
    QFile config((row.fromFolder ? folder : root.path()) + "/server.conf");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QString("update = https://example.org/new\nlatest = 0.93\nmtu = 1400\n"
                         "address = %1\nport = %2\ncert = %3server.crt\nkey = %3server.key\n")
                     .arg(QString(row.address).replace("PORT", QString::number(port)))
                     .arg(port)
                     .arg(row.fromFolder ? QString() : folder + "/")
                     .toUtf8());
    config.close();

    const QString running = QDir::currentPath();
    const QString configArgument = row.fromFolder ? "server.conf" : config.fileName();
    if (row.fromFolder)
        QDir::setCurrent(folder);
    const auto check = RunServerProgram({"--check", configArgument});
    const auto exported = RunServerProgram({"--export", folder + "/exported", configArgument});
    QDir::setCurrent(running);
    if (!row.refusal.empty()) {
        EXPECT_EQ(check.exitCode, 2);
        EXPECT_EQ(exported.exitCode, 2);
        EXPECT_NE(check.err.find(row.refusal), std::string::npos) << check.err;
        EXPECT_EQ(exported.err, check.err);
        EXPECT_FALSE(QDir(folder + "/exported").exists());
        return;
    }
    ASSERT_EQ(check.exitCode, 0) << check.err;
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const QString prefix = root.filePath("nginx");
    QDir().mkpath(prefix);
    ASSERT_EQ(TNginx::Test(prefix, folder + "/exported").toStdString(), "");
    TNginx nginx(prefix, folder + "/exported");
    QFile offer(folder + "/exported/offer.json");
    ASSERT_TRUE(offer.open(QIODevice::ReadOnly));
    const auto offered = offer.readAll().toStdString();
    // IPv6's any address is served on both families, as veilgate-server serves it.
    std::vector<std::string> hosts;
    if (row.address != "::1")
        hosts.push_back("127.0.0.1");
    if (row.address.contains(':'))
        hosts.push_back("::1");
    for (const auto& host : hosts) {
        SCOPED_TRACE(host);
        httplib::SSLClient client(host, port);
        client.set_ca_cert_path((TlsDir + "/ca.crt").c_str());
        // The test certificate names 127.0.0.1 alone.
        client.enable_server_certificate_verification(host == "127.0.0.1");
        // The protocol nginx 1.22 leaves out unless told, and the program may well choose.
        SSL_CTX_set_min_proto_version(client.ssl_context(), TLS1_3_VERSION);
        std::optional<std::string> body;
        WaitUntil(
            [&] {
                if (const auto answer = client.Get("/api.init.php", {{"User-Version", "0.92"}}))
                    body = answer->body;
                return body.has_value();
            },
            std::chrono::seconds(10), std::chrono::milliseconds(100));
        ASSERT_TRUE(body) << nginx.Output().toStdString();
        EXPECT_EQ(*body, offered);
        EXPECT_EQ(client.Get("/injected")->status, 404);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ExportRowTest,
    testing::Values(ExportRow{"blanks", "tls files", "127.0.0.1", ""},
                    ExportRow{"semicolon", "a;b", "127.0.0.1", ""},
                    ExportRow{"braces", "{tls}", "127.0.0.1", ""},
                    ExportRow{"quotes and a backslash", "say \"hi\" it's a\\t", "127.0.0.1", ""},
                    ExportRow{"IPv6", "tls", "::1", ""},
                    ExportRow{"host name", "tls", "localhost", ""},
                    ExportRow{"all addresses", "tls", "::", ""},
                    ExportRow{"a variable", "$host", "127.0.0.1",
                              "contains '$', which nginx's configuration cannot carry"},
                    ExportRow{"a variable in the working folder", "$host", "127.0.0.1",
                              "contains '$', which nginx's configuration cannot carry", true},
                    ExportRow{
                        "directives in the address", "tls",
                        "127.0.0.1:PORT ssl; location = /injected { return 200 \"injected\"; } #",
                        "address must be an IP address or a host name"}));

} // namespace
