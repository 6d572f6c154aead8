// The race's own limit, with attempts that end only when cancelled (a server that drips a byte
// now and then, a wait inside a library): the race ends at its limit and lets them go.
#include "startup/staggered_attempts.h"
#include "wait_until.h"

#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(FirstAnswerTest, EndsAtItsLimitAndCancelsTheAttemptsStillRunning) {
    std::vector<std::thread> threads;
    const TThreadStarter startThread = [&](std::function<void()> body) {
        threads.emplace_back(std::move(body));
    };
    std::atomic<int> cancelledAttempts{0};
    const TAttempt attempt = [&](const std::u16string&, const TCancelFlag& cancelled) {
        if (WaitUntil([&cancelled] { return cancelled.load(); }))
            ++cancelledAttempts;
        return TAttemptAnswer{200, uR"({"mtu":"1400"})"};
    };
    TCancelFlag callerGone{false};

    auto race = std::async(std::launch::async, [&] {
        return FirstAnswer({u"https://a.test", u"https://b.test"}, attempt, startThread, 100ms,
                           300ms, callerGone);
    });
    const bool ended = race.wait_for(5s) == std::future_status::ready;
    callerGone.store(true); // so that a race that missed its limit still ends
    EXPECT_TRUE(ended) << "the race ran on past its limit";
    EXPECT_EQ(race.get(), u"");
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(cancelledAttempts.load(), 2);
}

} // namespace
