#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace test {

std::unique_ptr<LoopbackServer> StartAnswering(const std::string& tlsDir, FixedAnswer answer) {
    std::unique_ptr<httplib::Server> server;
    if (tlsDir.empty()) {
        server = std::make_unique<httplib::Server>();
    } else {
        server = std::make_unique<httplib::SSLServer>((tlsDir + "/server.crt").c_str(),
                                                      (tlsDir + "/server.key").c_str());
        if (!server->is_valid())
            throw std::runtime_error("cannot load the test certificate from " + tlsDir);
    }
    auto loopback =
        std::make_unique<LoopbackServer>(std::move(server), tlsDir.empty() ? "http" : "https");
    loopback->AnswerEveryPath(std::move(answer));
    loopback->Start();
    return loopback;
}

std::u16string URLWhereNothingListens() {
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (probe < 0 || bind(probe, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("cannot find a free port");
    close(probe);
    return Utf16("https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
}

} // namespace test
