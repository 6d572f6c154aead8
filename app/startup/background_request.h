#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

// Starts `body` on a thread of its own that nobody joins; throws std::system_error when
// no thread can be made.
using TThreadStarter = std::function<void(std::function<void()> body)>;

// The real one: a detached std::thread.
void StartDetachedThread(std::function<void()> body);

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
    TBackgroundWork(std::function<std::u16string()> work, const TThreadStarter& startThread,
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
std::u16string RunInBackground(std::function<std::u16string()> work,
                               const TThreadStarter& startThread,
                               const std::function<bool()>& terminated,
                               std::chrono::milliseconds limit = NoWaitLimit);
