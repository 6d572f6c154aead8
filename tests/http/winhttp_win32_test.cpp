// THTTP over WinHTTP against a plain socket server of the test's own, for Windows builds that
// lack a whole cpp-httplib (and so the shared behaviour tests).
#include "loopback_listener_win32.h"
#include "norr/codepage.h"
#include "norr/http.h"
#include "norr/http_response.h"

#include <winsock2.h>

#include <cstdint>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A request as it arrived: the request line, the header lines and the body.
struct RawRequest {
    // Ends with the line break of the last header line, because HasHeader looks for a line between
    // two breaks.
    std::string head;
    std::string body;

    std::string RequestLine() const { return head.substr(0, head.find("\r\n")); }
    // Wants the whole line, with the same case. The break in front keeps the end of a longer line
    // from matching: `Accept: x` is not found in `X-Accept: x`.
    bool HasHeader(const std::string& line) const {
        return head.find("\r\n" + line + "\r\n") != std::string::npos;
    }
};

// `headers` is either empty or a run of lines that each end in a line break. The length counts
// bytes, not letters, and `Connection: close` fits a server that reads one request per connection.
std::string Response(const std::string& status, const std::string& headers,
                     const std::string& body) {
    return "HTTP/1.1 " + status + "\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

// Answers each connection's one request with what the handler makes of it.
class SocketServer {
public:
    using Handler = std::function<std::string(const RawRequest&)>;

    explicit SocketServer(Handler handler) : FHandler(std::move(handler)) {
        FThread = std::thread([this, listener = FListener.Socket()] { Serve(listener); });
    }
    ~SocketServer() {
        FListener.Close(); // ends the accept loop
        FThread.join();
    }

    std::u16string Url(const std::string& path) const {
        return norr::DecodeUTF8("http://127.0.0.1:" + std::to_string(Port()) + path);
    }
    int Port() const { return FListener.Port(); }
    std::vector<RawRequest> Received() {
        std::lock_guard lock(FMutex);
        return FReceived;
    }

private:
    void Serve(SOCKET listener) {
        for (;;) {
            const SOCKET connection = accept(listener, nullptr, nullptr);
            if (connection == INVALID_SOCKET)
                return;
            const RawRequest request = Read(connection);
            {
                std::lock_guard lock(FMutex);
                FReceived.push_back(request);
            }
            const std::string answer = FHandler(request);
            send(connection, answer.data(), static_cast<int>(answer.size()), 0);
            shutdown(connection, SD_SEND);
            closesocket(connection);
        }
    }

    // Reads the head up to its blank line, then as many body bytes as Content-Length announces.
    // TCP keeps no message borders, so either part may arrive in several pieces, and the first
    // pieces may already hold some of the body.
    static RawRequest Read(SOCKET connection) {
        std::string data;
        char buffer[4096];
        size_t headEnd;
        while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
            const int got = recv(connection, buffer, sizeof buffer, 0);
            // The client closed or failed before the blank line: what came so far counts as the
            // head, and the body stays empty.
            if (got <= 0)
                return {data, {}};
            data.append(buffer, got);
        }
        // Keeps the break of the last header line and skips the blank line. With `A: b\r\n\r\nhi`,
        // headEnd is 4, the head is `A: b\r\n` and the body starts at 8 with `hi`.
        RawRequest request{data.substr(0, headEnd + 2), data.substr(headEnd + 4)};
        const size_t field = request.head.find("Content-Length: ");
        // 16 is the length of `Content-Length: `, and stoul stops at the line break after the
        // digits. Without the field the body is taken as complete.
        const size_t length =
            field == std::string::npos ? 0 : std::stoul(request.head.substr(field + 16));
        while (request.body.size() < length) {
            const int got = recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            request.body.append(buffer, got);
        }
        return request;
    }

    Handler FHandler;
    LoopbackListener FListener;
    std::thread FThread;
    // Guards FReceived, which the server's thread fills and the test's thread reads.
    std::mutex FMutex;
    std::vector<RawRequest> FReceived;
};

TEST(WinHTTPTest, GetSendsTheFixedHeadersAndAnErrorStatusIsAnAnswer) {
    SocketServer server([](const RawRequest&) {
        return Response("404 Not Found", "Content-Type: text/plain; charset=utf-8\r\n", "없음");
    });
    norr::THTTP http;
    EXPECT_EQ(http.Get(server.Url("/page?q=1")), u"없음");
    EXPECT_EQ(http.StatusCode(), 404);
    // at(0) throws when no request arrived, which fails the test instead of reading past the end.
    const RawRequest request = server.Received().at(0);
    EXPECT_EQ(request.RequestLine(), "GET /page?q=1 HTTP/1.1");
    for (const char* line :
         {"Accept: text/html,application/xhtml+xml, */*", "Accept-Encoding: gzip, deflate",
          "Accept-Language: ko-KR",
          "User-Agent: Mozilla/5.0 (Windows NT 6.1; Trident/7.0; rv:11.0) like Gecko", "DNT: 1",
          "Cache-Control: no-cache", "Content-Type: text/html; charset=utf-8"})
        EXPECT_TRUE(request.HasHeader(line)) << line << " missing in\n" << request.head;
}

TEST(WinHTTPTest, PostSendsTheBodyAsUTF8) {
    SocketServer server([](const RawRequest&) { return Response("200 OK", "", "ok"); });
    norr::THTTP http;
    EXPECT_EQ(http.Get(server.Url("/form"), u"한글=1"), u"ok");
    const RawRequest request = server.Received().at(0);
    EXPECT_EQ(request.RequestLine(), "POST /form HTTP/1.1");
    // The literal is compared byte for byte, so the body must be the UTF-8 form of the UTF-16 text
    // passed above.
    EXPECT_EQ(request.body, "한글=1");
    EXPECT_TRUE(request.HasHeader("Content-Type: application/x-www-form-urlencoded"));
}

// /hop/N answers with a relative redirect to /hop/N-1 and a cookie; /hop/0 with "done".
std::string Hops(const RawRequest& request) {
    const std::string line = request.RequestLine();
    const size_t at = line.find("/hop/");
    // Skips the five characters of `/hop/`; stoi stops at the blank, so `GET /hop/5 HTTP/1.1`
    // gives 5. A path without a number there makes it throw.
    const int left = std::stoi(line.substr(at + 5));
    if (left == 0)
        return Response("200 OK", "", "done");
    return Response("302 Found",
                    "Location: /hop/" + std::to_string(left - 1) + "\r\nSet-Cookie: hop" +
                        std::to_string(left) + "=1; Path=/\r\n",
                    "");
}

TEST(WinHTTPTest, FollowsFiveRedirectsWithTheirCookiesAndFailsOnTheSixth) {
    SocketServer server(Hops);
    norr::THTTP http;
    EXPECT_EQ(http.Get(server.Url("/hop/5")), u"done");
    EXPECT_EQ(http.StatusCode(), 200);
    const std::vector<RawRequest> received = server.Received();
    // /hop/5 down to /hop/0 makes six requests, five of them through redirects.
    ASSERT_EQ(received.size(), 6u);
    // The answer to /hop/2 sets this cookie, and /hop/1 comes in between, so cookies last beyond
    // the very next request.
    EXPECT_NE(received.back().head.find("hop2=1"), std::string::npos) << received.back().head;

    // From /hop/6 the sixth redirect is the one from /hop/1 to /hop/0, so "done" is out of reach.
    EXPECT_FALSE(http.Get(server.Url("/hop/6")).empty());
    EXPECT_EQ(http.StatusCode(), -1);
}

// A body longer than any real answer fails like a broken transfer; one at the limit arrives.
TEST(WinHTTPTest, BodiesUpToTheLimitArriveAndLongerOnesFail) {
    // The limit itself and one byte more, so a comparison that is off by one fails in one of the
    // two rounds.
    for (const size_t size : {norr::MaxBodySize, norr::MaxBodySize + 1}) {
        SocketServer server(
            [size](const RawRequest&) { return Response("200 OK", "", std::string(size, 'a')); });
        norr::THTTP http;
        const std::u16string answer = http.Get(server.Url("/big"));
        // Sizes before contents: a 16 MiB answer is no message to print.
        const bool fits = size == norr::MaxBodySize;
        ASSERT_EQ(http.StatusCode(), fits ? 200 : -1);
        // Each `a` becomes one UTF-16 unit, so the text is as long as the body was in bytes.
        if (fits)
            EXPECT_EQ(answer.size(), size);
        else
            EXPECT_EQ(answer, u"The response body is larger than 16 MiB");
    }
}

// WinHTTP itself refuses limits below -1; every value of 0 or less is no limit.
TEST(WinHTTPTest, AConnectionTimeOutOfZeroOrLessIsNoLimit) {
    SocketServer server([](const RawRequest&) { return Response("200 OK", "", "ok"); });
    for (const int32_t milliseconds : {0, -1, -2, INT32_MIN}) {
        norr::THTTP http;
        http.SetConnectionTimeOut(milliseconds);
        EXPECT_EQ(http.Get(server.Url("/")), u"ok") << milliseconds;
        EXPECT_EQ(http.StatusCode(), 200) << milliseconds;
    }
}

// Wine's ntdll exports this function and that of Windows does not. The module is loaded in every
// process, so its handle can be asked for without loading it.
bool UnderWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

TEST(WinHTTPTest, ProxyGetsTheAbsoluteRequestWithBasicCredentials) {
    if (UnderWine())
        GTEST_SKIP() << "Wine's WinHTTP ignores WINHTTP_OPTION_PROXY; Windows honours it";
    SocketServer proxy([](const RawRequest&) { return Response("200 OK", "", "proxied"); });
    norr::THTTP http;
    http.SetProxy(u"127.0.0.1", proxy.Port(), u"user", u"pw");
    // The target's port differs from the proxy's, so the answer "proxied" shows that the request
    // went to the proxy instead.
    EXPECT_EQ(http.Get(u"http://127.0.0.1:1/page?q=1"), u"proxied");
    const RawRequest request = proxy.Received().at(0);
    // A proxy needs the whole URL in the request line, since the path alone would not tell it
    // where to go.
    EXPECT_EQ(request.RequestLine(), "GET http://127.0.0.1:1/page?q=1 HTTP/1.1");
    // Basic credentials are the user name and the password, joined by a colon and written in
    // Base64.
    EXPECT_TRUE(request.HasHeader("Proxy-Authorization: Basic dXNlcjpwdw==")) << request.head;
}

TEST(WinHTTPTest, FailuresAreMessagesWithStatusMinusOne) {
    int refusingPort = 0;
    {
        // Lives for this block only: its destructor closes the listener, and the port it had then
        // refuses connections. The handler is there because the constructor wants one.
        SocketServer gone([](const RawRequest&) { return std::string(); });
        refusingPort = gone.Port();
    }
    for (const std::u16string& url :
         {norr::DecodeUTF8("http://127.0.0.1:" + std::to_string(refusingPort) + "/"),
          std::u16string(u"ftp://127.0.0.1/"), std::u16string(u"file:///C:/windows/win.ini")}) {
        // A new object for each URL, so the -1 cannot be left over from the one before.
        norr::THTTP http;
        EXPECT_FALSE(http.Get(url).empty());
        EXPECT_EQ(http.StatusCode(), -1);
    }
}

} // namespace
