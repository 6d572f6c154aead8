#include "proxy_fixture.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using test::ProxyTest;

// On Linux the system's proxy configuration is the environment's http_proxy.
TEST_F(ProxyTest, WithoutSetProxyTheSystemConfigurationApplies) {
    std::string proxyUrl = "http://127.0.0.1:" + std::to_string(Proxy->Port());
    setenv("http_proxy", proxyUrl.c_str(), 1);
    EXPECT_EQ(http.Get(Target), u"proxied");
    EXPECT_EQ(OnlyRequest().target, "http://127.0.0.1:1/page?q=1");
}

} // namespace
