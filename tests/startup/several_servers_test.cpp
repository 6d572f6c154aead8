// The start-up exchange over several configuration servers, each a real one on 127.0.0.1:
// which answer the window applies, that it applies that one alone, and the failure notice
// when none answers.
#include "program_fixture.h"
#include "silent_listener.h"
#include "startup/get_http.h"
#include "startup/server_info.h"
#include "startup/server_list.h"
#include "startup/workers_stop.h"

#include <QCoreApplication>
#include <chrono>
#include <memory>
#include <ostream>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Short enough for the tests, long enough for a loopback answer to beat the slow server.
constexpr auto TestHeadStart = 200ms;
// How long a slow server holds its answer unless it is let go sooner.
constexpr std::chrono::milliseconds SlowAnswer = 1500ms;

enum class TKind { Refused, Silent, Status503, Slow, AtOnce, Untrusted };

// Each server's own answer, all with an update offer: a second answer applied would ask a
// second question.
std::string AnswerOf(size_t index) {
    const auto n = std::to_string(index);
    return R"({"content":"server )" + n + R"(","update":"https://example.org/v)" + n +
           R"(","option":"-)" + n + R"(","mtu":"14)" + n + R"(0"})";
}

class TTestServer {
public:
    TTestServer(TKind kind, size_t index, std::chrono::milliseconds hold = SlowAnswer) {
        switch (kind) {
        case TKind::Refused:
            FURL = URLWhereNothingListens();
            return;
        case TKind::Silent:
            FSilent = std::make_unique<TSilentListener>();
            FURL = FSilent->BaseURL();
            return;
        case TKind::Status503:
            FHTTPS = std::make_unique<TLocalHTTPSServer>(TLS_TRUSTED, 503, AnswerOf(index));
            break;
        case TKind::Slow:
            FHTTPS = std::make_unique<TLocalHTTPSServer>(TLS_TRUSTED, 200, AnswerOf(index));
            FHTTPS->SetBeforeAnswer([this, hold] { (void)FLetGo.try_acquire_for(hold); });
            break;
        case TKind::AtOnce:
            FHTTPS = std::make_unique<TLocalHTTPSServer>(TLS_TRUSTED, 200, AnswerOf(index));
            break;
        case TKind::Untrusted:
            FHTTPS = std::make_unique<TLocalHTTPSServer>(TLS_UNTRUSTED, 200, AnswerOf(index));
            break;
        }
        FURL = FHTTPS->BaseURL();
    }

    const std::u16string& BaseURL() const { return FURL; }
    std::vector<TReceivedRequest> Received() const {
        return FHTTPS ? FHTTPS->Received() : std::vector<TReceivedRequest>();
    }
    void LetGo() { FLetGo.release(); }

private:
    std::u16string FURL;
    std::binary_semaphore FLetGo{0};
    std::unique_ptr<TSilentListener> FSilent;
    std::unique_ptr<TLocalHTTPSServer> FHTTPS;
};

struct Arrangement {
    const char* name;
    std::vector<TKind> servers;
    int applied; // the index of the server whose answer is applied; -1: none
};

void PrintTo(const Arrangement& arrangement, std::ostream* out) {
    *out << arrangement.name;
}

class SeveralServersTest : public ProgramStartupTest,
                           public testing::WithParamInterface<Arrangement> {};

TEST_P(SeveralServersTest, TheFirstAnswerWithStatus200IsAppliedAndNoOther) {
    std::vector<std::unique_ptr<TTestServer>> servers;
    std::u16string setting;
    for (const TKind kind : GetParam().servers) {
        servers.push_back(std::make_unique<TTestServer>(kind, servers.size()));
        setting += (setting.empty() ? u"" : u" ") + servers.back()->BaseURL();
    }
    // As the program does, with a shorter head start; the window collects it.
    ASSERT_TRUE(SendGetHTTPEarly(InitAnswerAddresses(setting), GetHTTPLimit, TestHeadStart));

    Create(setting);

    const int applied = GetParam().applied;
    const QString notice =
        applied < 0 ? QString::fromUtf16(NoAnswerNotice) : QStringLiteral("server %1").arg(applied);
    const size_t questions = applied < 0 ? 0 : 1;
    EXPECT_EQ(Notice(), notice);
    EXPECT_EQ(boxes.size(), questions);
    EXPECT_EQ(window->GoodByeDPI_Option(),
              applied < 0 ? u"" : u"-" + std::u16string(1, u'0' + applied));
    EXPECT_EQ(window->MTUSize(), applied < 0 ? 200 : 1400 + 10 * applied);

    // The attempts left behind come to nothing: the slow answers are let go, every worker is
    // cancelled and joined, and whatever they posted is handled.
    for (const auto& server : servers)
        server->LetGo();
    EXPECT_TRUE(StopBackgroundWork(WorkersStopWait));
    QCoreApplication::processEvents();
    EXPECT_EQ(Notice(), notice);
    EXPECT_EQ(boxes.size(), questions);

    for (const auto& server : servers)
        for (const auto& request : server->Received()) {
            EXPECT_EQ(request.path, "/api.init.php");
            EXPECT_EQ(request.Header("User-Version"), "0.92");
        }
}

// The program's end while every address is still being asked: each attempt is cancelled and
// its thread joined within the program's wait.
TEST_F(ProgramStartupTest, TheEndDuringTheExchangeCancelsAndJoinsEveryAttempt) {
    std::vector<std::unique_ptr<TTestServer>> servers;
    std::u16string setting;
    for (size_t index = 0; index < 3; ++index) {
        // Answers that would come long after the program's wait for its workers.
        servers.push_back(std::make_unique<TTestServer>(TKind::Slow, index, 30s));
        setting += (setting.empty() ? u"" : u" ") + servers.back()->BaseURL();
    }
    const auto early = SendGetHTTPEarly(InitAnswerAddresses(setting), GetHTTPLimit, 0ms);
    ASSERT_TRUE(early);
    for (const auto& server : servers)
        while (server->Received().empty())
            std::this_thread::sleep_for(10ms);

    EXPECT_TRUE(StopBackgroundWork(WorkersStopWait));
    EXPECT_TRUE(early->Arrived());
    for (const auto& server : servers)
        server->LetGo();
}

using enum TKind;

INSTANTIATE_TEST_SUITE_P(
    Arrangements, SeveralServersTest,
    testing::Values(
        Arrangement{"one answering at once", {AtOnce}, 0},
        Arrangement{
            "one answering 503: its body is the answer, as with one address ever", {Status503}, 0},
        Arrangement{"refused, then answering at once", {Refused, AtOnce}, 1},
        Arrangement{"silent, then answering at once", {Silent, AtOnce}, 1},
        Arrangement{"503, then answering at once", {Status503, AtOnce}, 1},
        Arrangement{"untrusted certificate, then answering at once", {Untrusted, AtOnce}, 1},
        Arrangement{"slow, then answering at once", {Slow, AtOnce}, 1},
        Arrangement{"answering at once, then slow", {AtOnce, Slow}, 0},
        Arrangement{"answering at once, then answering at once", {AtOnce, AtOnce}, 0},
        Arrangement{"refused, then slow", {Refused, Slow}, 1},
        Arrangement{"silent, 503, answering at once", {Silent, Status503, AtOnce}, 2},
        Arrangement{"refused, untrusted certificate, slow", {Refused, Untrusted, Slow}, 2},
        Arrangement{"503, then refused", {Status503, Refused}, -1},
        Arrangement{"silent, untrusted certificate, refused", {Silent, Untrusted, Refused}, -1}));

} // namespace
