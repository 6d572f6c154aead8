// The listener in the test's own process, over real TLS on 127.0.0.1, with limits a test can
// set: clients that pipeline without end or send their body in tiny records, the cap on
// requests per connection, the time limit of each phase, and a flood of key updates.
#include "https_listener.h"
#include "log_output.h"
#include "raw_tls_client.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const std::string Get = "GET /api.init.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
const std::string Body = R"({"content":"","update":"","option":"","mtu":"1400"})";
const std::string Answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
                           "Vary: User-Version\r\nContent-Length: " +
                           std::to_string(Body.size()) + "\r\n\r\n" + Body;

TServedAnswers Answers() {
    TServedAnswers answers;
    answers.offer = answers.current = Body;
    return answers;
}

TTlsContext TestTls() {
    TServerConfig config;
    config.cert = TLS_DIR "/server.crt";
    config.key = TLS_DIR "/server.key";
    return LoadTlsContext(config, ReadTlsFiles(config));
}

// A listener on 127.0.0.1 with two event loops, its log in a file of the test's.
class ListenerTest : public testing::Test {
protected:
    void SetUp() override {
        std::snprintf(logName, sizeof logName, "/tmp/listener-test-log-XXXXXX");
        logFile = ::mkstemp(logName);
        LogTo(logFile);
    }
    void TearDown() override {
        if (listener) {
            listener->Stop();
            serving.join();
        }
        FlushLog(2s);
        ::close(logFile);
        ::unlink(logName);
    }

    void Serve() {
        listener = std::make_unique<THttpsListener>(settings, TestTls(), answers);
        serving = std::thread([this] { listener->Run(); });
        port = listener->Port();
    }

    // The log's lines so far.
    std::vector<std::string> Log() {
        FlushLog(2s);
        std::ifstream in(logName);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    TListenerSettings settings = [] {
        TListenerSettings settings;
        settings.address = "127.0.0.1";
        settings.maxConnections = 64;
        settings.threads = 2;
        return settings;
    }();
    TAnswerHolder answers{Answers()};
    std::unique_ptr<THttpsListener> listener;
    std::thread serving;
    int port = 0;
    char logName[64] = {};
    int logFile = -1;
};

std::string Repeated(const std::string& text, size_t times) {
    std::string repeated;
    repeated.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// A client pipelining far more requests than a stack has room for calls: each is answered
// from the event loop, and the connection goes on.
TEST_F(ListenerTest, AnswersAHundredThousandPipelinedRequestsOnOneConnection) {
    constexpr size_t Requests = 100'000;
    settings.requests.requests = Requests + 1;
    Serve();
    TRawTlsClient client(port);
    ASSERT_TRUE(client.Connected());
    const auto answers = Repeated(Answer, Requests);
    const auto received = client.Pipeline(Repeated(Get, Requests), answers.size());
    EXPECT_EQ(received.size(), answers.size());
    EXPECT_TRUE(received == answers);
    TRawTlsClient next(port);
    ASSERT_TRUE(next.Send(Get));
    char answer[1024];
    EXPECT_EQ(std::string(answer, std::max(next.ReceiveSome(answer, sizeof answer), 0)), Answer);
}

// As nginx's keepalive_requests: the thousandth answer says it is the last, and the connection
// ends after it, unanswered requests and all.
TEST_F(ListenerTest, EndsAConnectionAfterItsThousandthRequest) {
    Serve();
    TRawTlsClient client(port);
    ASSERT_TRUE(client.Connected());
    const auto last = Answer.substr(0, Answer.find("Content-Length")) + "Connection: close\r\n" +
                      Answer.substr(Answer.find("Content-Length"));
    EXPECT_EQ(client.Pipeline(Repeated(Get, 1001), SIZE_MAX), Repeated(Answer, 999) + last);
    EXPECT_TRUE(client.ClosedWithin(5000));
}

// Sends `bytes` as TLS records of one byte each, gathered into large writes to the socket.
bool SendInOneByteRecords(TRawTlsClient& client, const std::string& bytes) {
    BIO* buffered = BIO_push(BIO_new(BIO_f_buffer()), BIO_new_socket(client.Socket(), BIO_NOCLOSE));
    BIO_set_write_buffer_size(buffered, 64 * 1024);
    SSL_set0_wbio(client.Tls(), buffered);
    for (const char byte : bytes)
        if (SSL_write(client.Tls(), &byte, 1) != 1)
            return false;
    return BIO_flush(buffered) == 1;
}

// A body of a mebibyte in records of one byte each: read to its end a little at a time, and the
// request answered.
TEST_F(ListenerTest, ReadsABodySentInOneByteRecords) {
    Serve();
    TRawTlsClient client(port);
    ASSERT_TRUE(client.Connected());
    const std::string body(settings.requests.bodyBytes, 'b');
    ASSERT_TRUE(client.Send("GET /api.init.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n"));
    ASSERT_TRUE(SendInOneByteRecords(client, body));
    char answer[1024];
    EXPECT_EQ(std::string(answer, std::max(client.ReceiveSome(answer, sizeof answer), 0)), Answer);
}

// A connection in one phase, as a client leaves it there.
struct TLeft {
    int socket = -1; // a connection without TLS
    std::unique_ptr<TRawTlsClient> client;
    std::thread trickle;
    std::atomic<bool> done = false;

    ~TLeft() {
        done = true;
        if (trickle.joinable())
            trickle.join();
        if (socket >= 0)
            ::close(socket);
    }
    bool ClosedWithin(int milliseconds) const {
        return socket >= 0 ? ClosedByTheServer(socket, milliseconds)
                           : client->ClosedWithin(milliseconds);
    }
};

// A connected client that has read `answer`'s worth of bytes.
std::unique_ptr<TRawTlsClient> Answered(int port, const std::string& request, size_t answer) {
    auto client = std::make_unique<TRawTlsClient>(port);
    std::string received;
    char buffer[1024];
    client->Send(request);
    for (int read;
         received.size() < answer && (read = client->ReceiveSome(buffer, sizeof buffer)) > 0;)
        received.append(buffer, read);
    return client;
}

// A connection kept for more requests moves to the loop that serves the kept ones; a close that
// a newcomer past the ceiling asks for follows it there.
TEST_F(ListenerTest, ClosesAKeptConnectionOnTheLoopItMovedTo) {
    settings.maxConnections = 3;
    Serve();
    // The second is accepted on the other loop, and moves to the first one's at its second
    // request.
    const auto first = Answered(port, Get + Get, 2 * Answer.size());
    const auto second = Answered(port, Get + Get, 2 * Answer.size());
    // Each newcomer past the ceiling closes the longest waiting one; the two kept connections
    // wait once their last answer is out, which may come after their client has read it.
    std::vector<int> newcomers;
    while (newcomers.size() < 8 && !second->ClosedWithin(newcomers.size() < 2 ? 0 : 300))
        newcomers.push_back(OpenIdleConnection(port));
    EXPECT_TRUE(first->ClosedWithin(1000));
    EXPECT_LT(newcomers.size(), 8u);
    for (const int socket : newcomers)
        ::close(socket);
}

struct TPhaseRow {
    const char* name;
    std::function<void(int port, TLeft&)> leave;
    std::chrono::milliseconds openAt; // past the shorter limits: still open then
    bool cut;                         // logged with 408, as a request cut by its limit
};

// Each phase ends at its own limit, from its own start: silent after connecting, silent after
// the handshake, in a request, kept after an answer, a request begun inside a TLS record, and
// the closing alerts never answered.
TEST_F(ListenerTest, EndsEachPhaseAtItsOwnLimit) {
    settings.limits = {300ms, 600ms, 10s, 900ms, 1200ms};
    Serve();
    const TPhaseRow rows[] = {
        {"connected", [](int port, TLeft& left) { left.socket = OpenIdleConnection(port); }, 150ms,
         false},
        {"after the handshake",
         [](int port, TLeft& left) { left.client = std::make_unique<TRawTlsClient>(port); }, 400ms,
         false},
        {"in its request",
         [](int port, TLeft& left) {
             left.client = std::make_unique<TRawTlsClient>(port);
             left.client->Send("GET /api.init.php HTTP/1.1\r\n");
         },
         400ms, true},
        {"kept", [](int port, TLeft& left) { left.client = Answered(port, Get, Answer.size()); },
         700ms, false},
        // The header of a TLS record of 100 bytes, then a byte of it every 100 ms.
        {"kept, a request begun in a record",
         [](int port, TLeft& left) {
             left.client = Answered(port, Get, Answer.size());
             left.client->SendRaw(std::string("\x17\x03\x03\x00\x64", 5));
             left.trickle = std::thread([&left] {
                 while (!left.done && left.client->SendRaw("x"))
                     std::this_thread::sleep_for(100ms);
             });
         },
         400ms, true},
        {"closing",
         [](int port, TLeft& left) {
             const auto closing = "GET /api.init.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                  "Connection: close\r\n\r\n";
             left.client = Answered(port, closing, Answer.size() + 19);
         },
         1000ms, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const size_t logged = Log().size();
        TLeft left;
        row.leave(port, left);
        const auto started = std::chrono::steady_clock::now();
        std::this_thread::sleep_until(started + row.openAt);
        EXPECT_FALSE(left.ClosedWithin(0));
        EXPECT_TRUE(left.ClosedWithin(5000));
        const auto log = Log();
        const bool cut = log.size() > logged && log.back().ends_with(" - - 408 0");
        EXPECT_EQ(cut, row.cut) << (log.empty() ? "" : log.back());
    }
}

// A client may renew its keys a few times; a flood of renewals ends its connection.
TEST_F(ListenerTest, EndsAConnectionThatFloodsKeyUpdates) {
    Serve();
    const auto renew = [](TRawTlsClient& client, int times) {
        for (int i = 0; i < times; ++i)
            if (SSL_key_update(client.Tls(), SSL_KEY_UPDATE_REQUESTED) != 1 ||
                SSL_do_handshake(client.Tls()) != 1)
                return;
    };
    TRawTlsClient few(port);
    renew(few, 8);
    ASSERT_TRUE(few.Send(Get));
    char answer[1024];
    EXPECT_EQ(std::string(answer, std::max(few.ReceiveSome(answer, sizeof answer), 0)), Answer);

    TRawTlsClient flood(port);
    renew(flood, 1000);
    EXPECT_TRUE(flood.ClosedWithin(5000));
}

} // namespace
