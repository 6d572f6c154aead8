#include "http_test_server.h"
#include "norr/http.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace {

using norr::THTTP;
using test::Server;
using test::Utf16;

// Gives the one request recorded since the last clearing. An ASSERT cannot be used in a function
// that returns a value, so after a failed check an empty list yields an empty request instead of a
// call of back() on nothing.
test::ReceivedRequest OnlyRequest() {
    std::vector<test::ReceivedRequest> received = Server().Loopback().Received();
    EXPECT_EQ(received.size(), 1u);
    return received.empty() ? test::ReceivedRequest{} : received.back();
}

class THTTPTest : public testing::Test {
protected:
    void SetUp() override { Server().Loopback().ForgetReceived(); }
    THTTP http;
};

TEST_F(THTTPTest, StartsWithBrowserLikeHeadersAndNoExchange) {
    // 0 stands for no exchange so far, unlike the -1 of a failed one.
    EXPECT_EQ(http.StatusCode(), 0);
    EXPECT_EQ(http.ContentCharSet(), u"UTF-8");
    EXPECT_EQ(http.ContentType(), u"");
    EXPECT_FALSE(http.AllowCharSet());
    EXPECT_TRUE(http.HandleRedirects());
    EXPECT_EQ(http.ConnectionTimeOut(), 60000);
    EXPECT_EQ(http.GetCookie(), u"");

    EXPECT_EQ(http.Get(Server().Url("/echo")), u"echo");
    test::ReceivedRequest request = OnlyRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.Header("Accept"), "text/html,application/xhtml+xml, */*");
    EXPECT_EQ(request.Header("Accept-Encoding"), "gzip, deflate");
    EXPECT_EQ(request.Header("Accept-Language"), "ko-KR");
    EXPECT_EQ(request.Header("User-Agent"),
              "Mozilla/5.0 (Windows NT 6.1; Trident/7.0; rv:11.0) like Gecko");
    EXPECT_EQ(request.Header("DNT"), "1");
    EXPECT_EQ(request.Header("Cache-Control"), "no-cache");
    // No type was configured, as the empty ContentType() above shows, so this is the default of a
    // GET.
    EXPECT_EQ(request.Header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(http.StatusCode(), 200);
}

TEST_F(THTTPTest, CustomHeadersMatchNamesCaseBlindAndGoWithEveryRequest) {
    http.SetCustomHeaders(u"accept", u"application/json");
    http.SetCustomHeaders(u"User-Version", u"1.2.3");
    EXPECT_EQ(http.Accept(), u"application/json");
    EXPECT_EQ(http.CustomHeaders(u"USER-VERSION"), u"1.2.3");
    EXPECT_EQ(http.CustomHeaders(u"X-Absent"), u"");

    http.Get(Server().Url("/echo"));
    http.Get(Server().Url("/echo"), u"body");
    std::vector<test::ReceivedRequest> received = Server().Loopback().Received();
    ASSERT_EQ(received.size(), 2u);
    for (const test::ReceivedRequest& request : received) {
        EXPECT_EQ(request.headers.count("Accept"), 1u);
        EXPECT_EQ(request.Header("Accept"), "application/json");
        EXPECT_EQ(request.Header("User-Version"), "1.2.3");
    }
}

TEST_F(THTTPTest, KeepsItsConnectionFromOneRequestToTheNext) {
    http.Get(Server().Url("/echo"));
    http.Get(Server().Url("/echo"), u"again");
    std::vector<test::ReceivedRequest> received = Server().Loopback().Received();
    ASSERT_EQ(received.size(), 2u);
    // The client's port is the same for both requests only if they share a connection. The change
    // from GET to POST does not end it.
    EXPECT_EQ(received[0].Header("REMOTE_PORT"), received[1].Header("REMOTE_PORT"));
}

// The setters write to the same table that CustomHeaders reads, so a header has one value
// whichever way it was set.
TEST_F(THTTPTest, HeaderPropertiesWriteTheTable) {
    http.SetAccept(u"a/b");
    http.SetAcceptEncoding(u"identity");
    http.SetAcceptLanguage(u"en");
    http.SetUserAgent(u"Veilgate");
    EXPECT_EQ(http.CustomHeaders(u"accept"), u"a/b");
    EXPECT_EQ(http.CustomHeaders(u"accept-encoding"), u"identity");
    EXPECT_EQ(http.CustomHeaders(u"accept-language"), u"en");
    EXPECT_EQ(http.CustomHeaders(u"user-agent"), u"Veilgate");
}

struct ContentTypeCase {
    const char* name;
    // Empty means that nothing is configured and the default of the form applies.
    std::u16string configured;
    bool post;
    std::string sent;
};

class ContentTypeTest : public THTTPTest, public testing::WithParamInterface<ContentTypeCase> {};

TEST_P(ContentTypeTest, IsTheConfiguredOneOrTheFormsDefault) {
    const ContentTypeCase& c = GetParam();
    http.SetContentType(c.configured);
    if (c.post)
        http.Get(Server().Url("/echo"), u"x");
    else
        http.Get(Server().Url("/echo"));
    EXPECT_EQ(OnlyRequest().Header("Content-Type"), c.sent);
}

// GET and POST have different defaults, and a configured type replaces either of them.
INSTANTIATE_TEST_SUITE_P(
    Forms, ContentTypeTest,
    testing::Values(ContentTypeCase{"get", u"", false, "text/html; charset=utf-8"},
                    ContentTypeCase{"getJson", u"application/json", false, "application/json"},
                    ContentTypeCase{"post", u"", true, "application/x-www-form-urlencoded"},
                    ContentTypeCase{"postJson", u"application/json", true, "application/json"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(THTTPTest, PostsTheTextAsUtf8) {
    EXPECT_EQ(http.Get(Server().Url("/echo"), u"{\"이름\":\"값\"}"), u"echo");
    test::ReceivedRequest request = OnlyRequest();
    EXPECT_EQ(request.method, "POST");
    // The text is held as UTF-16 and sent as UTF-8: the first letter of the name, U+C774, becomes
    // the three bytes EC 9D B4.
    EXPECT_EQ(request.body, "{\"\xEC\x9D\xB4\xEB\xA6\x84\":\"\xEA\xB0\x92\"}");
}

struct FormCase {
    const char* name;
    // Decides the encoding of the values only; names are sent as UTF-8 with either setting.
    std::u16string contentCharSet;
    std::vector<std::u16string> lines;
    std::string body;
};

class FormPostTest : public THTTPTest, public testing::WithParamInterface<FormCase> {};

TEST_P(FormPostTest, EncodesNamesAsUtf8AndValuesByContentCharSet) {
    const FormCase& c = GetParam();
    http.SetContentCharSet(c.contentCharSet);
    http.Get(Server().Url("/echo"), c.lines);
    test::ReceivedRequest request = OnlyRequest();
    // This also holds for an empty list of lines, which is still sent as a POST, with an empty
    // body.
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.body, c.body);
}

// Lines are joined with `&`, and a line without `=` is sent as a bare name. `=c` has no name
// before its `=`, so the whole line counts as a bare name and comes out as `%3Dc`, while `x=`
// keeps its empty value. The same syllable 한 becomes %C7%D1 in code page 949 and %ED%95%9C in
// UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Lines, FormPostTest,
    testing::Values(
        FormCase{"namesAndBareValues", u"UTF-8", {u"a=1", u"b", u"=c", u"x="}, "a=1&b&%3Dc&x="},
        FormCase{"blankAsPlusInUtf8", u"UTF-8", {u"q=a b"}, "q=a+b"},
        FormCase{"blankEscapedIn949", u"EUC-KR", {u"q=a b"}, "q=a%20b"},
        // Only the exact spelling selects UTF-8.
        FormCase{"lowerCaseUtf8Is949", u"utf-8", {u"q=a b"}, "q=a%20b"},
        FormCase{"koreanValueIn949", u"EUC-KR", {u"이름=한글"}, "%EC%9D%B4%EB%A6%84=%C7%D1%B1%DB"},
        FormCase{"koreanValueInUtf8", u"UTF-8", {u"k=한글"}, "k=%ED%95%9C%EA%B8%80"},
        FormCase{"noLines", u"UTF-8", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Every value of 0 or less is no limit: the request goes out as with any other.
TEST_F(THTTPTest, AConnectionTimeOutOfZeroOrLessIsNoLimit) {
    for (const int32_t milliseconds : {0, -1, -2, INT32_MIN}) {
        // A new object each time, so no connection kept from the round before can hide a failure
        // to connect.
        THTTP unlimited;
        unlimited.SetConnectionTimeOut(milliseconds);
        EXPECT_EQ(unlimited.Get(Server().Url("/echo")), u"echo") << milliseconds;
        EXPECT_EQ(unlimited.StatusCode(), 200) << milliseconds;
        // The property gives back the value as it was set, not one brought to 0.
        EXPECT_EQ(unlimited.ConnectionTimeOut(), milliseconds);
    }
}

TEST_F(THTTPTest, AnErrorStatusIsAnAnswerWithItsBody) {
    // The body comes back as with a 200; only the status tells the two apart.
    EXPECT_EQ(http.Get(Server().Url("/status/404")), u"status 404");
    EXPECT_EQ(http.StatusCode(), 404);
    EXPECT_EQ(http.Get(Server().Url("/status/500"), u""), u"status 500");
    EXPECT_EQ(http.StatusCode(), 500);
}

// A loopback port that refuses connections: listened on once, then released.
int RefusingPort() {
    // The port is read while the server still listens. The server is destroyed on return, before
    // the caller can use the number.
    test::LoopbackServer server;
    server.Start();
    return server.Port();
}

TEST_F(THTTPTest, AFailedExchangeIsItsMessageAndKeepsTheLastResponse) {
    // Leaves a cookie behind for the failure below to keep; %3D stands for the `=` between its
    // name and value.
    http.Get(Server().Url("/status/200?cookie=a%3D1"));
    // Without this cookie the last check would have nothing to show, so the test stops here.
    ASSERT_EQ(http.GetCookie(), u"a=1;");

    std::u16string url = Utf16("http://127.0.0.1:" + std::to_string(RefusingPort()) + "/");
    std::u16string message = http.Get(url);
    EXPECT_EQ(http.StatusCode(), -1);
    EXPECT_FALSE(message.empty());
    // The failure replaced the status but left the cookie of the earlier answer in place.
    EXPECT_EQ(http.GetCookie(), u"a=1;");
}

} // namespace
