/*
 * Runs RunInBackground with workers whose end the test controls, and checks which text the call
 * returns and when. Semaphores hold a worker back until an event handler or the test lets it go,
 * so the order of steps does not hang on timing. A call ends with the worker's answer, or with the
 * empty text on a failure, a quit request or a passed limit. Workers that outlive their call use
 * the test's locals by reference, so those tests wait on a latch before they return. The last test
 * covers StopBackgroundWork, which cancels work still running and waits for it.
 */
#include "norr/errors.h"
#include "quit/quit_watch.h"
#include "startup/background_request.h"
#include "wait_until.h"

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <latch>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

const auto NeverTerminated = [] { return false; };
const auto Answer = [](const TCancelFlag&) { return std::u16string(u"answer"); };

// Counts the events it receives, to tell whether the queue was dispatched.
class TEventCounter : public QObject {
public:
    int count = 0;
    bool event(QEvent*) override {
        ++count;
        return true;
    }
};

// Runs the body on a worker thread and counts `finished` down after it, so that a test
// can wait for a worker that outlives its call.
TThreadStarter StartCounted(std::latch& finished) {
    // The latch is held by reference and must outlive the thread. It counts down after the whole
    // body, so a test that has waited knows that handing over the answer is done too.
    return [&finished](std::function<void()> body) {
        StartWorkerThread([body = std::move(body), &finished] {
            body();
            finished.count_down();
        });
    };
}

TEST(RunInBackgroundTest, AnAnswerThatIsThereAtOnceComesBackWithoutDispatchingAnything) {
    TEventCounter counter;
    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    // Runs the body on the calling thread, so the answer is there before any wait could begin.
    const auto runAtOnce = [](std::function<void()> body) { body(); };

    EXPECT_EQ(RunInBackground(Answer, runAtOnce, NeverTerminated), u"answer");
    EXPECT_EQ(counter.count, 0);

    // Delivers the event that was still queued, which proves that the zero above was not a counter
    // that misses events.
    QCoreApplication::sendPostedEvents(&counter);
    EXPECT_EQ(counter.count, 1);
}

TEST(RunInBackgroundTest, DispatchesEventsWhileTheWorkerRuns) {
    std::binary_semaphore gate(0);
    bool handled = false;
    // The timer can fire only if this thread dispatches events, and the worker stays blocked until
    // it does. Without dispatching in the wait, the call would never return.
    QTimer::singleShot(0, [&] {
        handled = true;
        gate.release();
    });

    const auto answer = RunInBackground(
        [&](const TCancelFlag&) {
            gate.acquire();
            return u"answer";
        },
        StartWorkerThread, NeverTerminated);

    EXPECT_TRUE(handled);
    EXPECT_EQ(answer, u"answer");
}

TEST(RunInBackgroundTest, AWorkerThatFailsGivesTheEmptyText) {
    EXPECT_EQ(RunInBackground(
                  [](const TCancelFlag&) -> std::u16string { throw std::runtime_error("broken"); },
                  StartWorkerThread, NeverTerminated),
              u"");
    // An int is no std::exception, so a handler for that type alone would let it escape the thread
    // and terminate the program.
    EXPECT_EQ(RunInBackground([](const TCancelFlag&) -> std::u16string { throw 42; },
                              StartWorkerThread, NeverTerminated),
              u"");
}

TEST(RunInBackgroundTest, NoThreadIsAnErrorThatNamesTheSystemsReason) {
    const auto noThread = [](std::function<void()>) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    try {
        RunInBackground(Answer, noThread, NeverTerminated);
        FAIL() << "no error";
    } catch (const norr::Exception& error) {
        // The system's wording differs by platform, so the expected text is built from the same
        // error code instead of being spelled out.
        EXPECT_EQ(std::string(error.what()),
                  "Thread creation error: " +
                      std::make_error_code(std::errc::resource_unavailable_try_again).message());
    }
}

TEST(RunInBackgroundTest, AQuitRequestDuringTheWaitEndsItAndTheWorkerFinishesAlone) {
    TQuitWatch watch(*QCoreApplication::instance());
    std::binary_semaphore gate(0);
    std::latch finished(1);
    // Fires from inside the wait, while the worker is still held at the gate; the answer can
    // therefore not arrive first.
    QTimer::singleShot(0, PostQuitRequest);

    const auto answer = RunInBackground(
        [&](const TCancelFlag&) {
            gate.acquire();
            return u"late answer";
        },
        StartCounted(finished), [&watch] { return watch.Terminated(); });

    EXPECT_EQ(answer, u"");
    EXPECT_TRUE(watch.Terminated());
    // The worker completes after its caller has gone; its wake-up must go nowhere.
    gate.release();
    // Keeps the gate and the latch alive until the worker has used both. The events processed next
    // include anything it posted on completing.
    finished.wait();
    QCoreApplication::processEvents();
}

TEST(RunInBackgroundTest, ANestedCallReturnsItsOwnAnswerBeforeTheOuterOne) {
    std::binary_semaphore outerGate(0);
    std::latch outerFinished(1);
    std::vector<std::u16string> returned;
    // Runs inside the outer call's wait. The inner worker opens the outer gate and then waits for
    // the outer worker to finish, so the outer answer is ready first, yet the inner call must
    // return first.
    QTimer::singleShot(0, [&] {
        // The outer worker completes while the inner call waits.
        returned.push_back(RunInBackground(
            [&](const TCancelFlag&) {
                outerGate.release();
                outerFinished.wait();
                return u"inner";
            },
            StartWorkerThread, NeverTerminated));
    });

    returned.push_back(RunInBackground(
        [&](const TCancelFlag&) {
            outerGate.acquire();
            return u"outer";
        },
        StartCounted(outerFinished), NeverTerminated));

    EXPECT_EQ(returned, (std::vector<std::u16string>{u"inner", u"outer"}));
}

TEST(RunInBackgroundTest, AWorkerThatOutlastsTheLimitGivesTheEmptyTextAndFinishesAlone) {
    std::binary_semaphore gate(0);
    std::latch finished(1);

    // The gate opens only after the call has returned and nothing reports termination, so the 50
    // ms limit alone can end this wait.
    const auto answer = RunInBackground(
        [&](const TCancelFlag&) {
            gate.acquire();
            return u"late answer";
        },
        StartCounted(finished), NeverTerminated, std::chrono::milliseconds(50));

    EXPECT_EQ(answer, u"");
    gate.release();
    finished.wait();
    QCoreApplication::processEvents();
}

// As the program ends: cancelled work ends early and its thread is joined; work that does not
// end within the wait is reported.
TEST(StopBackgroundWorkTest, CancelsTheWorkAndJoinsItsThreadsWithinTheWait) {
    std::atomic<bool> sawCancel = false;
    const TBackgroundWork listening(
        [&sawCancel](const TCancelFlag& cancelled) {
            // Polls its own cancel flag, so this worker ends soon after the stop begins.
            sawCancel = WaitUntil([&cancelled] { return cancelled.load(); });
            return std::u16string();
        },
        StartWorkerThread);
    // Declared before the work that uses it by reference, so it is destroyed after it.
    std::binary_semaphore gate(0);
    const TBackgroundWork deaf(
        [&gate](const TCancelFlag&) {
            gate.acquire();
            return std::u16string(u"late");
        },
        StartWorkerThread);

    // The second worker never looks at its flag and still waits at the gate, so the 100 ms run out
    // and the result is false.
    EXPECT_FALSE(StopBackgroundWork(std::chrono::milliseconds(100)));
    EXPECT_FALSE(deaf.Arrived());

    gate.release();
    // A second stop waits for what the first one left running; 30 seconds is an upper bound, not a
    // delay.
    EXPECT_TRUE(StopBackgroundWork(std::chrono::seconds(30)));
    EXPECT_TRUE(sawCancel);
    EXPECT_TRUE(deaf.Arrived());
}

} // namespace
