// Start-up exchanges one after the other in one process, the first address silent (it takes
// connections and never speaks) and the second answering at once, so that every exchange
// leaves an abandoned attempt behind. Prints the process's threads, open descriptors and
// resident memory as it goes and once the last abandoned attempts have had time to end:
// growth would be a leak per exchange.
// Usage: exchange_soak [COUNT]   (default 500)
#include "norr/http.h"
#include "silent_listener.h"
#include "startup/get_http.h"
#include "startup/server_list.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <sstream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A field of /proc/self/status ("Threads", "VmRSS").
long StatusField(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(name + ":", 0) == 0)
            return std::stol(line.substr(name.size() + 1));
    return -1;
}

long Descriptors() {
    long count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

void Report(const char* when) {
    std::printf("%-22s threads %3ld  descriptors %3ld  resident %6ld kB\n", when,
                StatusField("Threads"), Descriptors(), StatusField("VmRSS"));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 500;
    QCoreApplication application(argc, argv);
    std::ifstream ca(TLS_DIR "/ca.crt");
    std::ostringstream pem;
    pem << ca.rdbuf();
    norr::TrustOnlyCertificates(pem.str());
    httplib::SSLServer server(TLS_DIR "/server.crt", TLS_DIR "/server.key");
    // The server shares the process: its cache of TLS sessions would be counted as ours.
    SSL_CTX_set_session_cache_mode(server.ssl_context(), SSL_SESS_CACHE_OFF);
    server.Get("/api.init.php", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"content":"n","mtu":"1400"})", "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread listener([&server] { server.listen_after_bind(); });
    const TSilentListener silent;
    const auto addresses = InitAnswerAddresses(silent.BaseURL() + u" https://127.0.0.1:" +
                                               QString::number(port).toStdU16String());
    Report("before");
    for (int done = 1; done <= count; ++done) {
        // A short head start, so that the soak takes minutes, not an hour.
        SendGetHTTPEarly(addresses, GetHTTPLimit, 20ms);
        if (GetFirstAnswer(addresses).empty()) {
            std::fprintf(stderr, "exchange %d got no answer\n", done);
            std::_Exit(1);
        }
        if (done == 10 || done % 100 == 0)
            Report(("after " + std::to_string(done)).c_str());
    }
    // A cancelled attempt notices within about a second.
    std::this_thread::sleep_for(3s);
    Report("3 s later");
    const bool joined = StopBackgroundWork(2s);
    Report(joined ? "all workers joined" : "a worker still runs");
    server.stop();
    listener.join();
    return joined ? 0 : 1;
}
