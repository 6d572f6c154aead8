// handshake_client PORT SECONDS CLIENTS [GROUPS [tls1.2]]: the load of program starts on a
// configuration server at 127.0.0.1:PORT. Each of CLIENTS threads in turn connects, makes a
// full TLS handshake (no session is ever resumed: a program start is a new process that keeps
// none), sends the start-up GET, reads the whole answer, sends its closing alert and closes,
// as the program does. Prints the exchanges per second and the time from connecting to the
// answer's first byte. Certificates are checked against the test CA (TLS_DIR).
// GROUPS are the key exchange groups offered, the first with its key share: by default those
// of the program's Windows HTTP stack (X25519, P-256, P-384); "system" leaves them to this
// machine's OpenSSL settings.
#include "raw_tls_client.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

const std::string Request = "GET /api.init.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                            "Accept: */*\r\nUser-Version: 0.92\r\n\r\n";

struct TTally {
    long exchanges = 0;
    long failures = 0;
    std::vector<double> firstByteMs;
};

int Connect(int port) {
    const int socket = OpenIdleConnection(port);
    const int on = 1;
    if (socket >= 0)
        setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return socket;
}

// Reads the answer to its end (its headers and Content-Length bytes); false for anything but
// a 200. `first` is when its first byte came.
bool ReadAnswer(SSL* ssl, TClock::time_point& first) {
    std::string answer;
    char buffer[4096];
    size_t end = std::string::npos;
    size_t length = 0;
    for (;;) {
        const int read = SSL_read(ssl, buffer, sizeof buffer);
        if (read <= 0)
            return false;
        if (answer.empty())
            first = TClock::now();
        answer.append(buffer, read);
        if (end == std::string::npos && (end = answer.find("\r\n\r\n")) != std::string::npos) {
            const auto field = answer.find("Content-Length: ");
            if (!answer.starts_with("HTTP/1.1 200 ") || field == std::string::npos || field > end)
                return false;
            length = std::strtoul(answer.c_str() + field + 16, nullptr, 10);
        }
        if (end != std::string::npos && answer.size() >= end + 4 + length)
            return true;
    }
}

bool Exchange(SSL_CTX* context, int port, TTally& tally) {
    const auto start = TClock::now();
    const int socket = Connect(port);
    if (socket < 0)
        return false;
    SSL* ssl = SSL_new(context);
    SSL_set_fd(ssl, socket);
    SSL_set_tlsext_host_name(ssl, "127.0.0.1");
    SSL_set1_host(ssl, "127.0.0.1");
    TClock::time_point first;
    const bool done = SSL_connect(ssl) == 1 &&
                      SSL_write(ssl, Request.data(), static_cast<int>(Request.size())) ==
                          static_cast<int>(Request.size()) &&
                      ReadAnswer(ssl, first);
    if (done) {
        SSL_shutdown(ssl);
        tally.firstByteMs.push_back(
            std::chrono::duration<double, std::milli>(first - start).count());
    }
    SSL_free(ssl);
    ::close(socket);
    return done;
}

double Percentile(std::vector<double>& values, double p) {
    if (values.empty())
        return 0;
    const auto at = values.begin() + static_cast<long>(p * (values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: handshake_client PORT SECONDS CLIENTS [GROUPS [tls1.2]]\n");
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const auto duration = std::chrono::seconds(std::atoi(argv[2]));
    const int clients = std::atoi(argv[3]);
    const std::string groups = argc > 4 ? argv[4] : "X25519:P-256:P-384";
    const bool tls12 = argc > 5 && std::string_view(argv[5]) == "tls1.2";

    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL_CTX_load_verify_locations(context, TLS_DIR "/ca.crt", nullptr);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_OFF);
    if (groups != "system" && SSL_CTX_set1_groups_list(context, groups.c_str()) != 1) {
        std::fprintf(stderr, "handshake_client: unknown groups %s\n", groups.c_str());
        return 2;
    }
    if (tls12)
        SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION);

    std::vector<TTally> tallies(clients);
    std::atomic<bool> stop = false;
    std::vector<std::thread> threads;
    const auto started = TClock::now();
    for (auto& tally : tallies)
        threads.emplace_back([&, &tally = tally] {
            while (!stop.load(std::memory_order_relaxed))
                if (Exchange(context, port, tally))
                    ++tally.exchanges;
                else
                    ++tally.failures;
        });
    std::this_thread::sleep_for(duration);
    stop = true;
    for (auto& thread : threads)
        thread.join();
    const double seconds = std::chrono::duration<double>(TClock::now() - started).count();

    TTally total;
    for (auto& tally : tallies) {
        total.exchanges += tally.exchanges;
        total.failures += tally.failures;
        total.firstByteMs.insert(total.firstByteMs.end(), tally.firstByteMs.begin(),
                                 tally.firstByteMs.end());
    }
    std::printf("exchanges/s %.0f first-byte-ms median %.1f p99 %.1f failures %ld\n",
                total.exchanges / seconds, Percentile(total.firstByteMs, 0.5),
                Percentile(total.firstByteMs, 0.99), total.failures);
    SSL_CTX_free(context);
    return total.exchanges > 0 ? 0 : 1;
}
