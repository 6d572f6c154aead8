/*
 * Sends the client's requests through a local proxy and checks the recorded request line and
 * credentials. One proxy is created for the suite and its record emptied before each test, while
 * the client is new for each, so no proxy setting carries over. Nothing is needed at the target
 * address, because the proxy gives the answer.
 */
#include "loopback_server.h"
#include "norr/http.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using norr::THTTP;

// A forward proxy of our own: answers every request itself and keeps what it received.
class ProxyTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Proxy = new test::LoopbackServer;
        // The pattern matches any target, including the absolute URL that a client sends to a
        // proxy.
        Proxy->Handle("(.*)", [](const httplib::Request&, httplib::Response& response) {
            test::SetVerbatimContent(response, "proxied", "text/plain");
        });
        Proxy->Start();
    }
    static void TearDownTestSuite() { delete Proxy; }

    void SetUp() override { Proxy->ForgetReceived(); }
    // Removes the http_proxy that the last test sets, which would otherwise reach later requests
    // of this process.
    void TearDown() override { test::ClearProxyEnvironment(); }

    test::ReceivedRequest OnlyRequest() {
        std::vector<test::ReceivedRequest> received = Proxy->Received();
        EXPECT_EQ(received.size(), 1u);
        // EXPECT_EQ does not end the test, so the empty case must be handled: back() on an empty
        // vector is undefined.
        return received.empty() ? test::ReceivedRequest{} : received.back();
    }

    static inline test::LoopbackServer* Proxy = nullptr;
    // Never reached: the proxy answers for it.
    const std::u16string Target = u"http://127.0.0.1:1/page?q=1";
    THTTP http;
};

TEST_F(ProxyTest, SendsTheAbsoluteRequestWithBasicCredentials) {
    http.SetProxy(u"127.0.0.1", Proxy->Port(), u"user", u"pw");
    EXPECT_EQ(http.Get(Target), u"proxied");
    test::ReceivedRequest request = OnlyRequest();
    EXPECT_EQ(request.target, "http://127.0.0.1:1/page?q=1");
    // The Base64 form of user:pw, the two values joined by a colon.
    EXPECT_EQ(request.Header("Proxy-Authorization"), "Basic dXNlcjpwdw==");
    EXPECT_EQ(request.Header("Accept-Language"), "ko-KR");
}

TEST_F(ProxyTest, WithoutAUserSendsNoCredentials) {
    http.SetProxy(u"127.0.0.1", Proxy->Port(), u"", u"");
    EXPECT_EQ(http.Get(Target), u"proxied");
    EXPECT_FALSE(OnlyRequest().headers.count("Proxy-Authorization"));
}

TEST_F(ProxyTest, AnEmptyHostKeepsTheEarlierProxy) {
    http.SetProxy(u"127.0.0.1", Proxy->Port(), u"user", u"pw");
    http.SetProxy(u"", 0, u"", u"");
    EXPECT_EQ(http.Get(Target), u"proxied");
    EXPECT_EQ(OnlyRequest().Header("Proxy-Authorization"), "Basic dXNlcjpwdw==");
}

TEST_F(ProxyTest, WithoutSetProxyTheSystemConfigurationApplies) {
    std::string proxyUrl = "http://127.0.0.1:" + std::to_string(Proxy->Port());
    setenv("http_proxy", proxyUrl.c_str(), 1);
    EXPECT_EQ(http.Get(Target), u"proxied");
    EXPECT_EQ(OnlyRequest().target, "http://127.0.0.1:1/page?q=1");
}

} // namespace
