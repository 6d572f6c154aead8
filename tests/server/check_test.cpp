// veilgate-server --check: what a configuration, with the settings a start takes, would serve.
#include "server_process.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace {

const std::string TlsDir = TLS_DIR;
const std::string Certificates = "cert=" + TlsDir + "/server.crt key=" + TlsDir + "/server.key";

class CheckTest : public ConfigFolderTest {};

struct Served {
    const char* name;
    std::string settings;
    QStringList overrides;
    std::string update; // the update line
};

class CheckValuesTest : public CheckTest, public testing::WithParamInterface<Served> {};

// The four values as the program would get them, quoted, with what a terminal would act on
// escaped; the update with the clients it is offered to. Settings after the file win.
TEST_P(CheckValuesTest, SaysTheFourValuesAndWhoIsOfferedTheUpdate) {
    const auto& row = GetParam();
    WriteFile("notice.txt", "<B>공지</B> \"인용\" C:\\dir\tx\x01\x1b[31m\xc2\x9b\r\n둘째 줄 😀\n\n");
    const auto config =
        Config("notice = notice.txt\noption = -5 --set-ttl 5\nmtu = 1400\n" + row.settings);
    const auto check = RunServerProgram(QStringList{"--check", config} + row.overrides);
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(check.out,
              config.toStdString() +
                  ": ok\n"
                  R"(content: "<B>공지</B> \"인용\" C:\\dir\tx\u0001\u001b[31m\u009b\r\n)"
                  "둘째 줄 😀\"\n" +
                  row.update +
                  "\n"
                  "option: \"-5 --set-ttl 5\"\n"
                  "mtu: \"1400\"\n");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CheckValuesTest,
    testing::Values(
        Served{"by version",
               "update = https://example.org/new\nlatest = 0.93\n",
               {},
               R"(update: "https://example.org/new" (clients below 0.93, and those that name )"
               "no version or a malformed one, are offered the update)"},
        Served{"to everyone",
               "",
               {"update=https://example.org/new"},
               R"(update: "https://example.org/new" (every client is offered the update))"},
        Served{"none",
               "update = https://example.org/new\n",
               {"latest=0.93", "update="},
               R"(update: "" (no update is offered))"}));

// The sample that scripts/run serves names no certificate: with the settings it is served
// with, it checks as it serves.
TEST_F(CheckTest, ChecksTheSampleWithTheSettingsItIsServedWith) {
    const auto bare = RunServerProgram({"--check", SAMPLE_CONFIG});
    EXPECT_EQ(bare.exitCode, 2);
    EXPECT_EQ(bare.err,
              "veilgate-server: cert and key must name the certificate and its private key\n");
    const auto check = RunServerProgram(QStringList{"--check", SAMPLE_CONFIG, "port=18443"} +
                                        QString::fromStdString(Certificates).split(' '));
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_NE(check.out.find("\noption: \"-5 --set-ttl 5 --dns-addr 77.88.8.8 --dns-port 1253\"\n"
                             "mtu: \"1400\"\n"),
              std::string::npos)
        << check.out;
    for (const QStringList& wrong :
         {QStringList{"--check"}, QStringList{"--check", SAMPLE_CONFIG, "port"},
          QStringList{"--check", SAMPLE_CONFIG, "--preview"}})
        EXPECT_EQ(RunServerProgram(wrong).exitCode, 2) << wrong.join(' ').toStdString();
}

// veilgate-server renders nothing itself: the preview tool beside it does, byte for byte as
// when it is run on the notice.
TEST_F(CheckTest, HasTheNoticeRenderedByThePreviewTool) {
    WriteFile("notice.txt", "<B>공지</B>\n<FONT COLOR=\"clRed\">빨강</FONT> 😀\n");
    const auto config = Config("notice = notice.txt\n");
    const auto png = folder.filePath("check.png");

    const auto check = RunServerProgram({"--check", config, "--preview", png, "mtu=1400"});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    QProcess tool;
    tool.start(NOTICE_PREVIEW_TOOL, {folder.filePath("notice.txt"), folder.filePath("tool.png")});
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0);
    QFile checked(png), rendered(folder.filePath("tool.png"));
    ASSERT_TRUE(checked.open(QIODevice::ReadOnly));
    ASSERT_TRUE(rendered.open(QIODevice::ReadOnly));
    const auto bytes = checked.readAll();
    EXPECT_TRUE(bytes.startsWith("\x89PNG"));
    EXPECT_EQ(bytes, rendered.readAll());

    const auto unwritable =
        RunServerProgram({"--check", config, "--preview", folder.filePath("no/such/folder.png")});
    EXPECT_EQ(unwritable.exitCode, 2);
    EXPECT_NE(unwritable.err.find("veilgate-server: cannot write the preview "), std::string::npos)
        << unwritable.err;
}

TEST_F(CheckTest, RefusesACertificateWithoutItsKey) {
    const QString config =
        Config("cert = " + TlsDir + "/server.crt\nkey = " + TlsDir + "/ca.key\n", false);
    const auto check = RunServerProgram({"--check", config});
    EXPECT_EQ(check.exitCode, 2);
    EXPECT_EQ(check.err, "veilgate-server: cannot use the certificate " + TlsDir +
                             "/server.crt with the key " + TlsDir + "/ca.key\n");
}

} // namespace
