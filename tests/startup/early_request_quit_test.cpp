// A quit request while the window waits for the start-up request sent before it. The
// terminating flag is program-wide and stays set, so this test has a program of its own.
#include "program_fixture.h"
#include "startup/get_http.h"
#include "startup/quit_watch.h"
#include "startup/server_info.h"

#include <QCoreApplication>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <semaphore>
#include <thread>

namespace {

TEST_F(ProgramStartupTest, AQuitRequestDuringTheEarlyRequestEndsTheWaitAndIsKept) {
    WatchQuitRequests(*QCoreApplication::instance());
    // The server holds its answer back until the window exists, or for a long while should
    // the quit request fail to end the wait; then the answer's notice would show.
    std::binary_semaphore answer(0);
    TLocalHTTPSServer server(TLS_TRUSTED, 200, R"({"content":"n","mtu":"1400"})");
    server.SetBeforeAnswer([&answer] { answer.try_acquire_for(std::chrono::seconds(30)); });
    ASSERT_TRUE(SendGetHTTPEarly(server.BaseURL() + u"/api.init.php"));
    while (server.Received().empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    QTimer::singleShot(0, PostQuitRequest);

    Create(server.BaseURL());
    answer.release();

    EXPECT_TRUE(ApplicationTerminated());
    EXPECT_EQ(server.Received().size(), 1u);
    EXPECT_EQ(Notice(), QString::fromUtf16(NoAnswerNotice));
    EXPECT_TRUE(window->BtnStart->isEnabled());
    EXPECT_FALSE(window->isVisible());
}

} // namespace
