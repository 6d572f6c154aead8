#pragma once

#include "loopback_server.h"
#include "norr/http.h"
#include "proxy_environment.h"

#include <gtest/gtest.h>

namespace test {

// A forward proxy of our own: answers every request itself and keeps what it received.
class ProxyTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Proxy = new LoopbackServer;
        Proxy->Handle("(.*)", [](const httplib::Request&, httplib::Response& response) {
            SetVerbatimContent(response, "proxied", "text/plain");
        });
        Proxy->Start();
    }
    static void TearDownTestSuite() { delete Proxy; }

    void SetUp() override { Proxy->ForgetReceived(); }
    void TearDown() override { ClearProxyEnvironment(); }

    ReceivedRequest OnlyRequest() {
        std::vector<ReceivedRequest> received = Proxy->Received();
        EXPECT_EQ(received.size(), 1u);
        return received.empty() ? ReceivedRequest{} : received.back();
    }

    static inline LoopbackServer* Proxy = nullptr;
    // Never reached: the proxy answers for it.
    const std::u16string Target = u"http://127.0.0.1:1/page?q=1";
    norr::THTTP http;
};

} // namespace test
