/*
 * Asks THTTP for URLs of other schemes, once directly and once through a redirect, and expects
 * status -1 with a message both ways. The shared loopback server records what arrives, which shows
 * how far each attempt got.
 */
#include "http_test_server.h"
#include "norr/http.h"

#include <gtest/gtest.h>

namespace {

using test::Server;

// Every scheme but http and https fails, whether asked for or redirected to.
class SchemeTest : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override { Server().Loopback().ForgetReceived(); }
    std::string ServerAddress() const {
        return "127.0.0.1:" + std::to_string(Server().Loopback().Port());
    }
    // Puts the server's address in place of HOST, since its port is known only at run time. A URL
    // without HOST, such as the file one, stays as it is.
    std::string OtherUrl() const {
        std::string url = GetParam();
        size_t host = url.find("HOST");
        return host == std::string::npos ? url : url.replace(host, 4, ServerAddress());
    }
    norr::THTTP http;
};

TEST_P(SchemeTest, AskedForFails) {
    std::u16string message = http.Get(test::Utf16(OtherUrl()));
    EXPECT_EQ(http.StatusCode(), -1);
    EXPECT_FALSE(message.empty());
    EXPECT_TRUE(Server().Loopback().Received().empty());
}

TEST_P(SchemeTest, RedirectedToFails) {
    // The inner URL is percent-encoded so that its own punctuation is not read as part of the
    // outer query.
    std::u16string message = http.Get(
        Server().Url("/status/302?location=" + httplib::detail::encode_query_param(OtherUrl())));
    EXPECT_EQ(http.StatusCode(), -1);
    EXPECT_FALSE(message.empty());
    // This is the request that was answered with the redirect.
    EXPECT_EQ(Server().Loopback().Received().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Schemes, SchemeTest,
                         testing::Values("file:///etc/hostname", "ftp://HOST/", "dict://HOST/",
                                         "gopher://HOST/", "telnet://HOST/", "scp://HOST/x"));

} // namespace
