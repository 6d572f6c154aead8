// A cancelled THTTP request over WinHTTP ends while WinHTTP still waits on the server: the
// cancel must not wait for WinHTTP's own time limits (60 s here) or, under Wine, for ever.
#include "loopback_listener_win32.h"
#include "norr/codepage.h"
#include "norr/http.h"
#include "norr/http_request.h"

#include <winsock2.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Far below WinHTTP's own limits, far above a prompt end on a busy machine.
constexpr auto PromptEnd = 15s;

// Takes one connection, reads what the client sends first (a request or a TLS ClientHello),
// sends `reply` and then holds the connection without another word until it is destroyed.
class StallingServer {
public:
    explicit StallingServer(std::string reply) : FReply(std::move(reply)) {
        FThread = std::thread([this, listener = FListener.Socket()] { Serve(listener); });
    }
    ~StallingServer() {
        Close();
        FThread.join();
    }

    std::u16string Url(const char* scheme) const {
        return norr::DecodeUTF8(std::string(scheme) + "://127.0.0.1:" +
                                std::to_string(FListener.Port()) + "/api.init.php");
    }

    // Once the client has spoken and been answered with the reply: it now waits inside
    // WinHTTP for more.
    void WaitUntilStalled() {
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [this] { return FStalled; });
    }

    // Drops the connection, which ends any wait of the client's.
    void Close() {
        const std::lock_guard lock(FMutex);
        FListener.Close(); // ends the accept
        FClosed = true;
        if (FConnection != INVALID_SOCKET)
            closesocket(FConnection);
        FConnection = INVALID_SOCKET;
    }

private:
    void Serve(SOCKET listener) {
        const SOCKET connection = accept(listener, nullptr, nullptr);
        if (connection == INVALID_SOCKET)
            return;
        char buffer[4096];
        recv(connection, buffer, sizeof buffer, 0);
        send(connection, FReply.data(), static_cast<int>(FReply.size()), 0);
        const std::lock_guard lock(FMutex);
        if (FClosed) {
            closesocket(connection);
            return;
        }
        FConnection = connection;
        FStalled = true;
        FChanged.notify_all();
    }

    const std::string FReply;
    LoopbackListener FListener;
    std::mutex FMutex;
    std::condition_variable FChanged;
    SOCKET FConnection = INVALID_SOCKET;
    bool FStalled = false;
    bool FClosed = false;
    std::thread FThread;
};

struct Stall {
    const char* name;
    const char* scheme;
    std::string reply;
};

// The first bytes of a TLS ServerHello: a handshake record announcing more than follows.
const std::string PartialServerHello("\x16\x03\x03\x00\x4a\x02\x00\x00\x46\x03\x03", 11);

TEST(WinHTTPCancelTest, ACancelledRequestEndsWhileWinHTTPWaitsOnTheServer) {
    for (const Stall& stall :
         {Stall{"a silent server, after the request", "http", ""},
          Stall{"a silent server, in the TLS handshake", "https", ""},
          Stall{"a server stalling mid-handshake", "https", PartialServerHello},
          Stall{"a server stalling in the response head", "http",
                "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n"},
          Stall{"a server stalling in the body", "http",
                "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n01234"}}) {
        SCOPED_TRACE(stall.name);
        StallingServer server(stall.reply);
        std::atomic<bool> cancelled{false};
        std::promise<std::pair<int32_t, std::u16string>> ended;
        std::future<std::pair<int32_t, std::u16string>> outcome = ended.get_future();
        std::thread client([&] {
            norr::THTTP http;
            http.SetCancelFlag(&cancelled);
            std::u16string text = http.Get(server.Url(stall.scheme));
            ended.set_value({http.StatusCode(), std::move(text)});
        });
        server.WaitUntilStalled();
        // A moment later the client is inside its wait, not between two calls.
        std::this_thread::sleep_for(300ms);
        cancelled = true;
        const bool returned = outcome.wait_for(PromptEnd) == std::future_status::ready;
        EXPECT_TRUE(returned) << "the cancelled request still waits inside WinHTTP";
        // Where the cancel did not end it, the dropped connection does.
        server.Close();
        client.join();
        if (returned) {
            const auto [status, text] = outcome.get();
            EXPECT_EQ(status, -1);
            EXPECT_EQ(text, norr::DecodeUTF8(norr::CancelledMessage));
        }
    }
}

} // namespace
