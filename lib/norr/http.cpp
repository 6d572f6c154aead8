#include "norr/http.h"

#include "norr/codepage.h"
#include "norr/http_decode.h"
#include "norr/http_transport.h"
#include "norr/percent_encoding.h"

namespace norr {
namespace {

constexpr std::u16string_view GetContentType = u"text/html; charset=utf-8";
constexpr std::u16string_view PostContentType = u"application/x-www-form-urlencoded";

// "name=value" with a name, else the whole line as the value; both percent-encoded.
std::u16string FormField(std::u16string_view line, int32_t valueCodePage) {
    size_t separator = line.find(u'=');
    // The first "=" splits: "a=b=c" gives the name "a" and the value "b=c". "=x" has no name, so
    // all of it, "=" included, is encoded as a value.
    if (separator == std::u16string_view::npos || separator == 0)
        return URLEncodeCodePage(line, valueCodePage);
    return URLEncodeUTF8(line.substr(0, separator)) + u"=" +
           URLEncodeCodePage(line.substr(separator + 1), valueCodePage);
}

} // namespace

// These are starting values that the setters can replace by name. Content-Type is not among them
// because each Get writes it.
THTTP::THTTP() : FClient(std::make_unique<HTTPTransport>()) {
    SetCustomHeaders(u"Accept", u"text/html,application/xhtml+xml, */*");
    SetCustomHeaders(u"Accept-Encoding", u"gzip, deflate");
    SetCustomHeaders(u"Accept-Language", u"ko-KR");
    SetHandleRedirects(true);
    SetCustomHeaders(u"User-Agent",
                     u"Mozilla/5.0 (Windows NT 6.1; Trident/7.0; rv:11.0) like Gecko");
    SetCustomHeaders(u"DNT", u"1");
    SetCustomHeaders(u"Cache-Control", u"no-cache");
}

// Defined here because the header only forward-declares the transport and the response, and
// unique_ptr needs the complete types to delete them.
THTTP::~THTTP() = default;

std::u16string THTTP::Get(std::u16string_view url) {
    WriteContentType(GetContentType);
    return Exchange(false, url, {});
}

std::u16string THTTP::Get(std::u16string_view url, std::u16string_view source) {
    WriteContentType(PostContentType);
    return Exchange(true, url, source);
}

std::u16string THTTP::Get(std::u16string_view url, const std::vector<std::u16string>& source) {
    // Outside the failure guard on purpose: a missing code page reaches the caller.
    int32_t valueCodePage = FContentCharSet == u"UTF-8" ? CodePageUTF8 : CodePageKorean;
    std::u16string body;
    // Each line is encoded before the "&" is added, so the separators themselves stay unencoded.
    // An empty list still sends a POST, with an empty body.
    for (size_t index = 0; index < source.size(); ++index) {
        if (index > 0)
            body += u'&';
        body += FormField(source[index], valueCodePage);
    }
    // The percent-encoded body is ASCII, so the UTF-8 encoding in Exchange leaves it unchanged
    // even when the values were encoded in code page 949.
    return Get(url, body);
}

std::u16string THTTP::Exchange(bool post, std::u16string_view url, std::u16string_view source) {
    try {
        HTTPRequest request{post ? HTTPMethod::Post : HTTPMethod::Get, std::u16string(url),
                            post ? EncodeCodePage(source, CodePageUTF8) : std::string()};
        // If Send throws, the assignment does not happen: FResponse stays that of the earlier
        // exchange, and GetCookie goes on reporting its cookies.
        FResponse = std::make_unique<HTTPResponse>(FClient->Send(std::move(request)));
        FStatusCode = FResponse->statusCode;
        return DecodeContent();
    } catch (const Exception& failure) {
        // This also replaces a status already stored above when decoding the content throws.
        FStatusCode = -1;
        return DecodeCodePage(failure.what(), CodePageUTF8);
    }
}

void THTTP::WriteContentType(std::u16string_view formDefault) {
    // Headers outlive a request, so without this rewrite a GET after a form POST would still
    // announce a form. It also overwrites a Content-Type given through SetCustomHeaders.
    SetCustomHeaders(u"Content-Type", FContentType.empty() ? formDefault : FContentType);
}

std::u16string THTTP::DecodeContent() {
    DecodedText decoded = DecodeResponseText(
        ResponseContent(*FResponse), ContentCharSetOf(FResponse->contentType), FContentCharSet);
    // The stored name is the fallback for the next response and picks the next form's encoding:
    // anything but "UTF-8" here makes that form use code page 949.
    if (FAllowCharSet)
        FContentCharSet = std::move(decoded.charSet);
    return std::move(decoded.text);
}

std::u16string THTTP::GetCookie() const {
    std::u16string cookies;
    // Cookies a=1 and b=2 give "a=1;b=2;"; before the first completed exchange the result is
    // empty.
    if (FResponse)
        for (const HTTPCookie& cookie : FResponse->cookies)
            cookies += cookie.name + u"=" + cookie.value + u";";
    return cookies;
}

void THTTP::SetProxy(std::u16string_view host, int32_t port, std::u16string_view userId,
                     std::u16string_view userPw) {
    // The whole proxy is replaced, so a call with an empty user drops the credentials given
    // earlier.
    if (!host.empty())
        FClient->Settings().proxy =
            HTTPProxy{std::u16string(host), port, std::u16string(userId), std::u16string(userPw)};
}

std::u16string THTTP::CustomHeaders(std::u16string_view name) const {
    return FClient->Settings().headers.Value(name);
}

void THTTP::SetCustomHeaders(std::u16string_view name, std::u16string_view value) {
    FClient->Settings().headers.Set(name, value);
}

std::u16string THTTP::Accept() const {
    return CustomHeaders(u"Accept");
}

void THTTP::SetAccept(std::u16string_view value) {
    SetCustomHeaders(u"Accept", value);
}

void THTTP::SetAcceptEncoding(std::u16string_view value) {
    SetCustomHeaders(u"Accept-Encoding", value);
}

void THTTP::SetAcceptLanguage(std::u16string_view value) {
    SetCustomHeaders(u"Accept-Language", value);
}

int32_t THTTP::ConnectionTimeOut() const {
    return FClient->Settings().connectionTimeOutMs;
}

void THTTP::SetConnectionTimeOut(int32_t milliseconds) {
    FClient->Settings().connectionTimeOutMs = milliseconds;
}

void THTTP::SetCancelFlag(const std::atomic<bool>* flag) {
    FClient->Settings().cancelled = flag;
}

bool THTTP::HandleRedirects() const {
    return FClient->Settings().handleRedirects;
}

void THTTP::SetHandleRedirects(bool value) {
    FClient->Settings().handleRedirects = value;
}

void THTTP::SetRedirectsStayOnHttps(bool value) {
    FClient->Settings().redirectsStayOnHttps = value;
}

void THTTP::SetUserAgent(std::u16string_view value) {
    SetCustomHeaders(u"User-Agent", value);
}

} // namespace norr
