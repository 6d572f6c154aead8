// The HTTP stack over WinHTTP: one session per connection object, so that the cookies carry
// over from one request to the next. WinHTTP follows no redirect here and decompresses nothing.
// The session is asynchronous, so that a cancelled request ends while WinHTTP still waits.
#include "norr/http.h"

#include "norr/codepage.h"
#include "norr/http_connection.h"
#include "norr/trusted_certificates_win32.h"
#include "norr/winhttp_request_win32.h"

#include <windows.h>

#include <winhttp.h>

namespace norr {
namespace {

// One bundle for the whole process, shared by every connection; while it is empty, nothing is
// pinned and the system's own trust decides.
std::string& TrustedCertificates() {
    static std::string pemBundle;
    return pemBundle;
}

// wchar_t and char16_t are both 16 bits wide on Windows, so the units are copied one for one and
// surrogate pairs stay intact.
std::wstring Wide(std::u16string_view text) {
    return {text.begin(), text.end()};
}

// The length counts UTF-16 units, not bytes, and no terminator is looked for.
std::u16string Text(const wchar_t* text, size_t length) {
    return {reinterpret_cast<const char16_t*>(text), length};
}

// The system's text for a WinHTTP error, which lives in winhttp.dll's own message table.
std::string ErrorText(DWORD error) {
    wchar_t* message = nullptr;
    // With ALLOCATE_BUFFER the function takes the address of the pointer in place of a buffer,
    // hence the cast, and the result has to be freed with LocalFree. Inserts are ignored because
    // no arguments are passed for them. On failure the pointer stays null, which LocalFree
    // accepts.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                           FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       GetModuleHandleW(L"winhttp.dll"), error, 0,
                       reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::u16string text = message != nullptr ? Text(message, length) : u"";
    LocalFree(message);
    // System messages usually end in a line break, which has no place at the end of an exception
    // text.
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' '))
        text.pop_back();
    if (text.empty())
        return "WinHTTP error " + std::to_string(error);
    return EncodeCodePage(text, CodePageUTF8);
}

[[noreturn]] void Fail(const char* what) {
    // Read before anything else, since building the strings may make system calls that overwrite
    // the thread's last error.
    const DWORD error = GetLastError();
    throw EHTTPClient(std::string(what) + ": " + ErrorText(error));
}

void Check(BOOL done, const char* what) {
    if (!done)
        Fail(what);
}

// Sole owner of one WinHTTP handle; null means that there is none to close. Copying is deleted
// because two owners would close the same handle twice.
class Internet {
public:
    explicit Internet(HINTERNET handle = nullptr) : FHandle(handle) {}
    ~Internet() {
        if (FHandle != nullptr)
            WinHttpCloseHandle(FHandle);
    }
    Internet(const Internet&) = delete;
    Internet& operator=(const Internet&) = delete;

    HINTERNET Get() const { return FHandle; }
    void Reset(HINTERNET handle) {
        if (FHandle != nullptr)
            WinHttpCloseHandle(FHandle);
        FHandle = handle;
    }

private:
    HINTERNET FHandle;
};

// The parts of an http or https address.
struct Address {
    bool secure = false;
    std::wstring scheme;
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring path; // with the query
};

Address Crack(std::u16string_view url) {
    // After the cracking, parts points into this string, so it has to live until the pieces are
    // copied out below.
    const std::wstring text = Wide(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // A length of -1 with a null pointer asks for a pointer into the address and the length of the
    // piece, instead of a copy into a buffer.
    parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength =
        parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    Check(WinHttpCrackUrl(text.c_str(), static_cast<DWORD>(text.size()), 0, &parts),
          "Invalid address");
    // Only the web's own schemes, for the request and any redirect target.
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)
        throw EHTTPClient("Unsupported protocol in " + EncodeCodePage(url, CodePageUTF8));
    Address address;
    address.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    address.scheme.assign(parts.lpszScheme, parts.dwSchemeLength);
    address.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    address.port = parts.nPort;
    address.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    // The extra info brings its own question mark, so plain appending turns /list and ?page=2 into
    // /list?page=2.
    address.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (address.path.empty())
        address.path = L"/";
    return address;
}

bool IsBlank(char16_t unit) {
    return unit == u' ' || unit == u'\t';
}

// Where a Location leads, as an absolute address; empty for a blank one.
std::u16string ResolveLocation(const Address& base, std::u16string location) {
    while (!location.empty() && IsBlank(location.front()))
        location.erase(location.begin());
    while (!location.empty() && IsBlank(location.back()))
        location.pop_back();
    if (location.empty())
        return {};
    const size_t colon = location.find(u':');
    const size_t slash = location.find(u'/');
    if (colon != std::u16string::npos && (slash == std::u16string::npos || colon < slash))
        return location; // has a scheme of its own
    const std::u16string scheme = Text(base.scheme.c_str(), base.scheme.size());
    // Names a host of its own and borrows only the scheme. Tested before the single slash, which
    // would match it too.
    if (location.starts_with(u"//"))
        return scheme + u":" + location;
    std::u16string origin = scheme + u"://" + Text(base.host.c_str(), base.host.size()) + u":" +
                            norr::DecodeCodePage(std::to_string(base.port), CodePageUTF8);
    if (location.front() == u'/')
        return origin + location;
    const std::wstring& path = base.path;
    // The query is cut off first because it may contain slashes. With the path /a/b?x=c/d and the
    // location e, folder is /a/b, the part kept is /a/ and the result ends in /a/e.
    const std::wstring folder = path.substr(0, path.find_first_of(L"?#"));
    return origin + Text(folder.c_str(), folder.rfind(L'/') + 1) + location;
}

std::wstring HeaderLines(const HeaderTable& headers) {
    std::u16string lines;
    for (const auto& [name, value] : headers.Entries())
        lines += name + u": " + value + u"\r\n";
    return Wide(lines);
}

// One header of the response; empty when absent. index walks repeated headers.
std::u16string ResponseHeader(HINTERNET request, DWORD query, DWORD* index = nullptr) {
    DWORD size = 0;
    // Asked without a buffer, to learn the size in bytes with the terminator. This is expected to
    // fail with ERROR_INSUFFICIENT_BUFFER; another error, such as an absent header or no further
    // repeat, gives the empty result. Only the successful call below moves index on to the next
    // repeat.
    WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size,
                        index != nullptr ? index : WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return {};
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (!WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                             index != nullptr ? index : WINHTTP_NO_HEADER_INDEX))
        return {};
    // After success, size no longer counts the terminator, so the null that the buffer also holds
    // stays out of the text.
    return Text(value.c_str(), size / sizeof(wchar_t));
}

int32_t StatusCode(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof status;
    // The number flag makes WinHTTP write a DWORD instead of the digits as text, so the buffer has
    // to be exactly that type.
    Check(WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                              WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                              WINHTTP_NO_HEADER_INDEX),
          "Reading the status");
    return static_cast<int32_t>(status);
}

std::string ReadBody(WinHTTPRequest& request) {
    std::string body;
    for (;;) {
        std::string_view part;
        Check(request.Read(part), "Receiving the response");
        if (part.empty())
            return body;
        if (part.size() > MaxBodySize - body.size())
            throw EHTTPClient("The response body is larger than " +
                              std::to_string(MaxBodySize / (1024 * 1024)) + " MiB");
        body.append(part);
    }
}

void ApplyProxy(HINTERNET request, const HTTPProxy& proxy) {
    // Gives host:port, such as proxy:8080. info only points into this string, so it has to stay
    // alive through the option call.
    std::wstring server = Wide(proxy.host) + L":" + std::to_wstring(proxy.port);
    WINHTTP_PROXY_INFO info{};
    info.dwAccessType = WINHTTP_ACCESS_TYPE_NAMED_PROXY;
    info.lpszProxy = server.data();
    Check(WinHttpSetOption(request, WINHTTP_OPTION_PROXY, &info, sizeof info), "Setting the proxy");
    if (proxy.userName.empty())
        return;
    // Basic credentials go with the first request, not only after the proxy asked for them.
    Check(WinHttpSetCredentials(request, WINHTTP_AUTH_TARGET_PROXY, WINHTTP_AUTH_SCHEME_BASIC,
                                Wide(proxy.userName).c_str(), Wide(proxy.password).c_str(),
                                nullptr),
          "Setting the proxy credentials");
}

void ApplySettings(HINTERNET request, const HTTPSettings& settings, bool secure) {
    // A 3xx answer has to come back to Exchange as it is, because the choice to follow it is made
    // by the caller.
    DWORD noRedirects = WINHTTP_DISABLE_REDIRECTS;
    Check(
        WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &noRedirects, sizeof noRedirects),
        "Configuring the request");
    // Name resolution has no limit; sending and each wait for data have the stall limit. For
    // WinHTTP 0 is no limit, and a value below -1 would refuse every request.
    const int transferMs = static_cast<int>(settings.stallLimit.count());
    const int connectMs = static_cast<int>(settings.ConnectionLimit().count());
    Check(WinHttpSetTimeouts(request, 0, connectMs, transferMs, transferMs),
          "Setting the time-outs");
    if (settings.proxy)
        ApplyProxy(request, *settings.proxy);
    if (secure && !TrustedCertificates().empty()) {
        // The chain is checked against the pinned certificates once the handshake is done;
        // the name and the dates are still checked by WinHTTP itself.
        DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
        Check(WinHttpSetOption(request, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags),
              "Configuring the certificate check");
    }
    // The two flags together overwrite a header that the request already has and add one that it
    // lacks.
    const std::wstring headers = HeaderLines(settings.headers);
    if (!headers.empty())
        Check(WinHttpAddRequestHeaders(request, headers.c_str(), static_cast<DWORD>(headers.size()),
                                       WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE),
              "Setting the request headers");
}

// Makes up for the issuer check that ApplySettings switches off. Both test the same bundle for
// being empty, and the two conditions have to stay in step: with the flag set and this check
// skipped, a certificate from an unknown issuer would pass. It needs a finished handshake, so it
// runs after WinHttpSendRequest.
void CheckPinnedCertificate(HINTERNET request) {
    if (TrustedCertificates().empty())
        return;
    PCCERT_CONTEXT certificate = nullptr;
    DWORD size = sizeof certificate;
    Check(WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &certificate, &size),
          "Reading the server certificate");
    const bool trusted = IsTrustedByPinnedCertificates(certificate, TrustedCertificates());
    // The query handed over a reference of its own, which is released before the verdict is acted
    // on so that the throw below does not leak it.
    CertFreeCertificateContext(certificate);
    if (!trusted)
        throw EHTTPClient("The server certificate is not one of the trusted certificates");
}

} // namespace

// Replaces the earlier bundle rather than adding to it; an empty one ends the pinning.
void TrustOnlyCertificates(std::string pemBundle) {
    TrustedCertificates() = std::move(pemBundle);
}

// Holds the state that outlasts a single exchange: the cookies live in the session, so closing it
// loses them.
struct HTTPConnection::Handle {
    Internet session;

    // Made on first use, so a failure to make it fails a request.
    HINTERNET Session();
};

HINTERNET HTTPConnection::Handle::Session() {
    if (session.Get() != nullptr)
        return session.Get();
    // No agent name of its own: the User-Agent is one of the custom headers. Without a proxy
    // of the caller's, the system's configuration applies.
    HINTERNET made =
        WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                    WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
    if (made == nullptr) // before Windows 8.1
        made = WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                           WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
    if (made == nullptr)
        Fail("Could not create an HTTP session");
    session.Reset(made);
    return made;
}

HTTPConnection::HTTPConnection() : FHandle(std::make_unique<Handle>()) {}

// Defaulted here, where Handle is a complete type, as deleting it requires.
HTTPConnection::~HTTPConnection() = default;

HTTPHop HTTPConnection::Exchange(const HTTPRequest& request, const HTTPSettings& settings) {
    const Address address = Crack(request.url);
    Internet connection(WinHttpConnect(FHandle->Session(), address.host.c_str(), address.port, 0));
    if (connection.Get() == nullptr)
        Fail("Could not connect");
    const bool post = request.method == HTTPMethod::Post;
    WinHTTPRequest exchange(connection.Get(), post ? L"POST" : L"GET", address.path.c_str(),
                            address.secure ? WINHTTP_FLAG_SECURE : 0, settings.cancelled);
    if (exchange.Get() == nullptr)
        Fail("Could not open the request");
    ApplySettings(exchange.Get(), settings, address.secure);

    const DWORD bodySize = post ? static_cast<DWORD>(request.body.size()) : 0;
    Check(exchange.Send(bodySize), "Sending the request");
    // The body goes out only to a server that passed the certificate check.
    if (address.secure)
        CheckPinnedCertificate(exchange.Get());
    if (bodySize > 0)
        Check(exchange.Write(request.body), "Sending the request body");
    Check(exchange.ReceiveResponse(), "Receiving the response");

    HTTPHop hop;
    HTTPResponse& response = hop.response;
    response.statusCode = StatusCode(exchange.Get());
    response.contentType = ResponseHeader(exchange.Get(), WINHTTP_QUERY_CONTENT_TYPE);
    response.contentEncoding = ResponseHeader(exchange.Get(), WINHTTP_QUERY_CONTENT_ENCODING);
    DWORD index = 0;
    for (std::u16string cookie = ResponseHeader(exchange.Get(), WINHTTP_QUERY_SET_COOKIE, &index);
         !cookie.empty(); cookie = ResponseHeader(exchange.Get(), WINHTTP_QUERY_SET_COOKIE, &index))
        response.cookies.push_back(CookieOfSetCookie(cookie));
    if (response.statusCode >= 300 && response.statusCode < 400)
        hop.redirectUrl =
            ResolveLocation(address, ResponseHeader(exchange.Get(), WINHTTP_QUERY_LOCATION));
    response.body = ReadBody(exchange);
    return hop;
}

} // namespace norr
