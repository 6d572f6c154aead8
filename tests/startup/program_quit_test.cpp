// A quit request while the start-up exchange waits: for a request of its own, or for the
// one sent before the window was built.
#include "loopback_server.h"
#include "program_fixture.h"
#include "quit/quit_watch.h"
#include "startup/get_http.h"
#include "startup/server_info.h"
#include "wait_until.h"

#include <QCoreApplication>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <semaphore>
#include <thread>

namespace {

struct Quit {
    const char* name;
    bool requestSentEarly;
};

class ProgramQuitTest : public ProgramStartupTest, public testing::WithParamInterface<Quit> {};

TEST_P(ProgramQuitTest, AQuitRequestDuringTheExchangeEndsItsWaitAndIsKept) {
    SCOPED_TRACE(GetParam().name);
    WatchQuitRequests(*QCoreApplication::instance());
    // The server holds its answer back until the window exists, or for a long while should
    // the quit request fail to end the wait; then the answer's notice would show.
    std::binary_semaphore answer(0);
    const auto server = test::StartAnswering(
        TLS_TRUSTED, {.body = R"({"content":"n","mtu":"1400"})", .beforeAnswer = [&answer] {
                          answer.try_acquire_for(std::chrono::seconds(30));
                      }});
    if (GetParam().requestSentEarly) {
        ASSERT_TRUE(SendGetHTTPEarly(server->BaseURL() + u"/api.init.php"));
        ASSERT_TRUE(WaitUntil([&server] { return !server->Received().empty(); }));
    }
    QTimer::singleShot(0, PostQuitRequest);

    Create(server->BaseURL());
    answer.release();

    EXPECT_TRUE(ApplicationTerminated());
    EXPECT_LE(server->Received().size(), 1u);
    EXPECT_EQ(Notice(), QString::fromUtf16(NoAnswerNotice));
    EXPECT_TRUE(window->BtnStart->isEnabled());
    EXPECT_FALSE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Quits, ProgramQuitTest,
                         testing::Values(Quit{"while the window's own request waits", false},
                                         Quit{"while the request sent early waits", true}));

} // namespace
