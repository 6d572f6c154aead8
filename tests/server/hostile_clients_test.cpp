// veilgate-server while clients hold connections open without a request, or send theirs a
// byte at a time: a normal client is still answered within the program's own time limit.
#include "raw_tls_client.h"
#include "server_process.h"
#include "wait_until.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sstream>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Whether the server listening on `port` has accepted the connection `client` made: the kernel
// lists the server's end with an inode once a process has taken it from the accept queue.
bool Accepted(int port, int client) {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (::getsockname(client, reinterpret_cast<sockaddr*>(&local), &size) != 0)
        return false;
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // the column names
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, ours, theirs, state, queues, timer, retransmits, uid, timeout;
        unsigned long inode = 0;
        fields >> slot >> ours >> theirs >> state >> queues >> timer >> retransmits >> uid >>
            timeout >> inode;
        const auto portOf = [](const std::string& address) {
            return std::stoi(address.substr(address.find(':') + 1), nullptr, 16);
        };
        if (portOf(ours) == port && portOf(theirs) == ntohs(local.sin_port))
            return inode != 0;
    }
    return false;
}

class HostileClientsTest : public ConfigFolderTest {
protected:
    // The answer's MTU tells it from an error page.
    QString Config(const std::string& settings) {
        return ConfigFolderTest::Config(settings + "mtu = 1400\n");
    }

    // The start-up exchange as the program makes it, within its 5 s connection limit.
    static bool AnsweredInTime(int port) {
        const auto started = std::chrono::steady_clock::now();
        const auto answer = GetAnswer(port, "0.92", "/api.init.php", std::chrono::seconds(5));
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - started);
        std::cout << "answered in " << took.count() << " ms\n";
        return answer && answer->status == 200 &&
               answer->body.find(R"("mtu":"1400")") != std::string::npos;
    }
};

TEST_F(HostileClientsTest, AnswersWhileHundredsOfConnectionsIdleOrTrickle) {
    TServerProcess server({Config("")});
    const int port = server.ListeningPort();
    ASSERT_GT(port, 0);

    std::vector<int> idle;
    for (int i = 0; i < 400; ++i)
        idle.push_back(OpenIdleConnection(port));
    std::vector<std::unique_ptr<TRawTlsClient>> trickling;
    for (int i = 0; i < 100; ++i) {
        trickling.push_back(std::make_unique<TRawTlsClient>(port));
        ASSERT_TRUE(trickling.back()->Connected());
    }
    // Each sends its request a byte every 20 ms, all the while.
    std::atomic<bool> done = false;
    std::thread trickle([&] {
        const std::string request = "GET /api.init.php HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (size_t at = 0; !done && at < request.size(); ++at) {
            for (auto& client : trickling)
                client->Send(request.substr(at, 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_TRUE(AnsweredInTime(port)) << attempt;
    done = true;
    trickle.join();
    for (const int socket : idle)
        ::close(socket);
}

// Past the ceiling the connections that have waited longest are closed, and a new client
// is answered.
TEST_F(HostileClientsTest, ClosesTheLongestIdleConnectionsPastTheCeiling) {
    TServerProcess server({Config("max_connections = 20\n")});
    const int port = server.ListeningPort();
    ASSERT_GT(port, 0);
    std::vector<int> idle;
    for (int i = 0; i < 25; ++i) {
        idle.push_back(OpenIdleConnection(port));
        // Accepted in this order: a later connection is never taken before an earlier one.
        ASSERT_TRUE(WaitUntil([&] { return Accepted(port, idle.back()); })) << i;
    }
    EXPECT_TRUE(AnsweredInTime(port));
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(ClosedByTheServer(idle[i], 2000)) << i;
    EXPECT_FALSE(ClosedByTheServer(idle.back(), 200));
    for (const int socket : idle)
        ::close(socket);
}

// A flood of silent connections evicts those that wait, never a client in the middle of its
// exchange: one that takes its time between handshake, request and answer is answered.
TEST_F(HostileClientsTest, AFloodOfSilentConnectionsClosesNoClientInItsExchange) {
    TServerProcess server({Config("max_connections = 128\n")});
    const int port = server.ListeningPort();
    ASSERT_GT(port, 0);
    std::atomic<bool> done = false;
    std::atomic<int> connects = 0;
    std::thread flood([&] {
        std::vector<int> open(400, -1); // the newest 400 stay open
        // About 5,000 a second: the ceiling is passed every 25 ms, far within any pause of the
        // client's, yet a client's first bytes, a moment after its connection, still count.
        auto next = std::chrono::steady_clock::now();
        for (size_t at = 0; !done; at = (at + 1) % open.size(), ++connects) {
            if (open[at] >= 0)
                ::close(open[at]);
            open[at] = OpenIdleConnection(port);
            next += std::chrono::microseconds(200);
            std::this_thread::sleep_until(next);
        }
        for (const int socket : open)
            if (socket >= 0)
                ::close(socket);
    });
    // The client takes its time: the ceiling is passed a dozen times meanwhile, however fast the
    // machine runs the flood.
    const auto pause = [&connects] {
        const int from = connects;
        EXPECT_TRUE(WaitUntil([&] { return connects >= from + 1500; }));
    };
    pause(); // the flood in full flow, past its first burst
    int answered = 0;
    for (int exchange = 0; exchange < 3; ++exchange) {
        TRawTlsClient client(port);
        pause();
        const bool sent = client.Send("GET /api.init.php HTTP/1.1\r\n");
        pause();
        if (sent && client.Send("Host: 127.0.0.1\r\nConnection: close\r\n\r\n") &&
            client.ReceiveAll().starts_with("HTTP/1.1 200 "))
            ++answered;
    }
    done = true;
    flood.join();
    EXPECT_EQ(answered, 3);
    std::cout << connects << " silent connections meanwhile\n";
}

// With few descriptors and many event loops, the ceiling leaves each loop its own: the
// idle connections past it are closed before accepting fails, and a new client is answered.
TEST_F(HostileClientsTest, KeepsTheCeilingWithinFewDescriptorsAndManyLoops) {
    TServerProcess server({Config("threads = 16\n")}, [] {
        const rlimit few{128, 128};
        setrlimit(RLIMIT_NOFILE, &few);
    });
    EXPECT_TRUE(server.NextLogLine().starts_with("max_connections lowered to "));
    const int port = server.ListeningPort();
    ASSERT_GT(port, 0);
    std::vector<int> idle;
    for (int i = 0; i < 150; ++i)
        idle.push_back(OpenIdleConnection(port));
    EXPECT_TRUE(AnsweredInTime(port));
    for (const int socket : idle)
        ::close(socket);
}

} // namespace
