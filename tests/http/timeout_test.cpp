#include "http_test_server.h"
#include "norr/http.h"
#include "norr/http_transport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A loopback listener that never accepts, with its queue already full: the system drops
// further connection attempts, so they neither succeed nor get refused.
class FullListener {
public:
    FullListener() {
        FListener = Socket();
        sockaddr_in address = Loopback(0);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(FListener, reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(listen(FListener, 0), 0);
        getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length);
        FPort = ntohs(address.sin_port);
        // A backlog of 0 still queues one connection; two fillers leave no doubt.
        for (int i = 0; i < 2; ++i) {
            int filler = Socket();
            fcntl(filler, F_SETFL, O_NONBLOCK);
            sockaddr_in target = Loopback(FPort);
            connect(filler, reinterpret_cast<sockaddr*>(&target), sizeof target);
            FFillers.push_back(filler);
        }
    }
    ~FullListener() {
        for (int filler : FFillers)
            close(filler);
        close(FListener);
    }
    int Port() const { return FPort; }

private:
    static int Socket() { return ::socket(AF_INET, SOCK_STREAM, 0); }
    static sockaddr_in Loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        return address;
    }

    int FListener = -1;
    int FPort = 0;
    std::vector<int> FFillers;
};

TEST(TimeOut, ConnectingLongerThanTheConnectionTimeOutFails) {
    FullListener listener;
    norr::THTTP http;
    http.SetConnectionTimeOut(200);
    std::u16string message =
        http.Get(test::Utf16("http://127.0.0.1:" + std::to_string(listener.Port()) + "/"));
    EXPECT_EQ(http.StatusCode(), -1);
    // The wording names the limit that hit: the one set here, not the minute of the default.
    EXPECT_EQ(message, u"Connection timed out after 200 ms");
}

// The stall limit is a minute in use; the mechanism is the same with a second or two.
TEST(TimeOut, ATransferThatStallsFails) {
    norr::HTTPTransport transport;
    transport.Settings().stallLimit = std::chrono::seconds(1);
    try {
        transport.Send({norr::HTTPMethod::Get, test::Server().Url("/stall"), {}});
        ADD_FAILURE() << "a stalled transfer went on";
    } catch (const norr::EHTTPClient& failure) {
        EXPECT_STREQ(failure.what(), "Operation timed out: nothing received for 1000 ms");
    }
    test::Server().ReleaseStalled();
}

// Slower than a byte a second on average, but no single wait reaches the limit.
TEST(TimeOut, ASlowTransferWhoseEveryWaitIsShorterThanTheLimitArrives) {
    norr::HTTPTransport transport;
    transport.Settings().stallLimit = std::chrono::seconds(2);
    const norr::HTTPResponse response =
        transport.Send({norr::HTTPMethod::Get, test::Server().Url("/drip?bytes=3&every=1200"), {}});
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, "...");
}

} // namespace
