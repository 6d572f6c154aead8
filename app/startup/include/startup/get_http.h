#pragma once

#include "startup/background_request.h"
#include "startup/staggered_attempts.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// The longest a caller waits for an answer, counted from the request's start: a server
// that keeps sending a byte now and then must not keep the window from ever showing.
inline constexpr std::chrono::milliseconds GetHTTPLimit = std::chrono::seconds(60);

// Runs one request on a worker thread while the user-interface thread keeps dispatching
// its events, and returns the answer text: a GET when `Json` is empty, else a POST of
// `Json` as "application/json". Returns the empty text when the request failed on its way
// (refused, timed out, certificate not trusted, redirected to anything but https, no answer
// within GetHTTPLimit), when the worker failed, or when the application is terminating; a
// POST's answer is its body whatever the status. A GET is GetFirstAnswer of the one address.
// Throws norr::Exception when no thread can be made. User-interface thread only.
std::u16string GetHTTP(const std::u16string& URL, const std::u16string& Json);

// GETs `URLs` by FirstAnswer with HeadStart, on workers, while the user-interface thread
// keeps dispatching its events, and returns the first answer with status 200 (with one
// address, any status) that is a configuration server's answer (IsServerAnswer). Returns the empty
// text when none came within GetHTTPLimit, or when the application is terminating. The exchange
// sent early (below) for the same addresses is collected instead of a new one. Throws
// norr::Exception when no thread can be made. User-interface thread only.
std::u16string GetFirstAnswer(const std::vector<std::u16string>& URLs);

// Sends the GETs of `URLs` now, before they are asked for, so that they travel while the
// window is built; `limit` counts from now and `headStart` is FirstAnswer's. The next
// GetFirstAnswer (or GetHTTP without a body) of the same addresses collects the answer,
// whether it is already there or still on its way. Returns the exchange's work, or nothing
// when no worker could be made (the collector then sends its own). Call on the thread that
// later collects, also before the application object exists.
std::optional<TBackgroundWork> SendGetHTTPEarly(std::vector<std::u16string> URLs,
                                                std::chrono::milliseconds limit = GetHTTPLimit,
                                                std::chrono::milliseconds headStart = HeadStart);
std::optional<TBackgroundWork> SendGetHTTPEarly(const std::u16string& URL,
                                                std::chrono::milliseconds limit = GetHTTPLimit);
