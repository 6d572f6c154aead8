// The start-up benchmark's own configuration server: answers GET /api.init.php over HTTPS
// with the body of a file, after a delay, so that the benchmark controls how long the
// server takes to answer.
// Usage: delayed_server PORT CERT KEY BODY_FILE DELAY_MS
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <httplib.h>
#include <sstream>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: delayed_server PORT CERT KEY BODY_FILE DELAY_MS\n");
        return 2;
    }
    std::ifstream file(argv[4], std::ios::binary);
    std::ostringstream body;
    body << file.rdbuf();
    const std::string answer = body.str();
    const std::chrono::milliseconds delay(std::atol(argv[5]));

    httplib::SSLServer server(argv[2], argv[3]);
    if (!server.is_valid())
        return 2;
    server.Get("/api.init.php", [&](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(delay);
        response.set_content(answer, "application/json; charset=utf-8");
    });
    server.set_tcp_nodelay(true); // as veilgate-server: no delayed-acknowledgement stalls
    if (!server.bind_to_port("127.0.0.1", std::atoi(argv[1])))
        return 1;
    std::printf("listening\n");
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
