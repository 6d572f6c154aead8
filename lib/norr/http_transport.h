#pragma once

#include "norr/http_request.h"
#include "norr/http_response.h"

#include <memory>

namespace norr {

class HTTPConnection;

// The HTTP client under THTTP: settings applied to every request, and redirects followed
// by its own rules so that every platform stack behaves alike.
class HTTPTransport {
public:
    static constexpr int MaxRedirects = 5;

    HTTPTransport();
    ~HTTPTransport();
    HTTPTransport(const HTTPTransport&) = delete;
    HTTPTransport& operator=(const HTTPTransport&) = delete;

    HTTPSettings& Settings() { return FSettings; }
    const HTTPSettings& Settings() const { return FSettings; }

    // The final response, whatever its status; throws EHTTPClient when the exchange fails.
    HTTPResponse Send(HTTPRequest request);

private:
    HTTPSettings FSettings;
    std::unique_ptr<HTTPConnection> FConnection;
};

} // namespace norr
