#pragma once

#include <functional>
#include <string>

// Starts `body` on a thread of its own that nobody joins; throws std::system_error when
// no thread can be made.
using TThreadStarter = std::function<void(std::function<void()> body)>;

// The real one: a detached std::thread.
void StartDetachedThread(std::function<void()> body);

// Runs `work` on a worker thread made by `startThread` and waits for its text while the
// calling (user-interface) thread keeps dispatching its events, sleeping between them.
// Returns the empty text when `work` throws or when `terminated` becomes true first; the
// worker then runs on to its end alone. Throws norr::Exception "Thread creation error: ..."
// when no thread can be made. Calls may nest from handlers run during the wait.
std::u16string RunInBackground(std::function<std::u16string()> work,
                               const TThreadStarter& startThread,
                               const std::function<bool()>& terminated);
