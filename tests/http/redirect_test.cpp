#include "http_test_server.h"
#include "norr/http.h"

#include <gtest/gtest.h>

namespace {

using norr::THTTP;
using test::Server;

class RedirectTest : public testing::Test {
protected:
    void SetUp() override { Server().Loopback().ForgetReceived(); }
    THTTP http;
};

struct FollowCase {
    int status;
    bool post;
    std::string methodAtTarget;
    std::string bodyAtTarget;
};

class FollowTest : public RedirectTest, public testing::WithParamInterface<FollowCase> {};

TEST_P(FollowTest, ReachesTheTargetWithTheMethodTheStatusAllows) {
    const FollowCase& c = GetParam();
    std::u16string url = Server().Url("/status/" + std::to_string(c.status) + "?location=/echo");
    // A second argument makes Get send a POST, so `post` picks the overload.
    EXPECT_EQ(c.post ? http.Get(url, u"payload") : http.Get(url), u"echo");
    EXPECT_EQ(http.StatusCode(), 200);
    std::vector<test::ReceivedRequest> received = Server().Loopback().Received();
    // Stops the test here, because received[1] below does not exist in a shorter list. Entry 0 is
    // the request that was redirected, entry 1 the one to its target.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].target, "/echo");
    EXPECT_EQ(received[1].method, c.methodAtTarget);
    EXPECT_EQ(received[1].body, c.bodyAtTarget);
}

// 301, 302 and 303 turn a POST into a GET without a body, while 307, 308 and 300 repeat the POST
// with its payload. A GET stays a GET.
INSTANTIATE_TEST_SUITE_P(
    Statuses, FollowTest,
    testing::Values(FollowCase{301, true, "GET", ""}, FollowCase{302, true, "GET", ""},
                    FollowCase{303, true, "GET", ""}, FollowCase{307, true, "POST", "payload"},
                    FollowCase{308, true, "POST", "payload"},
                    FollowCase{300, true, "POST", "payload"}, FollowCase{302, false, "GET", ""},
                    FollowCase{308, false, "GET", ""}));

TEST_F(RedirectTest, FollowsAnAbsoluteLocation) {
    std::string target = "http://127.0.0.1:" + std::to_string(Server().Loopback().Port()) + "/echo";
    EXPECT_EQ(http.Get(Server().Url("/status/301?location=" + target)), u"echo");
}

TEST_F(RedirectTest, FollowsFiveRedirectsAndFailsOnTheSixth) {
    EXPECT_EQ(http.Get(Server().Url("/chain/5")), u"end of chain");
    EXPECT_EQ(http.StatusCode(), 200);

    // Drops the requests of the first chain, so that the count below covers the second one only.
    Server().Loopback().ForgetReceived();
    std::u16string message = http.Get(Server().Url("/chain/6"));
    EXPECT_EQ(http.StatusCode(), -1);
    EXPECT_NE(message.find(u"redirect"), std::u16string::npos);
    // The first request and five followed redirects make six. The sixth answer is one redirect too
    // many, so its target is never asked for.
    EXPECT_EQ(Server().Loopback().Received().size(), 6u);
}

struct AnswerCase {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    bool handleRedirects;
    std::string path;
    int status;
};

class RedirectAnswerTest : public RedirectTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(RedirectAnswerTest, IsTheFinalResponse) {
    const AnswerCase& c = GetParam();
    http.SetHandleRedirects(c.handleRedirects);
    EXPECT_EQ(http.Get(Server().Url(c.path)), u"status " + test::Utf16(std::to_string(c.status)));
    EXPECT_EQ(http.StatusCode(), c.status);
    // A single request shows that no target was asked for after the answer.
    EXPECT_EQ(Server().Loopback().Received().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Unfollowed, RedirectAnswerTest,
    testing::Values(AnswerCase{"switchedOff", false, "/status/302?location=/echo", 302},
                    AnswerCase{"blankLocation", true, "/status/302?location=%20%20", 302},
                    AnswerCase{"noLocation", true, "/status/307", 307},
                    AnswerCase{"useProxyIsNoRedirect", true, "/status/305?location=/echo", 305}),
    [](const auto& info) { return std::string(info.param.name); });

// With redirects kept on https, every way of pointing elsewhere fails the request before the
// target is asked.
struct StayOnHttpsCase {
    const char* name;
    std::string location; // "PORT" stands for the server's own port
};

class StayOnHttpsTest : public RedirectTest, public testing::WithParamInterface<StayOnHttpsCase> {};

TEST_P(StayOnHttpsTest, FailsARedirectAwayFromHttps) {
    http.SetRedirectsStayOnHttps(true);
    std::string location = GetParam().location;
    if (const size_t port = location.find("PORT"); port != std::string::npos)
        location.replace(port, 4, std::to_string(Server().Loopback().Port()));
    std::u16string message = http.Get(Server().Url("/status/302?location=" + location));
    EXPECT_EQ(http.StatusCode(), -1);
    EXPECT_NE(message.find(u"https"), std::u16string::npos);
    EXPECT_EQ(Server().Loopback().Received().size(), 1u);

    // A request that is not redirected is answered as ever.
    EXPECT_EQ(http.Get(Server().Url("/echo")), u"echo");
}

INSTANTIATE_TEST_SUITE_P(
    Targets, StayOnHttpsTest,
    testing::Values(StayOnHttpsCase{"absoluteHttp", "http://127.0.0.1:PORT/echo"},
                    StayOnHttpsCase{"relativeOnHttp", "/echo"},
                    StayOnHttpsCase{"schemeRelativeOnHttp", "//127.0.0.1:PORT/echo"},
                    StayOnHttpsCase{"otherScheme", "ftp://127.0.0.1:PORT/echo"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
