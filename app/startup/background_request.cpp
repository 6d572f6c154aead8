#include "startup/background_request.h"

#include "norr/errors.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

using Clock = std::chrono::steady_clock;

// Shared by the callers and the worker; whichever lets go last frees it.
struct TRequestRecord {
    std::u16string Data;
    std::atomic<bool> Completed{false};
    // Past it no caller waits any longer; none for work without a limit.
    std::optional<Clock::time_point> Deadline;

    // The waiting caller's object that the worker's wake-up event goes to.
    std::mutex WakeLock;
    QObject* Waker = nullptr;

    void Complete() {
        Completed.store(true, std::memory_order_release);
        const std::lock_guard lock(WakeLock);
        if (Waker)
            QCoreApplication::postEvent(Waker, new QEvent(QEvent::User));
    }
};

namespace {

// Sets the record's waker for one wait and clears it on every way out, so that a late
// worker posts nothing to an object that is gone. A nested wait for the same record
// takes the waker over and hands it back.
class TWaitingCaller {
public:
    explicit TWaitingCaller(TRequestRecord& record) : FRecord(record) {
        const std::lock_guard lock(FRecord.WakeLock);
        FOuterWaker = FRecord.Waker;
        FRecord.Waker = &FWaker;
    }
    ~TWaitingCaller() {
        const std::lock_guard lock(FRecord.WakeLock);
        FRecord.Waker = FOuterWaker;
    }

private:
    TRequestRecord& FRecord;
    QObject* FOuterWaker;
    QObject FWaker;
};

std::optional<Clock::time_point> DeadlineAfter(std::chrono::milliseconds limit) {
    if (limit == NoWaitLimit)
        return std::nullopt;
    return Clock::now() + limit;
}

} // namespace

void StartDetachedThread(std::function<void()> body) {
    std::thread(std::move(body)).detach();
}

TBackgroundWork::TBackgroundWork(std::function<std::u16string()> work,
                                 const TThreadStarter& startThread, std::chrono::milliseconds limit)
    : FRecord(std::make_shared<TRequestRecord>()) {
    FRecord->Deadline = DeadlineAfter(limit);
    try {
        startThread([record = FRecord, work = std::move(work)] {
            try {
                record->Data = work();
            } catch (...) {
                // The caller gets the empty text; nobody else is told.
            }
            record->Complete();
        });
    } catch (const std::system_error& error) {
        throw norr::Exception("Thread creation error: " + error.code().message());
    }
}

bool TBackgroundWork::Arrived() const {
    return FRecord->Completed.load(std::memory_order_acquire);
}

std::u16string TBackgroundWork::Collect(const std::function<bool()>& terminated) const {
    const TWaitingCaller caller(*FRecord);
    // Wakes the wait at the deadline, when no event may come.
    QTimer deadlineWake;
    deadlineWake.setSingleShot(true);
    deadlineWake.setTimerType(Qt::PreciseTimer);
    for (;;) {
        if (Arrived())
            return FRecord->Data;
        if (terminated())
            return {};
        if (FRecord->Deadline) {
            const auto left = *FRecord->Deadline - Clock::now();
            if (left <= Clock::duration::zero())
                return {};
            if (!deadlineWake.isActive())
                deadlineWake.start(std::chrono::ceil<std::chrono::milliseconds>(left));
        }
        // Sleeps until an event comes; the worker's completion posts one.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

std::u16string RunInBackground(std::function<std::u16string()> work,
                               const TThreadStarter& startThread,
                               const std::function<bool()>& terminated,
                               std::chrono::milliseconds limit) {
    return TBackgroundWork(std::move(work), startThread, limit).Collect(terminated);
}
