// The start-up request sent before the main window is built, and collected by its creation.
#include "loopback_server.h"
#include "program_fixture.h"
#include "startup/get_http.h"
#include "startup/server_info.h"
#include "startup/server_list.h"
#include "startup/workers_stop.h"
#include "table_server.h"
#include "wait_until.h"

#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <memory>
#include <semaphore>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

const char* const Answer = R"({"content":"공지","option":"-5","mtu":"1400"})";

bool Arrives(const TBackgroundWork& work) {
    return WaitUntil([&work] { return work.Arrived(); });
}

struct Arrival {
    const char* name;
    bool beforeTheWindowAsks;
};

class EarlyAnswerTest : public ProgramStartupTest, public testing::WithParamInterface<Arrival> {};

TEST_P(EarlyAnswerTest, TheWindowAppliesTheAnswerOfTheRequestSentBeforeItWithoutAskingAgain) {
    SCOPED_TRACE(GetParam().name);
    // The server holds its answer until it is let go (or for a long while, should the
    // window fail to wait for it).
    std::binary_semaphore letGo(0);
    const auto server = test::StartAnswering(
        TLS_TRUSTED, {.body = Answer, .beforeAnswer = [&letGo] { letGo.try_acquire_for(30s); }});
    const auto early = SendGetHTTPEarly(server->BaseURL() + u"/api.init.php");
    ASSERT_TRUE(early);
    if (GetParam().beforeTheWindowAsks) {
        letGo.release();
        EXPECT_TRUE(Arrives(*early)); // dispatching nothing meanwhile
    } else {
        // Let go while the window's creation waits.
        QTimer::singleShot(0, [&letGo] { letGo.release(); });
    }

    Create(server->BaseURL());

    EXPECT_EQ(server->Received().size(), 1u);
    EXPECT_EQ(Notice(), "공지");
    EXPECT_EQ(window->GoodByeDPI_Option(), u"-5");
    EXPECT_EQ(window->MTUSize(), 1400);
    EXPECT_TRUE(window->BtnStart->isEnabled());
    EXPECT_FALSE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Arrivals, EarlyAnswerTest,
                         testing::Values(Arrival{"before the window asks", true},
                                         Arrival{"while the window waits", false}));

TEST_F(ProgramStartupTest, AnAnswerThatNeverEndsGivesTheFailureNoticeOnceTheLimitHasPassed) {
    std::optional<TBackgroundWork> early;
    {
        const auto server = test::StartAnswering(TLS_TRUSTED, {.body = Answer, .dripEvery = 100ms});
        early = SendGetHTTPEarly(server->BaseURL() + u"/api.init.php", 1s);
        ASSERT_TRUE(early);

        Create(server->BaseURL());

        EXPECT_EQ(server->Received().size(), 1u);
        EXPECT_EQ(Notice(), QString::fromUtf16(NoAnswerNotice));
        EXPECT_EQ(window->MTUSize(), 200);
        EXPECT_TRUE(window->BtnStart->isEnabled());
    }
    // The request itself ends once the server is gone: no worker is left behind.
    EXPECT_TRUE(Arrives(*early));
}

// The window shows at the limit, and the transfer still under way then is cancelled there: it
// ends by itself, with the server sending all the while, long before the program's end.
TEST_F(ProgramStartupTest, ATransferPastTheLimitIsCancelledAtTheLimit) {
    const auto server = test::StartAnswering(TLS_TRUSTED, {.body = Answer, .dripEvery = 100ms});
    const auto early = SendGetHTTPEarly(server->BaseURL() + u"/api.init.php", 1s);
    ASSERT_TRUE(early);
    Create(server->BaseURL());
    ASSERT_EQ(Notice(), QString::fromUtf16(NoAnswerNotice));

    EXPECT_TRUE(Arrives(*early));
    EXPECT_TRUE(StopBackgroundWork(WorkersStopWait));
}

// The program's end while every address is still being asked: each attempt is cancelled and
// its thread joined within the program's wait.
TEST_F(ProgramStartupTest, TheEndDuringTheExchangeCancelsAndJoinsEveryAttempt) {
    std::vector<std::unique_ptr<TTableServer>> servers;
    std::u16string setting;
    for (size_t index = 0; index < 3; ++index) {
        // Answers that would come long after the program's wait for its workers.
        servers.push_back(std::make_unique<TTableServer>(TKind::Slow, index, 30s));
        if (!setting.empty())
            setting += u' ';
        setting += servers.back()->BaseURL();
    }
    const auto early = SendGetHTTPEarly(InitAnswerAddresses(setting), GetHTTPLimit, 0ms);
    ASSERT_TRUE(early);
    for (const auto& server : servers)
        ASSERT_TRUE(WaitUntil([&server] { return !server->Received().empty(); }));

    EXPECT_TRUE(StopBackgroundWork(WorkersStopWait));
    EXPECT_TRUE(early->Arrived());
}

} // namespace
