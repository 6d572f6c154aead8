/*
 * Wraps an httplib server so that tests can look at what it received. Routes are registered
 * through a wrapper that records the request and then calls the handler; Start binds a port,
 * listens on a thread and returns once the server runs; the destructor stops and joins it. The
 * record is filled on server threads and read by the test, so a mutex guards it.
 */
#include "loopback_server.h"

#include <cstdlib>
#include <stdexcept>

namespace test {

// An absent header gives an empty string; a test that must tell the two apart looks at headers
// itself.
std::string ReceivedRequest::Header(const std::string& name) const {
    auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

LoopbackServer::LoopbackServer(std::unique_ptr<httplib::Server> server, std::string scheme)
    : FServer(std::move(server)), FScheme(std::move(scheme)) {}

LoopbackServer::~LoopbackServer() {
    if (!FListener.joinable())
        return;
    FServer->stop();
    FListener.join();
}

void LoopbackServer::Handle(const std::string& pattern, httplib::Server::Handler handler) {
    auto recorded = [this, handler](const httplib::Request& request, httplib::Response& response) {
        {
            // The lock ends before the handler runs, so a handler that blocks does not hold up
            // Received.
            std::lock_guard lock(FMutex);
            FReceived.push_back({request.method, request.target, request.headers, request.body});
        }
        handler(request, response);
    };
    FServer->Get(pattern, recorded);
    FServer->Post(pattern, recorded);
}

void LoopbackServer::Start() {
    // Bound before the thread starts, so that the port is known to Url.
    FPort = FServer->bind_to_any_port("127.0.0.1");
    if (FPort <= 0)
        throw std::runtime_error("Could not bind a loopback port");
    FListener = std::thread([this] { FServer->listen_after_bind(); });
    // stop() only reaches a server that runs, so wait until it does.
    while (!FServer->is_running())
        std::this_thread::yield();
}

std::u16string LoopbackServer::Url(std::string_view path) const {
    return Utf16(FScheme + "://127.0.0.1:" + std::to_string(FPort) + std::string(path));
}

std::vector<ReceivedRequest> LoopbackServer::Received() const {
    std::lock_guard lock(FMutex);
    return FReceived;
}

void LoopbackServer::ForgetReceived() {
    std::lock_guard lock(FMutex);
    FReceived.clear();
}

void SetVerbatimContent(httplib::Response& response, std::string body,
                        const std::string& contentType) {
    // An empty body has nothing to compress, and a provider of length 0 would send nothing.
    if (body.empty()) {
        response.set_content(body, contentType);
        return;
    }
    // httplib calls the provider after the handler has returned, so the lambda shares ownership of
    // the body.
    auto shared = std::make_shared<std::string>(std::move(body));
    response.set_content_provider(shared->size(), contentType,
                                  [shared](size_t offset, size_t length, httplib::DataSink& sink) {
                                      sink.write(shared->data() + offset, length);
                                      return true;
                                  });
}

void ClearProxyEnvironment() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"})
        unsetenv(name);
}

std::u16string Utf16(std::string_view ascii) {
    // Each char becomes one UTF-16 unit, which is right only for ASCII.
    return std::u16string(ascii.begin(), ascii.end());
}

} // namespace test
