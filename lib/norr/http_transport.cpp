#include "norr/http_transport.h"

#include "norr/ascii.h"
#include "norr/codepage.h"
#include "norr/http_connection.h"

namespace norr {
namespace {

bool IsFollowedRedirect(int32_t statusCode) {
    switch (statusCode) {
    case 300:
    case 301:
    case 302:
    case 303:
    case 307:
    case 308:
        return true;
    default:
        return false;
    }
}

// A POST answered with 301, 302 or 303 goes on as a GET; 307 and 308 (and 300) repeat it.
HTTPRequest RequestAfterRedirect(HTTPRequest request, int32_t statusCode, std::u16string url) {
    request.url = std::move(url);
    if (statusCode == 301 || statusCode == 302 || statusCode == 303) {
        request.method = HTTPMethod::Get;
        request.body.clear();
    }
    return request;
}

// Throws when the settings keep redirects on https and `url` (absolute) leaves it.
void CheckRedirectTarget(const HTTPSettings& settings, const std::u16string& url) {
    if (settings.redirectsStayOnHttps && !StartsWithAsciiCaseBlind(url, u"https://"))
        throw EHTTPClient("Redirect away from https refused: " + EncodeCodePage(url, CodePageUTF8));
}

} // namespace

HTTPTransport::HTTPTransport() : FConnection(std::make_unique<HTTPConnection>()) {}

HTTPTransport::~HTTPTransport() = default;

HTTPResponse HTTPTransport::Send(HTTPRequest request) {
    for (int redirects = 0;; ++redirects) {
        if (FSettings.Cancelled())
            throw EHTTPClient(CancelledMessage);
        HTTPHop hop = FConnection->Exchange(request, FSettings);
        int32_t statusCode = hop.response.statusCode;
        if (!FSettings.handleRedirects || !IsFollowedRedirect(statusCode) ||
            hop.redirectUrl.empty())
            return std::move(hop.response);
        if (redirects == MaxRedirects)
            throw EHTTPClient("Too many redirects: more than " + std::to_string(MaxRedirects));
        CheckRedirectTarget(FSettings, hop.redirectUrl);
        request = RequestAfterRedirect(std::move(request), statusCode, std::move(hop.redirectUrl));
    }
}

} // namespace norr
