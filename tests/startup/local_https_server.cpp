#include "local_https_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::unique_ptr<httplib::Server> MakeServer(const std::string& tlsDir) {
    if (tlsDir.empty())
        return std::make_unique<httplib::Server>();
    return std::make_unique<httplib::SSLServer>((tlsDir + "/server.crt").c_str(),
                                                (tlsDir + "/server.key").c_str());
}

} // namespace

TLocalHTTPSServer::TLocalHTTPSServer(const std::string& tlsDir, int status, std::string body,
                                     std::string contentType)
    : FServer(MakeServer(tlsDir)), FScheme(tlsDir.empty() ? "http" : "https") {
    if (!FServer->is_valid())
        throw std::runtime_error("cannot load the test certificate from " + tlsDir);
    const auto answer = [this, status, body, contentType](const httplib::Request& request,
                                                          httplib::Response& response) {
        {
            const std::lock_guard lock(FLock);
            FReceived.push_back({request.method, request.path, request.headers, request.body});
        }
        if (FBeforeAnswer)
            FBeforeAnswer();
        response.status = status;
        if (!FLocation.empty())
            response.set_header("Location", FLocation);
        if (FDripInterval.count() == 0) {
            response.set_content(body, contentType.c_str());
            return;
        }
        response.set_chunked_content_provider(contentType, [this](size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(FDripInterval);
            return !FStopping && sink.write(" ", 1);
        });
    };
    FServer->Get(".*", answer);
    FServer->Post(".*", answer);
    FPort = FServer->bind_to_any_port("127.0.0.1");
    if (FPort <= 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    FListener = std::thread([this] { FServer->listen_after_bind(); });
    // A stop before the listener runs is lost, and the destructor would wait on its accept
    // for ever: a test that ends at once (a quit during the exchange) did so now and then.
    while (!FServer->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TLocalHTTPSServer::~TLocalHTTPSServer() {
    FStopping = true;
    FServer->stop();
    FListener.join();
}

std::u16string TLocalHTTPSServer::BaseURL() const {
    const auto text = FScheme + "://127.0.0.1:" + std::to_string(FPort);
    return {text.begin(), text.end()};
}

std::vector<TReceivedRequest> TLocalHTTPSServer::Received() const {
    const std::lock_guard lock(FLock);
    // The copy is made before the lock is released.
    return FReceived;
}

std::u16string URLWhereNothingListens() {
    // The address keeps port 0, so bind lets the system choose and getsockname reads the choice
    // back. The socket never listens.
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (probe < 0 || bind(probe, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("cannot find a free port");
    close(probe);
    // The port is in network byte order: without ntohs, 8080 would read as 36895 on a
    // little-endian machine.
    const int port = ntohs(address.sin_port);
    const auto text = "https://127.0.0.1:" + std::to_string(port);
    return {text.begin(), text.end()};
}
