// veilgate-server while clients send requests that never end: every part of a request has a
// bound, so the server's memory stays flat and a normal client is answered meanwhile.
#include "raw_tls_client.h"
#include "server_process.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

const std::string Chunked =
    "GET /api.init.php HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n";

// The server's resident memory in KiB, from the kernel's own account.
long ResidentKiB(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(6));
    return -1;
}

// Sends `start` and then the same byte without end, again on a new connection whenever the
// server closes one, until `stop`.
void Flood(int port, const std::string& start, const std::atomic<bool>& stop) {
    const std::string more(16 * 1024, 'a');
    while (!stop) {
        TRawTlsClient client(port);
        if (!client.Send(start))
            continue;
        while (!stop && client.Send(more)) {
        }
    }
}

bool Answered(int port) {
    const auto answer = GetAnswer(port, std::nullopt, "/api.init.php", std::chrono::seconds(5));
    return answer && answer->status == 200;
}

class RequestBoundsTest : public ConfigFolderTest {};

TEST_F(RequestBoundsTest, MemoryStaysFlatWhileRequestsGrowWithoutEnd) {
    // Freed memory held back by the address sanitizer would look like growth.
    if (const char* options = std::getenv("ASAN_OPTIONS"))
        setenv("ASAN_OPTIONS", (std::string(options) + ":quarantine_size_mb=1").c_str(), 1);
    TServerProcess server({Config("")});
    const int port = server.ListeningPort();
    ASSERT_GT(port, 0);
    ASSERT_TRUE(Answered(port));

    const std::string forms[] = {
        "GET /",                 // request line
        "GET / HTTP/1.1\r\nX: ", // a header
        Chunked + "1;",          // a chunk header's extension
        Chunked + "0\r\nX: ",    // a trailer
        Chunked + "fffffff\r\n", // a chunked body
        "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 999999999\r\n\r\n", // a body
    };
    std::atomic<bool> stop = false;
    std::vector<std::thread> floods;
    for (const auto& form : forms)
        floods.emplace_back(Flood, port, form, std::cref(stop));
    // Each refused request is a log line: read on, as a log's reader does.
    qint64 logged = server.DiscardLogFor(std::chrono::seconds(1));
    EXPECT_TRUE(Answered(port));
    // From a second in, when every event loop has had its share of the floods' connections and
    // its allocator holds what they take at once: a request kept whole would grow from there as
    // fast as its bytes come.
    const long settled = ResidentKiB(server.Pid());
    logged += server.DiscardLogFor(std::chrono::seconds(2));
    const long later = ResidentKiB(server.Pid());
    stop = true;
    for (auto& flood : floods)
        flood.join();
    std::cout << "resident: " << settled << " KiB after a second of floods, " << later
              << " KiB two seconds later; " << logged << " bytes of log\n";
    EXPECT_LT(later - settled, 24 * 1024);
}

} // namespace
