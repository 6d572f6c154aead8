#pragma once

#include <httplib.h>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace test {

// What a test server received, kept for the test to look at.
struct ReceivedRequest {
    std::string method;
    std::string target; // as on the request line: absolute-form when sent to a proxy
    httplib::Headers headers;
    std::string body;

    std::string Header(const std::string& name) const;
};

// An httplib server on 127.0.0.1 at a port the system picked, listening on a thread of its
// own until the object dies. Register routes through Handle before Start.
class LoopbackServer {
public:
    explicit LoopbackServer(
        std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>(),
        std::string scheme = "http");
    ~LoopbackServer();

    // Both GET and POST of `pattern`; every request is recorded before the handler runs.
    void Handle(const std::string& pattern, httplib::Server::Handler handler);
    void Start();

    int Port() const { return FPort; }
    // The scheme, host and port, then `path`.
    std::u16string Url(std::string_view path) const;

    std::vector<ReceivedRequest> Received() const;
    void ForgetReceived();

private:
    std::unique_ptr<httplib::Server> FServer;
    std::string FScheme;
    int FPort = 0;
    std::thread FListener;
    mutable std::mutex FMutex;
    std::vector<ReceivedRequest> FReceived;
};

// A body sent with a fixed length exactly as given: the server applies no content coding.
void SetVerbatimContent(httplib::Response& response, std::string body,
                        const std::string& contentType);

// Loopback requests of the tests must never go to a proxy configured in the environment.
void ClearProxyEnvironment();

std::u16string Utf16(std::string_view ascii);

} // namespace test
