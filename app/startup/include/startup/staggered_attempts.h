#pragma once

#include "startup/background_request.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// How long an address has to answer before the next one is asked as well.
inline constexpr std::chrono::milliseconds HeadStart = std::chrono::milliseconds(1500);

// What one address gave: its HTTP status (-1 after a failed exchange) and the body's text.
struct TAttemptAnswer {
    int Status = -1;
    std::u16string Text;
};

// Asks one address; ends early once `cancelled` is set.
using TAttempt =
    std::function<TAttemptAnswer(const std::u16string& URL, const TCancelFlag& cancelled)>;

// Asks `URLs` in order of preference, each on a worker of its own made by `startThread`: the
// next address is asked as soon as the one asked last has failed or has had `headStart`
// without answering, and the attempts already running go on. Returns the text of the first
// answer with status 200; with a single address any status counts, as it always has. Returns
// the empty text once every address has failed, when `cancelled` is set, or once `limit` has
// passed, when nobody waits for the answer any longer, whatever the attempts still do. The
// attempts still running when it returns are cancelled; their threads end on their own.
std::u16string FirstAnswer(const std::vector<std::u16string>& URLs, const TAttempt& attempt,
                           const TThreadStarter& startThread, std::chrono::milliseconds headStart,
                           std::chrono::milliseconds limit, const TCancelFlag& cancelled);
