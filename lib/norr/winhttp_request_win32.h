#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <string_view>
#include <winhttp.h>

namespace norr {

struct WinHTTPRequestState;

// A request handle of an asynchronous WinHTTP session, whose every wait also watches a cancel
// flag. A blocking WinHTTP call looks at no flag of ours, and closing its handle from another
// thread does not end it under Wine; here the waiting is ours, so a set flag ends it within
// a moment, whatever WinHTTP is waiting for, and closing the handle aborts what is pending.
// The calls fail as WinHTTP's own do: FALSE, with the error as the thread's last error; a set
// flag throws EHTTPClient with CancelledMessage.
class WinHTTPRequest {
public:
    // Opens the request on a connection of a session opened with WINHTTP_FLAG_ASYNC; a null
    // handle on failure, with the last error.
    WinHTTPRequest(HINTERNET connection, const wchar_t* verb, const wchar_t* path, DWORD flags,
                   const std::atomic<bool>* cancelled);
    // Closes the handle without waiting for what it still has pending: the buffers that
    // WinHTTP may still fill go with its last callback for the handle.
    ~WinHTTPRequest();
    WinHTTPRequest(const WinHTTPRequest&) = delete;
    WinHTTPRequest& operator=(const WinHTTPRequest&) = delete;

    HINTERNET Get() const { return FHandle; }

    BOOL Send(DWORD totalLength);
    BOOL Write(std::string_view data);
    BOOL ReceiveResponse();
    // The next part of the body, empty at its end; valid until the next call.
    BOOL Read(std::string_view& part);

private:
    // Before each call: a set flag fails it at once.
    void Begin();
    // Waits for the completion of the call just made, which returned `started`.
    BOOL Await(BOOL started);

    HINTERNET FHandle = nullptr;
    WinHTTPRequestState* FState = nullptr; // WinHTTP's callback frees it
    const std::atomic<bool>* FCancelled;
};

} // namespace norr
