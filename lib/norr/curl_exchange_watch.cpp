/*
 * Collects one transfer's body and decides, from inside libcurl's callbacks, when the transfer
 * must stop. Start resets the shared state, then the callbacks each get the watch back through
 * their user pointer. BeforeConnecting starts the connection clock and Connected switches from the
 * connection limit to the stall limit. Trace feeds the byte count that Progress passes on to
 * Overdue, which gives the verdict.
 */
#include "norr/curl_exchange_watch.h"

#include "norr/http_response.h"

#include <cstdio>

namespace norr {
namespace {

// The array is taken by reference so that sizeof is its full size; snprintf cuts a longer message
// and still terminates it.
template <typename... Values>
void Describe(char (&failure)[CURL_ERROR_SIZE], const char* format, Values... values) noexcept {
    std::snprintf(failure, sizeof failure, format, values...);
}

} // namespace

void CurlExchangeWatch::Start(const HTTPSettings& settings) {
    body.clear();
    failure[0] = '\0';
    connectionTimeOut = settings.ConnectionLimit();
    stallLimit = settings.stallLimit;
    cancelled = settings.cancelled;
    connectingSince.reset();
    connected = false;
    bytesReceived = 0;
    bytesMoved = 0;
}

size_t CurlExchangeWatch::Receive(char* data, size_t size, size_t count, void* watch) noexcept {
    auto* self = static_cast<CurlExchangeWatch*>(watch);
    const size_t bytes = size * count;
    // The body never exceeds MaxBodySize, so this subtraction cannot wrap, while adding the two
    // sizes might. Returning less than was offered makes curl fail the transfer.
    if (bytes > MaxBodySize - self->body.size()) {
        Describe(self->failure, "The response body is larger than %zu MiB",
                 MaxBodySize / (1024 * 1024));
        return 0;
    }
    // An exception leaving this noexcept function would end the process.
    try {
        self->body.append(data, bytes);
    } catch (...) {
        Describe(self->failure, "%s", "Out of memory for the response body");
        return 0;
    }
    return bytes;
}

int CurlExchangeWatch::BeforeConnecting(void* watch, curl_socket_t, curlsocktype) noexcept {
    auto* self = static_cast<CurlExchangeWatch*>(watch);
    // Only the first attempt sets the clock, so all addresses tried share one limit.
    if (!self->connectingSince)
        self->connectingSince = Clock::now();
    return CURL_SOCKOPT_OK;
}

int CurlExchangeWatch::Connected(void* watch, char*, char*, int, int) noexcept {
    static_cast<CurlExchangeWatch*>(watch)->connected = true;
    return CURL_PREREQFUNC_OK;
}

int CurlExchangeWatch::Trace(CURL*, curl_infotype type, char*, size_t size, void* watch) noexcept {
    if (type == CURLINFO_HEADER_IN || type == CURLINFO_DATA_IN || type == CURLINFO_SSL_DATA_IN)
        static_cast<CurlExchangeWatch*>(watch)->bytesReceived += static_cast<curl_off_t>(size);
    return 0;
}

int CurlExchangeWatch::Progress(void* watch, curl_off_t, curl_off_t, curl_off_t,
                                curl_off_t sent) noexcept {
    auto* self = static_cast<CurlExchangeWatch*>(watch);
    // Sent bytes count too, so a slow upload that still moves is no stall.
    return self->Overdue(self->bytesReceived + sent) ? 1 : 0;
}

bool CurlExchangeWatch::Overdue(curl_off_t moved) noexcept {
    if (cancelled != nullptr && cancelled->load()) {
        Describe(failure, "%s", CancelledMessage);
        return true;
    }
    const Clock::time_point now = Clock::now();
    // Refreshing lastActivity here makes the stall clock start from the connection, not from the
    // name lookup.
    if (!connected) {
        // Resolving the name has no limit; connecting has the connection time-out.
        lastActivity = now;
        if (!connectingSince || connectionTimeOut.count() == 0 ||
            now - *connectingSince < connectionTimeOut)
            return false;
        Describe(failure, "Connection timed out after %lld ms",
                 static_cast<long long>(connectionTimeOut.count()));
        return true;
    }
    if (moved != bytesMoved) {
        bytesMoved = moved;
        lastActivity = now;
        return false;
    }
    // With a limit of 60000 ms and the last change seen at 10 s, a call at 69 s passes and one at
    // 70 s ends the transfer.
    if (now - lastActivity < stallLimit)
        return false;
    Describe(failure, "Operation timed out: nothing received for %lld ms",
             static_cast<long long>(stallLimit.count()));
    return true;
}

} // namespace norr
