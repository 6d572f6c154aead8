#include "http_test_server.h"
#include "norr/http.h"
#include "norr/http_transport.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

// Answers one request with its pieces written `pause` apart, the first at once.
class TricklingServer {
public:
    TricklingServer(std::vector<std::string> pieces, std::chrono::milliseconds pause)
        : FListener(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(FListener, reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(listen(FListener, 1), 0);
        getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length);
        FPort = ntohs(address.sin_port);
        FThread = std::thread([this, pieces = std::move(pieces), pause] {
            const int connection = accept(FListener, nullptr, nullptr);
            std::string request;
            char buffer[1024];
            ssize_t got = 1;
            while (request.find("\r\n\r\n") == std::string::npos &&
                   (got = recv(connection, buffer, sizeof buffer, 0)) > 0)
                request.append(buffer, static_cast<size_t>(got));
            for (size_t i = 0; i < pieces.size(); ++i) {
                if (i > 0)
                    std::this_thread::sleep_for(pause);
                if (send(connection, pieces[i].data(), pieces[i].size(), MSG_NOSIGNAL) < 0)
                    break; // the client gave up
            }
            close(connection);
        });
    }
    ~TricklingServer() {
        FThread.join();
        close(FListener);
    }
    std::u16string Url() const {
        return test::Utf16("http://127.0.0.1:" + std::to_string(FPort) + "/");
    }

private:
    int FListener;
    int FPort = 0;
    std::thread FThread;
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

// A cancel ends a wait at once instead of at its limit, and no later request goes out.
TEST(TimeOut, ACancelEndsTheRequestThatWaitsAndTheNextOnes) {
    FullListener listener;
    std::atomic<bool> cancelled = false;
    norr::THTTP http;
    http.SetConnectionTimeOut(0);
    http.SetCancelFlag(&cancelled);
    std::thread canceller([&cancelled] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancelled = true;
    });
    EXPECT_EQ(http.Get(test::Utf16("http://127.0.0.1:" + std::to_string(listener.Port()) + "/")),
              u"The request was cancelled");
    EXPECT_EQ(http.StatusCode(), -1);
    canceller.join();

    test::Server().Loopback().ForgetReceived();
    EXPECT_EQ(http.Get(test::Server().Url("/echo")), u"The request was cancelled");
    EXPECT_TRUE(test::Server().Loopback().Received().empty());
}

struct Trickle {
    const char* name;
    std::vector<std::string> pieces;
};

class TrickleTest : public testing::TestWithParam<Trickle> {};

// Every byte that arrives ends a wait, not only the body's: here no body byte comes for
// longer than the limit, but no wait reaches it.
TEST_P(TrickleTest, BytesAroundTheBodyCountAsArrivals) {
    TricklingServer server(GetParam().pieces, std::chrono::milliseconds(400));
    norr::HTTPTransport transport;
    transport.Settings().stallLimit = std::chrono::seconds(1);
    const norr::HTTPResponse response = transport.Send({norr::HTTPMethod::Get, server.Url(), {}});
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, ".");
}

INSTANTIATE_TEST_SUITE_P(
    Waits, TrickleTest,
    testing::Values(Trickle{"headerLines",
                            {"HTTP/1.1 200 OK\r\n", "X-One: 1\r\n", "X-Two: 2\r\n",
                             "X-Three: 3\r\n", "Content-Length: 1\r\n\r\n", "."}},
                    Trickle{"chunkFraming",
                            {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "1", ";x=y",
                             "\r\n", ".", "\r\n0\r\n\r\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
