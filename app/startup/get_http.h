#pragma once

#include "startup/background_request.h"

#include <chrono>
#include <optional>
#include <string>

// The longest a caller waits for an answer, counted from the request's start: a server
// that keeps sending a byte now and then must not keep the window from ever showing.
inline constexpr std::chrono::milliseconds GetHTTPLimit = std::chrono::seconds(60);

// Runs one request on a worker thread while the user-interface thread keeps dispatching
// its events, and returns the answer text: a GET when `Json` is empty, else a POST of
// `Json` as "application/json". Returns the empty text when the request failed on its way
// (refused, timed out, certificate not trusted, no answer within GetHTTPLimit), when the
// worker failed, or when the application is terminating; an HTTP error status with a body
// is an answer. A GET of the address sent early (below) collects that request instead of
// sending another. Throws norr::Exception when no thread can be made. User-interface
// thread only.
std::u16string GetHTTP(const std::u16string& URL, const std::u16string& Json);

// Sends the GET of `URL` now, before it is asked for, so that it travels while the window
// is built; `limit` counts from now. The next GetHTTP of `URL` without a body collects it,
// whether its answer is already there or still on its way. Returns the request's work, or
// nothing when no worker could be made (GetHTTP then sends its own). Call on the thread
// that later calls GetHTTP, also before the application object exists.
std::optional<TBackgroundWork> SendGetHTTPEarly(const std::u16string& URL,
                                                std::chrono::milliseconds limit = GetHTTPLimit);
