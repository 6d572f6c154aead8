#pragma once

#include "norr/errors.h"
#include "norr/http_headers.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace norr {

// A failed exchange: no connection, a time-out, a refused certificate, too many redirects, a
// redirect to a target the settings refuse.
class EHTTPClient : public Exception {
public:
    using Exception::Exception;
};

// The failure of an exchange that was cancelled.
inline constexpr char CancelledMessage[] = "The request was cancelled";

enum class HTTPMethod { Get, Post };

struct HTTPRequest {
    HTTPMethod method = HTTPMethod::Get;
    std::u16string url;
    std::string body; // sent with a POST only
};

struct HTTPProxy {
    std::u16string host;
    int32_t port = 0;
    std::u16string userName; // empty: no authentication
    std::u16string password;
};

// What a client applies to each of its requests.
struct HTTPSettings {
    HeaderTable headers;
    // Establishing the connection only, not resolving the name; 0 or less: no limit.
    int32_t connectionTimeOutMs = 60000;
    bool handleRedirects = true;
    // A redirect is followed only to an https address; any other target fails the exchange,
    // so that an answer meant to come under the certificate check never comes without it.
    bool redirectsStayOnHttps = false;
    std::optional<HTTPProxy> proxy; // none: the system's proxy configuration
    // A transfer that receives nothing for this long, in any one wait, fails.
    std::chrono::milliseconds stallLimit{60000};
    // Set from another thread: the exchange fails soon after, whatever it is waiting for.
    const std::atomic<bool>* cancelled = nullptr;

    bool Cancelled() const { return cancelled != nullptr && cancelled->load(); }

    // The connection limit in force: 0 (none) for every value of 0 or less.
    std::chrono::milliseconds ConnectionLimit() const {
        return std::chrono::milliseconds(connectionTimeOutMs > 0 ? connectionTimeOutMs : 0);
    }
};

} // namespace norr
