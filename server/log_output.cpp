#include "log_output.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <iostream>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// Some ten thousand request lines: a reader that pauses for a moment loses none.
constexpr size_t QueueLimit = 1024 * 1024;
// Lines gather this long, or to this size, before the writer takes them: one write for many,
// and, while the server is busy, no wake-up of the writer for each line.
constexpr auto GatherTime = std::chrono::milliseconds(5);
constexpr size_t GatherBytes = 64 * 1024;

// Writes all of `bytes`, waiting for `descriptor` as long as it takes; false when it fails.
bool WriteAll(int descriptor, const std::string& bytes) {
    for (size_t written = 0; written < bytes.size();) {
        const auto wrote = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (wrote > 0) {
            written += static_cast<size_t>(wrote);
            continue;
        }
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0 && errno == EAGAIN) { // a descriptor left non-blocking by whoever gave it
            pollfd writable{descriptor, POLLOUT, 0};
            ::poll(&writable, 1, -1);
            continue;
        }
        return false;
    }
    return true;
}

class TLogQueue {
public:
    void Add(const std::string& line) {
        std::lock_guard guard(FLock);
        if (FFailed)
            return;
        if (!FWriterStarted) {
            // It outlives everything else: at the end it may still wait on a stalled reader.
            std::thread([this] { WriteOut(); }).detach();
            FWriterStarted = true;
        }
        const auto note = FDropped > 0 ? std::to_string(FDropped) +
                                             " log lines dropped: the log's reader fell behind\n"
                                       : std::string();
        if (FQueued.size() + note.size() + line.size() + 1 > QueueLimit) {
            ++FDropped;
            return;
        }
        const size_t before = FQueued.size();
        FQueued += note;
        FQueued += line;
        FQueued += '\n';
        FReported += FDropped;
        FDropped = 0;
        if (!FWriterAwake || (before < GatherBytes && FQueued.size() >= GatherBytes))
            FReady.notify_one();
    }

    void Flush(std::chrono::milliseconds limit) {
        std::unique_lock guard(FLock);
        FDrained.wait_for(guard, limit,
                          [this] { return FFailed || (FQueued.empty() && !FWriting); });
    }

    void SetOutput(int descriptor) {
        std::lock_guard guard(FLock);
        FOutput = descriptor;
    }

private:
    void WriteOut() {
        std::string batch;
        std::unique_lock guard(FLock);
        for (;;) {
            if (FQueued.empty()) {
                FWriterAwake = false;
                FReady.wait(guard, [this] { return !FQueued.empty(); });
                FWriterAwake = true;
            }
            FReady.wait_for(guard, GatherTime, [this] { return FQueued.size() >= GatherBytes; });
            batch.swap(FQueued);
            const size_t reported = std::exchange(FReported, 0);
            const int output = FOutput;
            FWriting = true;
            guard.unlock();
            if (reported > 0)
                std::cerr << "veilgate-server: " << reported
                          << " log lines dropped: the log's reader fell behind\n";
            const bool written = WriteAll(output, batch);
            const int failure = errno;
            batch.clear();
            guard.lock();
            FWriting = false;
            if (!written) {
                // The reader has gone (or the disk is full): serving goes on; said once.
                std::cerr << "veilgate-server: cannot write the log: " << std::strerror(failure)
                          << "\n";
                FFailed = true;
                std::string().swap(FQueued);
            }
            FDrained.notify_all();
            if (FFailed)
                return;
        }
    }

    std::mutex FLock;
    std::condition_variable FReady;   // lines are queued
    std::condition_variable FDrained; // a batch has been written
    std::string FQueued;
    size_t FDropped = 0;  // since the last line queued
    size_t FReported = 0; // dropped, to be said on standard error
    int FOutput = STDOUT_FILENO;
    bool FWriterStarted = false;
    bool FWriterAwake = false; // it takes lines as they gather, without being woken for each
    bool FWriting = false;
    bool FFailed = false;
};

// Never destroyed: its writer may still be waiting on the output when the program ends.
TLogQueue& Queue() {
    static auto* const queue = new TLogQueue;
    return *queue;
}

} // namespace

void LogLine(const std::string& line) {
    Queue().Add(line);
}

void FlushLog(std::chrono::milliseconds limit) {
    Queue().Flush(limit);
}

void LogTo(int descriptor) {
    Queue().SetOutput(descriptor);
}
