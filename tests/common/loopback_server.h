#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// The tests' own HTTP and HTTPS servers on 127.0.0.1.
namespace test {

// What a test server received, kept for the test to look at.
struct ReceivedRequest {
    std::string method;
    std::string target; // as on the request line: absolute-form when sent to a proxy
    std::string path;   // the target's path, without its query
    httplib::Headers headers;
    std::string body;

    // The first value of the header `name`, empty when there is none.
    std::string Header(const std::string& name) const;
};

// The one answer a server gives for every path.
struct FixedAnswer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    std::string location = {}; // sent as Location when not empty
    // Runs on the server's thread before each answer.
    std::function<void()> beforeAnswer = {};
    // When not zero: a body that never ends, one byte every so often, until the server stops.
    std::chrono::milliseconds dripEvery{0};
};

// An httplib server on 127.0.0.1 at a port the system picked, listening on a thread of its
// own until the object dies. Register routes through Handle or AnswerEveryPath before Start;
// every request is recorded before its handler runs.
class LoopbackServer {
public:
    explicit LoopbackServer(
        std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>(),
        std::string scheme = "http");
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Both GET and POST of `pattern`.
    void Handle(const std::string& pattern, httplib::Server::Handler handler);
    // Both GET and POST of every path, with `answer`.
    void AnswerEveryPath(FixedAnswer answer);
    // Throws when no port can be bound or the server does not run within 10 s.
    void Start();

    int Port() const { return FPort; }
    // The scheme, host and port, then `path`.
    std::u16string Url(std::string_view path) const;
    // "https://127.0.0.1:port" ("http://" for a plain one).
    std::u16string BaseURL() const { return Url(""); }

    std::vector<ReceivedRequest> Received() const;
    void ForgetReceived();

private:
    std::unique_ptr<httplib::Server> FServer;
    std::string FScheme;
    int FPort = 0;
    std::thread FListener;
    std::atomic<bool> FStopping{false};
    mutable std::mutex FMutex;
    std::vector<ReceivedRequest> FReceived;
};

// Where the tests' httplib has TLS (Linux; loopback_server_tls.cpp):

// A server that gives `answer` for every path, started: HTTPS with the certificate and key
// in `tlsDir` (server.crt, server.key; throws when they cannot be loaded), plain HTTP, as an
// attacker's server would speak it, when `tlsDir` is empty.
std::unique_ptr<LoopbackServer> StartAnswering(const std::string& tlsDir, FixedAnswer answer);

// "https://127.0.0.1:port" of a port where nothing listens (it was just let go).
std::u16string URLWhereNothingListens();

// A body sent with a fixed length exactly as given: the server applies no content coding.
void SetVerbatimContent(httplib::Response& response, std::string body,
                        const std::string& contentType);

std::u16string Utf16(std::string_view ascii);

} // namespace test
