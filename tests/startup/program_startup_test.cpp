// The program's start-up against a real local HTTPS configuration server.
#include "loopback_server.h"
#include "program_fixture.h"
#include "program_version.h"
#include "startup/server_info.h"

#include <QToolButton>

namespace {

// The notice still on the label when the exchange stops before it has set one of its own.
const QString Preparing =
    QStringLiteral("<BR><BR><ALIGN CENTER><FONT COLOR=\"clBLUE\">준비중...</FONT></ALIGN>");

// The status and body are what the server sends; the last three fields are what the window must
// hold once Create returns.
struct Answered {
    const char* name;
    int status;
    const char* body;
    QString notice;
    std::u16string option;
    int32_t mtu;
};

class ProgramAnswerTest : public ProgramStartupTest,
                          public testing::WithParamInterface<Answered> {};

TEST_P(ProgramAnswerTest, AppliesTheAnswerBeforeTheWindowIsShown) {
    SCOPED_TRACE(GetParam().name);
    const auto server =
        test::StartAnswering(TLS_TRUSTED, {.status = GetParam().status, .body = GetParam().body});
    Create(server->BaseURL());

    const auto received = server->Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "GET");
    EXPECT_EQ(received[0].path, "/api.init.php");
    EXPECT_EQ(received[0].Header("User-Version"), test::VersionText());
    EXPECT_FALSE(window->isVisible());

    EXPECT_EQ(Notice(), GetParam().notice);
    EXPECT_EQ(window->GoodByeDPI_Option(), GetParam().option);
    EXPECT_EQ(window->MTUSize(), GetParam().mtu);
    EXPECT_TRUE(window->BtnStart->isEnabled());
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(exits.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ProgramAnswerTest,
    testing::Values(
        Answered{"a normal answer", 200,
                 R"({"content":"<B>공지<\/B> \"안녕\"\n\u003Cbr\u003E","update":"",)"
                 R"("option":"-5 --set-ttl 5","mtu":"1400"})",
                 "<B>공지</B> \"안녕\"\n<br>", u"-5 --set-ttl 5", 1400},
        Answered{"capitals in the keys", 200, R"({"CONTENT":"n","Option":"-5","MTU":"1300"})", "n",
                 u"-5", 1300},
        Answered{"a key given twice", 200,
                 R"({"content":"a","mtu":"1","content":"b","mtu":"2","option":"x"})", "a", u"x", 1},
        Answered{"an empty body", 200, "", QString::fromUtf16(NoAnswerNotice), u"", 200},
        Answered{"an HTML error page", 500,
                 "<html><body><h1>500 Internal Server Error</h1></body></html>",
                 QString::fromUtf16(NoAnswerNotice), u"", 200},
        Answered{"an error status with the answer's members", 503,
                 R"({"content":"점검","mtu":"1300"})", "점검", u"", 1300}));

// No answer at all: the red notice, the defaults, and a usable window.
TEST_F(ProgramStartupTest, AServerThatCannotBeReachedGivesTheFailureNotice) {
    Create(test::URLWhereNothingListens());
    EXPECT_EQ(Notice(), QString::fromUtf16(NoAnswerNotice));
    EXPECT_EQ(window->MTUSize(), 200);
    EXPECT_TRUE(window->BtnStart->isEnabled());
}

TEST_F(ProgramStartupTest, AnUntrustedCertificateGivesTheFailureNotice) {
    const auto server = test::StartAnswering(
        TLS_UNTRUSTED, {.status = 200, .body = R"({"content":"n","mtu":"1400"})"});
    Create(server->BaseURL());
    EXPECT_EQ(Notice(), QString::fromUtf16(NoAnswerNotice));
    EXPECT_EQ(window->MTUSize(), 200);
    EXPECT_TRUE(window->BtnStart->isEnabled());
}

TEST_F(ProgramStartupTest, AMalformedEscapeShowsTheErrorBoxAndLeavesTheMenuButtonDisabled) {
    const auto server = test::StartAnswering(
        TLS_TRUSTED, {.status = 200, .body = R"({"content":"\uZZZZ","mtu":"1400"})"});
    Create(server->BaseURL());

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Caption, "베일게이트");
    EXPECT_EQ(boxes[0].Text, "'$ZZZZ' is not a valid integer value.");
    EXPECT_EQ(boxes[0].Icon, TBoxIcon::Critical);
    EXPECT_EQ(Notice(), Preparing);
    EXPECT_EQ(window->MTUSize(), 200);
    EXPECT_FALSE(window->BtnStart->isEnabled());
    window->show();
    EXPECT_TRUE(window->isVisible());
}

// The option and MTU differ from the window's starting values, an empty string and 200, so the two
// update tests can tell whether the values after the update were read.
const char* const UpdateAnswer =
    R"({"content":"새 버전","update":"https:\/\/example.org\/veilgate\/v2","option":"-5",)"
    R"("mtu":"1400"})";

TEST_F(ProgramStartupTest, AnUpdateAnsweredNoStoresTheRestAndGoesOn) {
    const auto server = test::StartAnswering(TLS_TRUSTED, {.status = 200, .body = UpdateAnswer});
    boxAnswer = TBoxAnswer::No;
    Create(server->BaseURL());

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Caption, QString::fromStdU16String(test::ProgramCaption()));
    EXPECT_EQ(boxes[0].Text, QString::fromUtf16(UpdateQuestion));
    EXPECT_EQ(boxes[0].Icon, TBoxIcon::None);
    EXPECT_EQ(boxes[0].Buttons, TBoxButtons::YesNo);
    EXPECT_EQ(boxes[0].Modality, TBoxModality::System);
    EXPECT_EQ(boxes[0].DefaultAnswer, TBoxAnswer::Yes);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(exits.empty());
    EXPECT_EQ(Notice(), "새 버전");
    EXPECT_EQ(window->GoodByeDPI_Option(), u"-5");
    EXPECT_EQ(window->MTUSize(), 1400);
}

TEST_F(ProgramStartupTest, AnUpdateAnsweredYesOpensTheAddressAndEndsWithoutReadingTheRest) {
    const auto server = test::StartAnswering(TLS_TRUSTED, {.status = 200, .body = UpdateAnswer});
    boxAnswer = TBoxAnswer::Yes;
    Create(server->BaseURL());

    EXPECT_EQ(opened, std::vector<std::u16string>{u"https://example.org/veilgate/v2"});
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_EQ(window->GoodByeDPI_Option(), u"");
    EXPECT_EQ(window->MTUSize(), 200);
    EXPECT_FALSE(window->isVisible());
}

// The program runs as administrator (root): without the desktop user's shell it opens nothing
// itself, says so with the address, and ends as after any accepted update.
TEST_F(ProgramStartupTest, AnAcceptedUpdateNobodyCanOpenIsShownBeforeTheProgramEnds) {
    const auto server = test::StartAnswering(TLS_TRUSTED, {.status = 200, .body = UpdateAnswer});
    boxAnswer = TBoxAnswer::Yes;
    shellReachable = false;
    Create(server->BaseURL());

    EXPECT_EQ(opened, std::vector<std::u16string>{u"https://example.org/veilgate/v2"});
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].Caption, "베일게이트");
    EXPECT_TRUE(boxes[1].Text.startsWith("주소를 열 수 없습니다."));
    EXPECT_TRUE(boxes[1].Text.endsWith("\nhttps://example.org/veilgate/v2"));
    EXPECT_EQ(boxes[1].Icon, TBoxIcon::Warning);
    EXPECT_EQ(boxesAtExit, std::vector<size_t>{2});
}

} // namespace
