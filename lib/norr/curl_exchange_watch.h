#pragma once

#include "norr/http_request.h"

#include <atomic>
#include <chrono>
#include <curl/curl.h>
#include <optional>
#include <string>

namespace norr {

// What libcurl's callbacks watch during one exchange: the body, a cancel request, and the time
// limits, which are kept here because curl's connection limit counts name resolution as well
// and its low-speed check is an average, not a limit on each wait. The callbacks run inside
// libcurl's C frames, so nothing is thrown from them: a failure is written to `failure` and the
// transfer stopped.
struct CurlExchangeWatch {
    using Clock = std::chrono::steady_clock;

    std::string body;
    char failure[CURL_ERROR_SIZE] = {};             // empty unless a callback stopped the transfer
    std::chrono::milliseconds connectionTimeOut{0}; // 0: no limit
    std::chrono::milliseconds stallLimit{0};
    const std::atomic<bool>* cancelled = nullptr;
    std::optional<Clock::time_point> connectingSince; // from the first connection attempt
    bool connected = false;
    curl_off_t bytesReceived = 0; // every byte: header lines and chunk framing too
    curl_off_t bytesMoved = 0;
    Clock::time_point lastActivity;

    // Before each exchange.
    void Start(const HTTPSettings& settings);

    // CURLOPT_WRITEFUNCTION: keeps the body up to MaxBodySize.
    static size_t Receive(char* data, size_t size, size_t count, void* watch) noexcept;
    // CURLOPT_SOCKOPTFUNCTION: before each connection attempt, once the name is resolved.
    static int BeforeConnecting(void* watch, curl_socket_t, curlsocktype) noexcept;
    // CURLOPT_PREREQFUNCTION: the connection (new, TLS included, or reused) is up.
    static int Connected(void* watch, char*, char*, int, int) noexcept;
    // CURLOPT_DEBUGFUNCTION (with CURLOPT_VERBOSE): counts what arrives as it arrives, before
    // curl takes the header lines and chunk framing off (its progress counts only the body).
    static int Trace(CURL*, curl_infotype type, char*, size_t size, void* watch) noexcept;
    // CURLOPT_XFERINFOFUNCTION: called at least about once a second; non-zero ends the transfer.
    static int Progress(void* watch, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) noexcept;

private:
    bool Overdue(curl_off_t moved) noexcept;
};

} // namespace norr
