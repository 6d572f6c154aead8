#include "startup/background_request.h"

#include "norr/errors.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <atomic>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Shared by the caller and the worker; whichever lets go last frees it.
struct TRequestRecord {
    std::u16string Data;
    std::atomic<bool> Completed{false};

    // The caller's object that the worker's wake-up event goes to, while the caller waits.
    std::mutex WakeLock;
    QObject* Waker = nullptr;

    void Complete() {
        Completed.store(true, std::memory_order_release);
        const std::lock_guard lock(WakeLock);
        if (Waker)
            QCoreApplication::postEvent(Waker, new QEvent(QEvent::User));
    }
};

// Clears the record's waker on every way out of the wait, so that a late worker posts
// nothing to an object that is gone.
class TWaitingCaller {
public:
    explicit TWaitingCaller(std::shared_ptr<TRequestRecord> record) : FRecord(std::move(record)) {
        const std::lock_guard lock(FRecord->WakeLock);
        FRecord->Waker = &FWaker;
    }
    ~TWaitingCaller() {
        const std::lock_guard lock(FRecord->WakeLock);
        FRecord->Waker = nullptr;
    }

private:
    std::shared_ptr<TRequestRecord> FRecord;
    QObject FWaker;
};

} // namespace

void StartDetachedThread(std::function<void()> body) {
    std::thread(std::move(body)).detach();
}

std::u16string RunInBackground(std::function<std::u16string()> work,
                               const TThreadStarter& startThread,
                               const std::function<bool()>& terminated) {
    auto record = std::make_shared<TRequestRecord>();
    const TWaitingCaller caller(record);
    try {
        startThread([record, work = std::move(work)] {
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

    for (;;) {
        if (record->Completed.load(std::memory_order_acquire))
            return record->Data;
        if (terminated())
            return {};
        // Sleeps until an event comes; the worker's completion posts one.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}
