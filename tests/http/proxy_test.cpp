#include "norr/http.h"
#include "proxy_fixture.h"

#include <gtest/gtest.h>

namespace {

using test::ProxyTest;

TEST_F(ProxyTest, SendsTheAbsoluteRequestWithBasicCredentials) {
    http.SetProxy(u"127.0.0.1", Proxy->Port(), u"user", u"pw");
    EXPECT_EQ(http.Get(Target), u"proxied");
    test::ReceivedRequest request = OnlyRequest();
    EXPECT_EQ(request.target, "http://127.0.0.1:1/page?q=1");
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

} // namespace
