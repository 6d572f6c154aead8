/*
 * Checks both sides of the client's cookie handling: the list GetCookie gives for the last
 * response, and the Cookie header the server recorded on the next request. The fixture empties the
 * shared server's record first, so counts and indexes cover one test's requests.
 */
#include "http_test_server.h"
#include "norr/http.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using norr::THTTP;
using test::Server;

class CookieTest : public testing::Test {
protected:
    void SetUp() override { Server().Loopback().ForgetReceived(); }
    THTTP http;
};

TEST_F(CookieTest, ListsWhatTheResponseSetAndSendsItBack) {
    // The first value arrives as a=1; Path=/, and the list must leave the attribute out.
    http.Get(Server().Url("/status/200?cookie=a%3D1%3B%20Path%3D%2F&cookie=b%3D2%3B%20Path%3D%2F"));
    EXPECT_EQ(http.GetCookie(), u"a=1;b=2;");

    http.Get(Server().Url("/echo"));
    EXPECT_EQ(http.GetCookie(), u"");
    std::vector<test::ReceivedRequest> received = Server().Loopback().Received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_THAT(received[1].Header("Cookie"), testing::AnyOf("a=1; b=2", "b=2; a=1"));
}

// A hop's cookies go on to the next hops; the list is the final response's own.
TEST_F(CookieTest, RedirectHopsCarryCookiesOn) {
    // The second cookie is escaped twice, since each hop's query is decoded once: %253D becomes
    // %3D in Location, then =.
    http.Get(
        Server().Url("/status/302?cookie=hop%3D1&location=%2Fstatus%2F200%3Fcookie%3Dend%253D2"));
    EXPECT_EQ(http.StatusCode(), 200);
    EXPECT_EQ(http.GetCookie(), u"end=2;");
    std::vector<test::ReceivedRequest> received = Server().Loopback().Received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].Header("Cookie"), "hop=1");
}

TEST_F(CookieTest, AreKeptPerObject) {
    http.Get(Server().Url("/status/200?cookie=a%3D1"));
    THTTP other;
    other.Get(Server().Url("/echo"));
    std::vector<test::ReceivedRequest> received = Server().Loopback().Received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_FALSE(received[1].headers.count("Cookie"));
}

} // namespace
