#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

// Set once nobody wants the work's text any more; long work checks it and ends early.
using TCancelFlag = std::atomic<bool>;

// Work for a worker thread: returns its text, or ends early once `cancelled` is set.
using TWork = std::function<std::u16string(const TCancelFlag& cancelled)>;

// Starts `body` on a thread of its own; throws std::system_error when no thread can be made.
using TThreadStarter = std::function<void(std::function<void()> body)>;

// The real one: a thread that StopBackgroundWork waits for and joins.
void StartWorkerThread(std::function<void()> body);

// Cancels all work handed to workers so far and waits at most `limit` for the threads that
// StartWorkerThread made to end, joining them. True when none runs any longer. Called as the
// program ends, so that no worker of ours is inside a library when its exit clean-up runs.
bool StopBackgroundWork(std::chrono::milliseconds limit);

// No limit on how long a caller waits for an answer.
inline constexpr std::chrono::milliseconds NoWaitLimit = std::chrono::milliseconds::max();

struct TRequestRecord;

// Work handed to a worker thread. Its text, once there, is kept until a caller collects
// it, however long that takes; the worker and the holders of the handle share it.
class TBackgroundWork {
public:
    // Starts `work` on a worker made by `startThread`. A caller waits at most `limit`,
    // counted from now. Throws norr::Exception "Thread creation error: ..." when no thread
    // can be made.
    TBackgroundWork(TWork work, const TThreadStarter& startThread,
                    std::chrono::milliseconds limit = NoWaitLimit);

    // True once the worker has stored its text; any thread.
    bool Arrived() const;

    // Waits for the text while the calling (user-interface) thread keeps dispatching its
    // events, sleeping between them. Returns the empty text when the work threw, when
    // `terminated` becomes true first or when the limit has passed; the worker then runs on
    // to its end alone. Waits may nest from handlers run during the wait.
    std::u16string Collect(const std::function<bool()>& terminated) const;

private:
    std::shared_ptr<TRequestRecord> FRecord;
};

// Runs `work` on a worker thread and collects its text: TBackgroundWork and Collect in one.
std::u16string RunInBackground(TWork work, const TThreadStarter& startThread,
                               const std::function<bool()>& terminated,
                               std::chrono::milliseconds limit = NoWaitLimit);
