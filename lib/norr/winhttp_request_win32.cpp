#include "norr/winhttp_request_win32.h"

#include "norr/http_request.h"

#include <algorithm>

namespace norr {
namespace {

// How often a wait looks at the cancel flag, which wakes nobody when it is set.
constexpr DWORD CancelCheckMs = 50;

constexpr DWORD ReadSize = 16384;

} // namespace

// What WinHTTP's callback shares with the waiting thread: the completion of the one call
// pending, and the buffers WinHTTP fills or sends. Lives until the handle's last callback.
struct WinHTTPRequestState {
    HANDLE completed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    DWORD error = 0;
    DWORD received = 0;
    char readBuffer[ReadSize];
    std::string writeBuffer;

    ~WinHTTPRequestState() {
        if (completed != nullptr)
            CloseHandle(completed);
    }

    void Complete(DWORD failure, DWORD bytes) {
        error = failure;
        received = bytes;
        SetEvent(completed);
    }

    static void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, void* info,
                                  DWORD length) {
        auto* state = reinterpret_cast<WinHTTPRequestState*>(context);
        if (state == nullptr)
            return;
        switch (status) {
        case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
        case WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE:
        case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
            state->Complete(0, 0);
            break;
        case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
            state->Complete(0, *static_cast<DWORD*>(info));
            break;
        case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
            state->Complete(0, length);
            break;
        case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
            state->Complete(static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError, 0);
            break;
        case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING: // the last one for the handle
            delete state;
            break;
        default:
            break;
        }
    }
};

WinHTTPRequest::WinHTTPRequest(HINTERNET connection, const wchar_t* verb, const wchar_t* path,
                               DWORD flags, const std::atomic<bool>* cancelled)
    : FCancelled(cancelled) {
    HINTERNET handle = WinHttpOpenRequest(connection, verb, path, nullptr, WINHTTP_NO_REFERER,
                                          WINHTTP_DEFAULT_ACCEPT_TYPES, flags);
    if (handle == nullptr)
        return;
    auto* state = new WinHTTPRequestState;
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(state);
    const bool watched =
        state->completed != nullptr &&
        WinHttpSetOption(handle, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context) &&
        WinHttpSetStatusCallback(handle, WinHTTPRequestState::OnStatus,
                                 WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS |
                                     WINHTTP_CALLBACK_FLAG_HANDLES,
                                 0) != WINHTTP_INVALID_STATUS_CALLBACK;
    if (!watched) {
        // No callback will free the state: the handle goes before it.
        const DWORD error = GetLastError();
        WinHttpCloseHandle(handle);
        delete state;
        SetLastError(error);
        return;
    }
    FHandle = handle;
    FState = state;
}

WinHTTPRequest::~WinHTTPRequest() {
    if (FHandle != nullptr)
        WinHttpCloseHandle(FHandle);
}

BOOL WinHTTPRequest::Send(DWORD totalLength) {
    Begin();
    return Await(WinHttpSendRequest(FHandle, WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                                    WINHTTP_NO_REQUEST_DATA, 0, totalLength,
                                    reinterpret_cast<DWORD_PTR>(FState)));
}

BOOL WinHTTPRequest::Write(std::string_view data) {
    Begin();
    FState->writeBuffer.assign(data);
    return Await(WinHttpWriteData(FHandle, FState->writeBuffer.data(),
                                  static_cast<DWORD>(FState->writeBuffer.size()), nullptr));
}

BOOL WinHTTPRequest::ReceiveResponse() {
    Begin();
    return Await(WinHttpReceiveResponse(FHandle, nullptr));
}

BOOL WinHTTPRequest::Read(std::string_view& part) {
    // Only what has arrived is read: Wine's WinHttpReadData blocks its caller until the buffer
    // is full whenever some data is there already.
    Begin();
    if (!Await(WinHttpQueryDataAvailable(FHandle, nullptr)))
        return FALSE;
    const DWORD available = std::min(FState->received, ReadSize);
    part = {};
    if (available == 0)
        return TRUE;
    Begin();
    if (!Await(WinHttpReadData(FHandle, FState->readBuffer, available, nullptr)))
        return FALSE;
    part = std::string_view(FState->readBuffer, FState->received);
    return TRUE;
}

void WinHTTPRequest::Begin() {
    if (FCancelled != nullptr && FCancelled->load())
        throw EHTTPClient(CancelledMessage);
    // Nothing is pending now: whatever completes next is the call about to be made.
    ResetEvent(FState->completed);
    FState->error = 0;
    FState->received = 0;
}

BOOL WinHTTPRequest::Await(BOOL started) {
    if (!started)
        return FALSE;
    for (;;) {
        const DWORD waited = WaitForSingleObject(FState->completed, CancelCheckMs);
        if (waited == WAIT_OBJECT_0)
            break;
        if (waited == WAIT_FAILED)
            return FALSE;
        if (FCancelled != nullptr && FCancelled->load())
            throw EHTTPClient(CancelledMessage); // the handle's closing aborts the call
    }
    if (FState->error == 0)
        return TRUE;
    SetLastError(FState->error);
    return FALSE;
}

} // namespace norr
