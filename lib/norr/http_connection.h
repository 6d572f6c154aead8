#pragma once

#include "norr/http_request.h"
#include "norr/http_response.h"

#include <memory>
#include <string>

namespace norr {

// One exchange's outcome: the response, and where its Location would lead.
struct HTTPHop {
    HTTPResponse response;
    std::u16string redirectUrl; // absolute; empty without a 3xx status or a non-blank Location
};

// The platform's HTTP stack, one request at a time and never following a redirect itself.
// Keeps its connections and cookies for its whole life.
class HTTPConnection {
public:
    HTTPConnection();
    ~HTTPConnection();
    HTTPConnection(const HTTPConnection&) = delete;
    HTTPConnection& operator=(const HTTPConnection&) = delete;

    // Sends the request with the settings; throws EHTTPClient when no response arrives.
    HTTPHop Exchange(const HTTPRequest& request, const HTTPSettings& settings);

private:
    struct Handle;
    std::unique_ptr<Handle> FHandle;
};

} // namespace norr
