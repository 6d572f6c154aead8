/*
 * Sends requests with GetHTTP to local TLS servers and checks both ends: what the server received
 * and what text the call returned. An empty JSON argument makes a GET, any other text here a POST.
 * The fixture sets up trust in the test CA before each test, without which the TLS_TRUSTED servers
 * could not be reached.
 */
#include "loopback_server.h"
#include "program_version.h"
#include "startup/get_http.h"
#include "test_ca.h"

#include <gtest/gtest.h>

namespace {

class GetHTTPTest : public testing::Test {
protected:
    void SetUp() override { TrustTheTestCA(TLS_TRUSTED); }
};

TEST_F(GetHTTPTest, AnEmptyJsonSendsAGetWithTheVersionHeader) {
    const auto server =
        test::StartAnswering(TLS_TRUSTED, {.status = 200, .body = R"({"mtu":"1400"})"});

    EXPECT_EQ(GetHTTP(server->BaseURL() + u"/api.init.php", u""), uR"({"mtu":"1400"})");

    const auto received = server->Received();
    // Stops the test before the index below could run past the end, and shows that the request was
    // sent once.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "GET");
    EXPECT_EQ(received[0].path, "/api.init.php");
    EXPECT_EQ(received[0].Header("User-Version"), test::VersionText());
    EXPECT_EQ(received[0].Header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(received[0].body, "");
}

TEST_F(GetHTTPTest, AJsonBodyIsPostedAsUtf8ApplicationJson) {
    const auto server = test::StartAnswering(TLS_TRUSTED, {.status = 200, .body = "ok"});

    // The plain "ok" comes back although it holds no member of an answer, while the GET below
    // drops an HTML page sent with the same status.
    EXPECT_EQ(GetHTTP(server->BaseURL() + u"/report", uR"({"이름":"값"})"), u"ok");

    const auto received = server->Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].Header("Content-Type"), "application/json");
    EXPECT_EQ(received[0].Header("User-Version"), test::VersionText());
    // Compared byte for byte: the 10 UTF-16 units of the argument arrive as 16 bytes, 7 ASCII ones
    // and 3 for each Korean syllable.
    EXPECT_EQ(received[0].body, R"({"이름":"값"})");
}

struct Reply {
    int status;
    const char* body;
    std::u16string expected;
};

class GetHTTPReplyTest : public GetHTTPTest, public testing::WithParamInterface<Reply> {};

// Whatever the status, a body with the answer's members is the answer; one without them is
// none.
TEST_P(GetHTTPReplyTest, ReturnsABodyThatHoldsTheAnswersMembersWhateverTheStatus) {
    const auto server =
        test::StartAnswering(TLS_TRUSTED, {.status = GetParam().status,
                                           .body = GetParam().body,
                                           .contentType = "text/html; charset=utf-8"});
    EXPECT_EQ(GetHTTP(server->BaseURL() + u"/api.init.php", u""), GetParam().expected);
}

// The two replies with status 500 differ only in their bodies, and just the one with "content"
// comes back.
INSTANTIATE_TEST_SUITE_P(
    Statuses, GetHTTPReplyTest,
    testing::Values(Reply{200, "", u""}, Reply{200, "<html>로그인</html>", u""},
                    Reply{404, "<html>찾을 수 없음</html>", u""},
                    Reply{500, R"({"content":"점검"})", uR"({"content":"점검"})"},
                    Reply{500, "server error", u""}));

// A request that failed on its way has no answer, however the client words the failure.
TEST_F(GetHTTPTest, AFailedExchangeGivesTheEmptyText) {
    EXPECT_EQ(GetHTTP(test::URLWhereNothingListens() + u"/api.init.php", u""), u"");

    // The body is one that the first test gets back from a trusted server, so the empty text here
    // comes from the refused certificate.
    const auto untrusted =
        test::StartAnswering(TLS_UNTRUSTED, {.status = 200, .body = R"({"mtu":"1400"})"});
    EXPECT_EQ(GetHTTP(untrusted->BaseURL() + u"/api.init.php", u""), u"");
}

} // namespace
