// veilgate-server: answers GET /api.init.php over HTTPS with the start-up information.
// Usage: veilgate-server CONFIG [key=value ...]
#include "init_answer.h"
#include "server_config.h"

#include <cstdio>
#include <fstream>
#include <httplib.h>
#include <iostream>
#include <sstream>

namespace {

constexpr int ExitBadConfig = 2;
constexpr int ExitCannotListen = 1;

// The notice file's text without the line endings at its end, which would only add
// empty lines below the notice.
std::string ReadNotice(const std::filesystem::path& file) {
    if (file.empty())
        return {};
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw EServerConfig("cannot read the notice file " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    auto notice = text.str();
    while (!notice.empty() && (notice.back() == '\n' || notice.back() == '\r'))
        notice.pop_back();
    return notice;
}

void LogRequest(const httplib::Request& request, const httplib::Response& response) {
    std::printf("%s %s %s %d %zu\n", request.remote_addr.c_str(), request.method.c_str(),
                request.path.c_str(), response.status, response.body.size());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: veilgate-server CONFIG [key=value ...]\n";
        return ExitBadConfig;
    }
    TServerConfig config;
    std::string answer;
    try {
        config = LoadServerConfig(argv[1], std::vector<std::string>(argv + 2, argv + argc));
        answer =
            BuildInitAnswer({ReadNotice(config.notice), config.update, config.option, config.mtu});
    } catch (const std::exception& error) {
        std::cerr << "veilgate-server: " << error.what() << "\n";
        return ExitBadConfig;
    }

    httplib::SSLServer server(config.cert.c_str(), config.key.c_str());
    if (!server.is_valid()) {
        std::cerr << "veilgate-server: cannot use the certificate " << config.cert
                  << " with the key " << config.key << "\n";
        return ExitBadConfig;
    }
    server.Get("/api.init.php", [&answer](const httplib::Request&, httplib::Response& response) {
        response.set_content(answer, "application/json; charset=utf-8");
    });
    server.set_logger(LogRequest);
    // The answer goes out in more than one write; without this the last one waits for the
    // client's delayed acknowledgement (some 40 ms a request).
    server.set_tcp_nodelay(true);
    // A client that keeps its connection is not made to shake hands again every 5 requests.
    server.set_keep_alive_max_count(1000);

    int port = config.port;
    if (port == 0)
        port = server.bind_to_any_port(config.address);
    else if (!server.bind_to_port(config.address, port))
        port = -1;
    if (port < 0) {
        std::cerr << "veilgate-server: cannot listen on " << config.address << ":" << config.port
                  << "\n";
        return ExitCannotListen;
    }
    std::printf("listening on https://%s:%d\n", config.address.c_str(), port);
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : ExitCannotListen;
}
