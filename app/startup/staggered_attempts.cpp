#include "startup/staggered_attempts.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

namespace {

using Clock = std::chrono::steady_clock;

// How often the wait looks at the caller's cancel flag, which wakes nobody when it is set.
constexpr std::chrono::milliseconds CancelCheck(50);

// Shared by the waiting caller and its attempts; the last to let go frees it.
struct TRace {
    explicit TRace(size_t count) : Failed(count, false) {}

    std::mutex Lock;
    std::condition_variable Changed;
    std::optional<std::u16string> Winner;
    std::vector<bool> Failed;
    // Set once the race is decided: the attempts still running are abandoned.
    TCancelFlag Abandoned{false};

    void Report(size_t index, bool accepted, std::u16string text) {
        const std::lock_guard lock(Lock);
        if (!accepted)
            Failed[index] = true;
        else if (!Winner)
            Winner = std::move(text);
        Changed.notify_all();
    }
};

void StartAttempt(const std::shared_ptr<TRace>& race, size_t index, const std::u16string& URL,
                  bool anyStatus, const TAttempt& attempt, const TThreadStarter& startThread) {
    try {
        startThread([race, index, URL, anyStatus, attempt] {
            TAttemptAnswer answer;
            try {
                answer = attempt(URL, race->Abandoned);
            } catch (...) {
                // A failed attempt is no answer, like a failed exchange.
            }
            const bool accepted = answer.Status == 200 || (anyStatus && answer.Status != -1);
            race->Report(index, accepted, std::move(answer.Text));
        });
    } catch (const std::system_error&) {
        // No thread for this address: the next one is asked at once.
        race->Report(index, false, {});
    }
}

} // namespace

std::u16string FirstAnswer(const std::vector<std::u16string>& URLs, const TAttempt& attempt,
                           const TThreadStarter& startThread, std::chrono::milliseconds headStart,
                           std::chrono::milliseconds limit, const TCancelFlag& cancelled) {
    const auto race = std::make_shared<TRace>(URLs.size());
    const bool anyStatus = URLs.size() == 1;
    const auto deadline = Clock::now() + limit;
    size_t started = 0;
    Clock::time_point nextStart;
    std::unique_lock lock(race->Lock);
    while (!race->Winner && !cancelled.load()) {
        const auto now = Clock::now();
        // Past its limit nobody waits for the race: the attempts still running are let go.
        if (now >= deadline)
            break;
        const bool mayStart = started < URLs.size();
        const bool nextDue = started == 0 || now >= nextStart || race->Failed[started - 1];
        if (mayStart && nextDue) {
            // An attempt reports under the lock, also one that fails before it runs.
            lock.unlock();
            StartAttempt(race, started, URLs[started], anyStatus, attempt, startThread);
            lock.lock();
            ++started;
            nextStart = now + headStart;
            continue;
        }
        const bool allFailed =
            std::all_of(race->Failed.begin(), race->Failed.begin() + started, std::identity());
        if (!mayStart && allFailed)
            break;
        auto wake = std::min(now + CancelCheck, deadline);
        if (mayStart)
            wake = std::min(wake, nextStart);
        race->Changed.wait_until(lock, wake);
    }
    race->Abandoned.store(true);
    return race->Winner.value_or(std::u16string());
}
