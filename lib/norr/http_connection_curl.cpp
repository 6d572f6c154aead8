// The HTTP stack over libcurl: one easy handle per connection object, so that connections
// and the cookie engine carry over from one request to the next.
#include "norr/codepage.h"
#include "norr/curl_exchange_watch.h"
#include "norr/http.h"
#include "norr/http_connection.h"

#include <climits>
#include <curl/curl.h>
#include <memory>

namespace norr {
namespace {

// Set once at start-up, before any request (see TrustOnlyCertificates).
std::string& TrustedCertificates() {
    // Built on the first call, so it is ready even when used during another file's static
    // initialisation.
    static std::string pemBundle;
    return pemBundle;
}

struct EasyCleanup {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

struct SlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistFree>;

std::string Utf8(std::u16string_view text) {
    return EncodeCodePage(text, CodePageUTF8);
}

std::u16string FromUtf8(std::string_view bytes) {
    // DecodeCodePage rather than DecodeUTF8: a server's header may hold ill-formed bytes, which
    // become U+FFFD here instead of failing the exchange.
    return DecodeCodePage(bytes, CodePageUTF8);
}

// curl_easy_setopt is variadic and converts nothing, so Value must already be the type the option
// reads: long, curl_off_t or a pointer. That is why callers cast or write 1L.
template <typename Value> void SetOption(CURL* curl, CURLoption option, Value value) {
    CURLcode code = curl_easy_setopt(curl, option, value);
    if (code != CURLE_OK)
        throw EHTTPClient(std::string("Could not configure the request: ") +
                          curl_easy_strerror(code));
}

HeaderList CurlHeaders(const HeaderTable& headers) {
    HeaderList list;
    for (const auto& [name, value] : headers.Entries()) {
        // "Name;" is how curl sends a header whose value is empty ("Name:" would drop it).
        std::string line = value.empty() ? Utf8(name) + ";" : Utf8(name) + ": " + Utf8(value);
        // On failure curl returns null and leaves the old list alone; `list` still owns it and
        // frees it during the throw.
        curl_slist* appended = curl_slist_append(list.get(), line.c_str());
        if (!appended)
            throw EHTTPClient("Out of memory for the request headers");
        // Appending to a non-empty list returns the same head. Without the release, reset would
        // free the very list it is about to keep.
        list.release();
        list.reset(appended);
    }
    return list;
}

void ApplyProxy(CURL* curl, const HTTPProxy& proxy) {
    // curl copies string options, so the temporary from Utf8 need only last for this call.
    SetOption(curl, CURLOPT_PROXY, Utf8(proxy.host).c_str());
    SetOption(curl, CURLOPT_PROXYPORT, static_cast<long>(proxy.port));
    SetOption(curl, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
    // Options stay on the handle between requests, so credentials of an earlier proxy must be
    // cleared explicitly. A password without a user name is ignored.
    if (proxy.userName.empty()) {
        SetOption(curl, CURLOPT_PROXYUSERNAME, static_cast<const char*>(nullptr));
        SetOption(curl, CURLOPT_PROXYPASSWORD, static_cast<const char*>(nullptr));
        return;
    }
    SetOption(curl, CURLOPT_PROXYUSERNAME, Utf8(proxy.userName).c_str());
    SetOption(curl, CURLOPT_PROXYPASSWORD, Utf8(proxy.password).c_str());
    SetOption(curl, CURLOPT_PROXYAUTH, static_cast<unsigned long>(CURLAUTH_BASIC));
}

void ApplyTrustedCertificates(CURL* curl) {
    const std::string& pemBundle = TrustedCertificates();
    if (pemBundle.empty())
        return;
    // CURL_BLOB_COPY gives curl its own copy, so the handle does not depend on the string
    // afterwards. The const_cast is needed only because curl_blob holds a non-const pointer.
    curl_blob blob{const_cast<char*>(pemBundle.data()), pemBundle.size(), CURL_BLOB_COPY};
    SetOption(curl, CURLOPT_CAINFO_BLOB, &blob);
    // Without these the built-in bundle and folder would be trusted beside the blob.
    SetOption(curl, CURLOPT_CAINFO, static_cast<const char*>(nullptr));
    SetOption(curl, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
}

} // namespace

void TrustOnlyCertificates(std::string pemBundle) {
    // Handles that already exist keep their old trust, because Curl() applies the bundle only when
    // it makes a handle.
    TrustedCertificates() = std::move(pemBundle);
}

// curl holds the addresses of `watch` and `error`, so a Handle must stay where it was built;
// HTTPConnection keeps it behind a pointer for its whole life.
struct HTTPConnection::Handle {
    std::unique_ptr<CURL, EasyCleanup> curl;
    CurlExchangeWatch watch;
    char error[CURL_ERROR_SIZE] = {};

    // The handle is made on first use, so a failure to make it fails a request.
    CURL* Curl();
    void ApplyRequest(const HTTPRequest& request, const HTTPSettings& settings);
    std::u16string Header(const char* name, size_t index = 0) const;
    HTTPResponse Response();
};

CURL* HTTPConnection::Handle::Curl() {
    if (curl)
        return curl.get();
    // Configured in a local owner and stored only at the end: if an option fails, `curl` stays
    // empty and the next request starts afresh instead of using a half-configured handle.
    std::unique_ptr<CURL, EasyCleanup> made(curl_easy_init());
    if (!made)
        throw EHTTPClient("Could not create an HTTP session");
    CURL* c = made.get();
    // Keeps libcurl from using signals for its time-outs, which would affect the whole process and
    // its other threads.
    SetOption(c, CURLOPT_NOSIGNAL, 1L);
    SetOption(c, CURLOPT_ERRORBUFFER, error);
    void* watching = &watch;
    SetOption(c, CURLOPT_WRITEFUNCTION, CurlExchangeWatch::Receive);
    SetOption(c, CURLOPT_WRITEDATA, watching);
    // The watch keeps the time limits; curl's own connection limit would count name resolution.
    SetOption(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(INT_MAX));
    SetOption(c, CURLOPT_SOCKOPTFUNCTION, CurlExchangeWatch::BeforeConnecting);
    SetOption(c, CURLOPT_SOCKOPTDATA, watching);
    SetOption(c, CURLOPT_PREREQFUNCTION, CurlExchangeWatch::Connected);
    SetOption(c, CURLOPT_PREREQDATA, watching);
    SetOption(c, CURLOPT_XFERINFOFUNCTION, CurlExchangeWatch::Progress);
    SetOption(c, CURLOPT_XFERINFODATA, watching);
    // curl calls the progress function only with this at 0; otherwise neither the time limits nor
    // a cancel request would be noticed.
    SetOption(c, CURLOPT_NOPROGRESS, 0L);
    // Verbose only so that the trace sees each arrival; its text goes nowhere.
    SetOption(c, CURLOPT_DEBUGFUNCTION, CurlExchangeWatch::Trace);
    SetOption(c, CURLOPT_DEBUGDATA, watching);
    SetOption(c, CURLOPT_VERBOSE, 1L);
    // Only the web's own schemes, for the request and any redirect target.
    SetOption(c, CURLOPT_PROTOCOLS_STR, "http,https");
    SetOption(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    SetOption(c, CURLOPT_COOKIEFILE, ""); // the cookie engine, in memory only
    ApplyTrustedCertificates(c);
    curl = std::move(made);
    return c;
}

void HTTPConnection::Handle::ApplyRequest(const HTTPRequest& request,
                                          const HTTPSettings& settings) {
    CURL* c = Curl();
    SetOption(c, CURLOPT_URL, Utf8(request.url).c_str());
    if (request.method == HTTPMethod::Post) {
        // The explicit size lets the body contain zero bytes; without it curl would measure with
        // strlen.
        SetOption(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        // Selects POST, but curl does not copy the data: request.body must stay unchanged until
        // curl_easy_perform returns, which Exchange ensures by holding the request throughout.
        SetOption(c, CURLOPT_POSTFIELDS, request.body.data());
    } else {
        // Needed even though GET is curl's default, since an earlier POST may have left its method
        // on the handle.
        SetOption(c, CURLOPT_HTTPGET, 1L);
    }
    if (settings.proxy)
        ApplyProxy(c, *settings.proxy);
}

std::u16string HTTPConnection::Handle::Header(const char* name, size_t index) const {
    curl_header* header = nullptr;
    // Request -1 means the last one in the transfer, and CURLH_HEADER leaves out trailers, 1xx
    // responses and a proxy's CONNECT reply. A header that did not arrive gives an empty string.
    if (curl_easy_header(curl.get(), name, index, CURLH_HEADER, -1, &header) != CURLHE_OK)
        return {};
    return FromUtf8(header->value);
}

HTTPResponse HTTPConnection::Handle::Response() {
    HTTPResponse response;
    long statusCode = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &statusCode);
    response.statusCode = static_cast<int32_t>(statusCode);
    // Moving the body out is fine because Start clears it before the next exchange.
    response.body = std::move(watch.body);
    response.contentType = Header("Content-Type");
    response.contentEncoding = Header("Content-Encoding");
    curl_header* cookie = nullptr;
    // Each Set-Cookie line is a header of its own, read by index. With none, the first lookup
    // fails and the list stays empty.
    for (size_t index = 0; curl_easy_header(curl.get(), "Set-Cookie", index, CURLH_HEADER, -1,
                                            &cookie) == CURLHE_OK &&
                           index < cookie->amount;
         ++index)
        response.cookies.push_back(CookieOfSetCookie(FromUtf8(cookie->value)));
    return response;
}

HTTPConnection::HTTPConnection() : FHandle(std::make_unique<Handle>()) {}

HTTPConnection::~HTTPConnection() = default;

HTTPHop HTTPConnection::Exchange(const HTTPRequest& request, const HTTPSettings& settings) {
    FHandle->ApplyRequest(request, settings);
    // Valid only after ApplyRequest, which makes the handle on first use.
    CURL* c = FHandle->curl.get();
    HeaderList headers = CurlHeaders(settings.headers);
    SetOption(c, CURLOPT_HTTPHEADER, headers.get());
    FHandle->watch.Start(settings);
    // curl need not write to the buffer on every failure, so an old message could otherwise be
    // reported for this request.
    FHandle->error[0] = '\0';
    CURLcode code = curl_easy_perform(c);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr); // the list dies with this call
    // Only transport failures throw; a status such as 404 still gives CURLE_OK and becomes a
    // normal response.
    if (code != CURLE_OK) {
        // The watch's message comes first: when a callback stops the transfer, curl itself knows
        // only that it was stopped. Next comes curl's detailed text, then the general one for the
        // code.
        const char* failure = FHandle->watch.failure;
        throw EHTTPClient(failure[0]          ? failure
                          : FHandle->error[0] ? FHandle->error
                                              : curl_easy_strerror(code));
    }

    HTTPHop hop;
    hop.response = FHandle->Response();
    char* redirectUrl = nullptr;
    // Redirect following is never switched on, so curl only reports the target here. The string
    // belongs to the handle and is copied at once; null leaves redirectUrl empty.
    curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &redirectUrl);
    if (redirectUrl)
        hop.redirectUrl = FromUtf8(redirectUrl);
    return hop;
}

} // namespace norr
