#pragma once

#include <string>

// Runs one request on a worker thread while the user-interface thread keeps dispatching
// its events, and returns the answer text: a GET when `Json` is empty, else a POST of
// `Json` as "application/json". Returns the empty text when the request failed on its way
// (refused, timed out, certificate not trusted), when the worker failed, or when the
// application is terminating; an HTTP error status with a body is an answer. Throws
// norr::Exception when no thread can be made. User-interface thread only.
std::u16string GetHTTP(const std::u16string& URL, const std::u16string& Json);
