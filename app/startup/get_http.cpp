#include "startup/get_http.h"

#include "norr/http.h"
#include "startup/background_request.h"
#include "startup/quit_watch.h"
#include "version.h"

namespace {

// The worker's request; a THTTP lives on the worker thread alone.
std::u16string RequestOnce(const std::u16string& URL, const std::u16string& Json) {
    norr::THTTP http;
    http.SetConnectionTimeOut(5000);
    http.SetCustomHeaders(u"User-Version", VeilgateVersion);
    std::u16string text;
    if (Json.empty()) {
        text = http.Get(URL);
    } else {
        http.SetContentType(u"application/json");
        text = http.Get(URL, Json);
    }
    // After a failed exchange the text is the failure's message, not an answer.
    if (http.StatusCode() == -1)
        return {};
    return text;
}

} // namespace

std::u16string GetHTTP(const std::u16string& URL, const std::u16string& Json) {
    return RunInBackground([URL, Json] { return RequestOnce(URL, Json); }, StartDetachedThread,
                           ApplicationTerminated);
}
