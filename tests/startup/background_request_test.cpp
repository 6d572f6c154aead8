#include "norr/errors.h"
#include "startup/background_request.h"
#include "startup/quit_watch.h"

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <latch>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

const auto NeverTerminated = [] { return false; };

// Counts the events it receives, to tell whether the queue was dispatched.
class TEventCounter : public QObject {
public:
    int count = 0;
    bool event(QEvent*) override {
        ++count;
        return true;
    }
};

// Runs the body on a detached thread and counts `finished` down after it, so that a test
// can wait for a worker that outlives its call.
TThreadStarter StartCounted(std::latch& finished) {
    return [&finished](std::function<void()> body) {
        StartDetachedThread([body = std::move(body), &finished] {
            body();
            finished.count_down();
        });
    };
}

TEST(RunInBackgroundTest, AnAnswerThatIsThereAtOnceComesBackWithoutDispatchingAnything) {
    TEventCounter counter;
    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    const auto runAtOnce = [](std::function<void()> body) { body(); };

    EXPECT_EQ(RunInBackground([] { return u"answer"; }, runAtOnce, NeverTerminated), u"answer");
    EXPECT_EQ(counter.count, 0);

    QCoreApplication::sendPostedEvents(&counter);
    EXPECT_EQ(counter.count, 1);
}

TEST(RunInBackgroundTest, DispatchesEventsWhileTheWorkerRuns) {
    std::binary_semaphore gate(0);
    bool handled = false;
    QTimer::singleShot(0, [&] {
        handled = true;
        gate.release();
    });

    const auto answer = RunInBackground(
        [&] {
            gate.acquire();
            return u"answer";
        },
        StartDetachedThread, NeverTerminated);

    EXPECT_TRUE(handled);
    EXPECT_EQ(answer, u"answer");
}

TEST(RunInBackgroundTest, AWorkerThatFailsGivesTheEmptyText) {
    EXPECT_EQ(RunInBackground([]() -> std::u16string { throw std::runtime_error("broken"); },
                              StartDetachedThread, NeverTerminated),
              u"");
    EXPECT_EQ(
        RunInBackground([]() -> std::u16string { throw 42; }, StartDetachedThread, NeverTerminated),
        u"");
}

TEST(RunInBackgroundTest, NoThreadIsAnErrorThatNamesTheSystemsReason) {
    const auto noThread = [](std::function<void()>) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    try {
        RunInBackground([] { return u"answer"; }, noThread, NeverTerminated);
        FAIL() << "no error";
    } catch (const norr::Exception& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Thread creation error: " +
                      std::make_error_code(std::errc::resource_unavailable_try_again).message());
    }
}

TEST(RunInBackgroundTest, AQuitRequestDuringTheWaitEndsItAndTheWorkerFinishesAlone) {
    TQuitWatch watch(*QCoreApplication::instance());
    std::binary_semaphore gate(0);
    std::latch finished(1);
    QTimer::singleShot(0, PostQuitRequest);

    const auto answer = RunInBackground(
        [&] {
            gate.acquire();
            return u"late answer";
        },
        StartCounted(finished), [&watch] { return watch.Terminated(); });

    EXPECT_EQ(answer, u"");
    EXPECT_TRUE(watch.Terminated());
    // The worker completes after its caller has gone; its wake-up must go nowhere.
    gate.release();
    finished.wait();
    QCoreApplication::processEvents();
}

TEST(RunInBackgroundTest, ANestedCallReturnsItsOwnAnswerBeforeTheOuterOne) {
    std::binary_semaphore outerGate(0);
    std::latch outerFinished(1);
    std::vector<std::u16string> returned;
    QTimer::singleShot(0, [&] {
        // The outer worker completes while the inner call waits.
        returned.push_back(RunInBackground(
            [&] {
                outerGate.release();
                outerFinished.wait();
                return u"inner";
            },
            StartDetachedThread, NeverTerminated));
    });

    returned.push_back(RunInBackground(
        [&] {
            outerGate.acquire();
            return u"outer";
        },
        StartCounted(outerFinished), NeverTerminated));

    EXPECT_EQ(returned, (std::vector<std::u16string>{u"inner", u"outer"}));
}

TEST(RunInBackgroundTest, AWorkerThatOutlastsTheLimitGivesTheEmptyTextAndFinishesAlone) {
    std::binary_semaphore gate(0);
    std::latch finished(1);

    const auto answer = RunInBackground(
        [&] {
            gate.acquire();
            return u"late answer";
        },
        StartCounted(finished), NeverTerminated, std::chrono::milliseconds(50));

    EXPECT_EQ(answer, u"");
    gate.release();
    finished.wait();
    QCoreApplication::processEvents();
}

} // namespace
