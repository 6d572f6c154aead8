#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace norr {

class HTTPTransport;
struct HTTPResponse;

// From now on every request of every THTTP in the process trusts only the certificates of
// this PEM bundle instead of the system's store. Call once, before the first request.
void TrustOnlyCertificates(std::string pemBundle);

// An HTTP client with a fixed, browser-like set of request headers whose every answer is
// text: the decoded body for any status, or the failure's message with StatusCode -1.
// One object serves one thread at a time.
class THTTP {
public:
    THTTP();
    ~THTTP();
    THTTP(const THTTP&) = delete;
    THTTP& operator=(const THTTP&) = delete;

    // GET.
    std::u16string Get(std::u16string_view url);
    // POST of `source` as UTF-8.
    std::u16string Get(std::u16string_view url, std::u16string_view source);
    // POST of a form built from "name=value" lines. A code page the system lacks for the
    // values throws Exception.
    std::u16string Get(std::u16string_view url, const std::vector<std::u16string>& source);

    // The cookies that the last completed response set, as "name=value;" each.
    std::u16string GetCookie() const;
    // An empty host keeps the proxy in force; without any, the system's configuration applies.
    void SetProxy(std::u16string_view host, int32_t port, std::u16string_view userId,
                  std::u16string_view userPw);
    // 0 before the first exchange, then the last HTTP status, or -1 after a failure.
    int32_t StatusCode() const { return FStatusCode; }

    // Request headers sent with every request, by name matched ASCII case-blind.
    std::u16string CustomHeaders(std::u16string_view name) const;
    void SetCustomHeaders(std::u16string_view name, std::u16string_view value);

    // When on, the charset settled for a response becomes ContentCharSet.
    bool AllowCharSet() const { return FAllowCharSet; }
    void SetAllowCharSet(bool value) { FAllowCharSet = value; }
    // The request headers of these names (CustomHeaders reads them all).
    std::u16string Accept() const;
    void SetAccept(std::u16string_view value);
    void SetAcceptEncoding(std::u16string_view value);
    void SetAcceptLanguage(std::u16string_view value);
    // Milliseconds allowed for establishing a connection; resolving the name is not counted.
    // Once connected, each wait for data may last 60 s.
    int32_t ConnectionTimeOut() const;
    void SetConnectionTimeOut(int32_t milliseconds);
    // Once `flag` (which outlives the requests) is set, by any thread, the next requests fail
    // at once with a message, and so does one under way, whatever it waits for: with libcurl
    // within about a second, with WinHTTP within a moment. Null: never.
    void SetCancelFlag(const std::atomic<bool>* flag);
    // Empty: each form of Get sends its own default.
    std::u16string ContentType() const { return FContentType; }
    void SetContentType(std::u16string_view value) { FContentType = value; }
    // The charset assumed for a response that declares none; exactly "UTF-8" also makes
    // the form POST encode its values as UTF-8 instead of code page 949.
    std::u16string ContentCharSet() const { return FContentCharSet; }
    void SetContentCharSet(std::u16string_view value) { FContentCharSet = value; }
    bool HandleRedirects() const;
    void SetHandleRedirects(bool value);
    // When on, a redirect to anything but an https address fails the request.
    void SetRedirectsStayOnHttps(bool value);
    void SetUserAgent(std::u16string_view value);

private:
    std::u16string Exchange(bool post, std::u16string_view url, std::u16string_view source);
    void WriteContentType(std::u16string_view formDefault);
    std::u16string DecodeContent();

    bool FAllowCharSet = false;
    std::unique_ptr<HTTPTransport> FClient;
    std::unique_ptr<HTTPResponse> FResponse; // of the last exchange that completed
    std::u16string FContentType;
    std::u16string FContentCharSet = u"UTF-8";
    int32_t FStatusCode = 0;
};

} // namespace norr
