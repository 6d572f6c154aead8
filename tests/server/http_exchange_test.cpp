// A connection's HTTP/1.1 without a socket: the bytes of each answer, headers included, for
// the bytes a client sends, however they are cut.
#include "answer_statuses.h"
#include "framing_cases.h"
#include "http_exchange.h"
#include "log_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using TStep = THttpExchange::TStep;

const std::string Offer =
    R"({"content":"","update":"https://example.org/new","option":"","mtu":""})";
const std::string Current = R"({"content":"","update":"","option":"","mtu":""})";

std::string Ok(const std::string& version, const std::string& body,
               const std::string& connection = "", bool withBody = true) {
    return version +
           " 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
           "Vary: User-Version\r\n" +
           connection + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           (withBody ? body : "");
}

std::string Refusal(const std::string& status) {
    return "HTTP/1.1 " + status + "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
}

TServedAnswers Answers() {
    TServedAnswers answers;
    answers.offer = Offer;
    answers.current = Current;
    answers.hasUpdate = true;
    answers.latest = ParseVersion("0.93");
    return answers;
}

struct TAnswered {
    TStep step;
    std::string bytes;
    bool operator==(const TAnswered&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TAnswered& answered) {
    return out << static_cast<int>(answered.step) << ": " << answered.bytes;
}

// Answers that offer the update to clients below 0.93; the log goes nowhere.
class HttpExchangeTest : public testing::Test {
protected:
    static void SetUpTestSuite() { LogTo(::open("/dev/null", O_WRONLY | O_CLOEXEC)); }

    // What a new connection answers to `bytes` given in pieces of `piece` bytes (0: at once),
    // up to its end or until it wants more.
    std::vector<TAnswered> Exchange(const std::string& bytes, size_t piece = 0) {
        THttpExchange exchange("127.0.0.1:50000", answers, limits);
        std::vector<TAnswered> answered;
        for (size_t at = 0; at < bytes.size();) {
            const size_t size = piece ? std::min(piece, bytes.size() - at) : bytes.size();
            exchange.Receive(bytes.data() + at, size);
            at += size;
            for (auto step = exchange.Next(); step != TStep::Read; step = exchange.Next()) {
                answered.push_back({step, exchange.Output()});
                if (step == TStep::Last)
                    return answered;
            }
        }
        return answered;
    }

    TAnswerHolder answers{Answers()};
    TExchangeLimits limits;
};

struct Asked {
    const char* name;
    std::string request;
    std::vector<TAnswered> answers;
};

class AnswerBytesTest : public HttpExchangeTest, public testing::WithParamInterface<Asked> {};

// The whole answer, status line and headers included, whether the request comes at once or a
// byte at a time; the connection stays or ends as the version and Connection say.
TEST_P(AnswerBytesTest, AnswersWithTheWholeMessage) {
    SCOPED_TRACE(GetParam().name);
    EXPECT_EQ(Exchange(GetParam().request), GetParam().answers);
    EXPECT_EQ(Exchange(GetParam().request, 1), GetParam().answers);
}

const std::string Get = "GET /api.init.php HTTP/1.1\r\nHost: 127.0.0.1\r\n";

// `count` header fields of a few bytes each.
std::string Fields(int count) {
    std::string fields;
    for (int i = 0; i < count; ++i)
        fields += "X: " + std::to_string(i) + "\r\n";
    return fields;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AnswerBytesTest,
    testing::Values(
        Asked{"an older client",
              Get + "User-Version: 0.92\r\n\r\n",
              {{TStep::Answer, Ok("HTTP/1.1", Offer)}}},
        Asked{"a current one",
              Get + "user-version: 0.93\r\n\r\n",
              {{TStep::Answer, Ok("HTTP/1.1", Current)}}},
        // HEAD: GET's headers, its Content-Length included, and no body.
        Asked{"HEAD",
              "HEAD /api.init.php?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
              {{TStep::Answer, Ok("HTTP/1.1", Offer, "", false)}}},
        Asked{"HTTP/1.1 that closes",
              Get + "Connection: close\r\n\r\n",
              {{TStep::Last, Ok("HTTP/1.1", Offer, "Connection: close\r\n")}}},
        Asked{"HTTP/1.0",
              "GET /api.init.php HTTP/1.0\r\n\r\n",
              {{TStep::Last, Ok("HTTP/1.0", Offer)}}},
        Asked{"HTTP/1.0 that stays",
              "GET /api.init.php HTTP/1.0\r\nConnection: keep-alive\r\n\r\n",
              {{TStep::Answer, Ok("HTTP/1.0", Offer, "Connection: keep-alive\r\n")}}},
        Asked{"elsewhere",
              "GET /api.init.php/x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
              {{TStep::Answer, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"}}},
        // Its body read and dropped, chunked or not; then the next request, sent with it.
        Asked{"a body and the next request",
              Get + "Content-Length: 3\r\n\r\nabc" + Get + "Transfer-Encoding: chunked\r\n\r\n" +
                  "3;x=y\r\nabc\r\n0\r\nTrailer: t\r\n\r\n" + Get + "Connection: close\r\n\r\n",
              {{TStep::Answer, Ok("HTTP/1.1", Offer)},
               {TStep::Answer, Ok("HTTP/1.1", Offer)},
               {TStep::Last, Ok("HTTP/1.1", Offer, "Connection: close\r\n")}}},
        // A client that asks before sending its body is told to go on, and then waited for.
        Asked{"Expect: 100-continue",
              Get + "Expect: 100-Continue\r\nContent-Length: 4\r\n\r\n",
              {{TStep::Interim, "HTTP/1.1 100 Continue\r\n\r\n"}}},
        // The header's bounds: 8 KiB, and 100 fields, each costing more than its bytes.
        Asked{"100 fields", Get + Fields(99) + "\r\n", {{TStep::Answer, Ok("HTTP/1.1", Offer)}}},
        Asked{"101 fields, the body not yet sent",
              Get + Fields(99) + "Content-Length: 10\r\n\r\n",
              {{TStep::Last, Refusal("400 Bad Request")}}},
        Asked{"a header over 8 KiB",
              Get + "X: " + std::string(8 * 1024, 'x') + "\r\n\r\n",
              {{TStep::Last, Refusal("400 Bad Request")}}},
        Asked{"a chunk header without end",
              Get + "Transfer-Encoding: chunked\r\n\r\n1;" + std::string(9 * 1024, 'x'),
              {{TStep::Last, Refusal("400 Bad Request")}}}));

class FramingTest : public HttpExchangeTest, public testing::WithParamInterface<TFramingCase> {};

// What nginx refuses is refused with its status and ends the connection: the rest of the
// bytes is never read as a request. What it takes is answered, and the request after it too.
TEST_P(FramingTest, RefusesWhatNginxRefusesAndEndsTheConnection) {
    const auto& row = GetParam();
    SCOPED_TRACE(row.name);
    for (const size_t piece : {0, 1}) {
        const auto answered = Exchange(row.request + FramingFollower, piece);
        std::string bytes;
        for (const auto& answer : answered)
            bytes += answer.bytes;
        EXPECT_EQ(Statuses(bytes), AnsweredStatuses(row)) << piece;
        ASSERT_FALSE(answered.empty());
        EXPECT_EQ(answered.back().step, TStep::Last);
        EXPECT_NE(answered.back().bytes.find("\r\nConnection: close\r\n"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FramingTest, testing::ValuesIn(FramingCases()));

// The last answer a connection may give says so, and the requests after it go unread.
TEST_F(HttpExchangeTest, EndsTheConnectionAfterItsLastRequest) {
    limits.requests = 3;
    std::string four;
    for (int i = 0; i < 4; ++i)
        four += Get + "\r\n";
    EXPECT_EQ(Exchange(four), (std::vector<TAnswered>{
                                  {TStep::Answer, Ok("HTTP/1.1", Offer)},
                                  {TStep::Answer, Ok("HTTP/1.1", Offer)},
                                  {TStep::Last, Ok("HTTP/1.1", Offer, "Connection: close\r\n")}}));
}

// A request read in part leaves it for the next bytes; one whose bytes all came says so.
TEST_F(HttpExchangeTest, SaysWhetherTheNextRequestHasCome) {
    THttpExchange exchange("127.0.0.1:50000", answers, limits);
    const auto two = Get + "\r\n" + Get;
    exchange.Receive(two.data(), two.size());
    EXPECT_EQ(exchange.Next(), TStep::Answer);
    EXPECT_TRUE(exchange.HasInput());
    EXPECT_EQ(exchange.Next(), TStep::Read);
    exchange.Receive("\r\n", 2);
    EXPECT_EQ(exchange.Next(), TStep::Answer);
    EXPECT_FALSE(exchange.HasInput());
    EXPECT_EQ(exchange.Next(), TStep::Read);
}

} // namespace
