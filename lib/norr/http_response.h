#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace norr {

// Far above any real answer; a longer body fails the request.
inline constexpr size_t MaxBodySize = 16 * 1024 * 1024;

struct HTTPCookie {
    std::u16string name;
    std::u16string value;
};

// The final response of an exchange.
struct HTTPResponse {
    int32_t statusCode = 0;
    std::string body; // as it arrived, still in its content coding
    std::u16string contentType;
    std::u16string contentEncoding;
    std::vector<HTTPCookie> cookies; // set by this response, in header order
};

// The body, inflated when the Content-Encoding is exactly "gzip"; any other coding is
// handed over as it arrived. Throws Exception for a corrupt gzip body.
std::string ResponseContent(const HTTPResponse& response);

// The charset parameter of a Content-Type value, unquoted; empty when there is none.
std::u16string ContentCharSetOf(std::u16string_view contentType);

// The name and value of a Set-Cookie header value; its attributes are dropped.
HTTPCookie CookieOfSetCookie(std::u16string_view setCookie);

} // namespace norr
