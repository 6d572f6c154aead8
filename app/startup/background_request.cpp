#include "startup/background_request.h"

#include "norr/errors.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

// Shared by the callers and the worker; whichever lets go last frees it.
struct TRequestRecord {
    std::u16string Data;
    std::atomic<bool> Completed{false};
    TCancelFlag Cancelled{false};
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

// The program's work in hand: what to cancel and which threads to join as it ends.
struct TWorkers {
    struct TThread {
        std::thread Thread;
        bool Ended = false; // the body has returned; joining takes no time
    };

    std::mutex Lock;
    std::condition_variable OneEnded;
    std::vector<std::weak_ptr<TRequestRecord>> Records;
    std::list<TThread> Threads;

    void JoinEnded() {
        Threads.remove_if([](TThread& thread) {
            if (thread.Ended)
                thread.Thread.join();
            return thread.Ended;
        });
    }
};

// Never destroyed: a worker that outlives the program's end may still report to it.
TWorkers& Workers() {
    static auto* workers = new TWorkers;
    return *workers;
}

void KeepForCancelling(const std::shared_ptr<TRequestRecord>& record) {
    TWorkers& workers = Workers();
    const std::lock_guard lock(workers.Lock);
    std::erase_if(workers.Records, [](const auto& kept) { return kept.expired(); });
    workers.Records.push_back(record);
}

} // namespace

void StartWorkerThread(std::function<void()> body) {
    TWorkers& workers = Workers();
    const std::lock_guard lock(workers.Lock);
    workers.JoinEnded();
    const auto entry = workers.Threads.emplace(workers.Threads.end());
    try {
        entry->Thread = std::thread([&workers, entry, body = std::move(body)] {
            body();
            const std::lock_guard ended(workers.Lock);
            entry->Ended = true;
            workers.OneEnded.notify_all();
        });
    } catch (...) {
        workers.Threads.erase(entry);
        throw;
    }
}

bool StopBackgroundWork(std::chrono::milliseconds limit) {
    TWorkers& workers = Workers();
    std::unique_lock lock(workers.Lock);
    for (const auto& kept : workers.Records)
        if (const auto record = kept.lock())
            record->Cancelled.store(true);
    const bool allEnded = workers.OneEnded.wait_for(lock, limit, [&workers] {
        return std::ranges::all_of(workers.Threads, &TWorkers::TThread::Ended);
    });
    workers.JoinEnded();
    return allEnded;
}

TBackgroundWork::TBackgroundWork(TWork work, const TThreadStarter& startThread,
                                 std::chrono::milliseconds limit)
    : FRecord(std::make_shared<TRequestRecord>()) {
    FRecord->Deadline = DeadlineAfter(limit);
    KeepForCancelling(FRecord);
    try {
        startThread([record = FRecord, work = std::move(work)] {
            try {
                record->Data = work(record->Cancelled);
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

std::u16string RunInBackground(TWork work, const TThreadStarter& startThread,
                               const std::function<bool()>& terminated,
                               std::chrono::milliseconds limit) {
    return TBackgroundWork(std::move(work), startThread, limit).Collect(terminated);
}
