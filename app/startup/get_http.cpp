#include "startup/get_http.h"

#include "norr/errors.h"
#include "norr/http.h"
#include "startup/background_request.h"
#include "startup/quit_watch.h"
#include "version.h"

namespace {

// The worker's request; a THTTP lives on the worker thread alone.
std::u16string RequestOnce(const std::u16string& URL, const std::u16string& Json,
                           const TCancelFlag& cancelled) {
    norr::THTTP http;
    http.SetCancelFlag(&cancelled);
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

TBackgroundWork StartRequest(const std::u16string& URL, const std::u16string& Json,
                             std::chrono::milliseconds limit) {
    return TBackgroundWork(
        [URL, Json](const TCancelFlag& cancelled) { return RequestOnce(URL, Json, cancelled); },
        StartWorkerThread, limit);
}

// The GET sent early, until it is collected.
struct TEarlyRequest {
    std::u16string URL;
    TBackgroundWork Work;
};

std::optional<TEarlyRequest>& EarlyRequest() {
    static std::optional<TEarlyRequest> early;
    return early;
}

} // namespace

std::optional<TBackgroundWork> SendGetHTTPEarly(const std::u16string& URL,
                                                std::chrono::milliseconds limit) {
    try {
        EarlyRequest().emplace(TEarlyRequest{URL, StartRequest(URL, {}, limit)});
        return EarlyRequest()->Work;
    } catch (const norr::Exception&) {
        // No thread now: GetHTTP tries again and reports its own failure.
        return std::nullopt;
    }
}

std::u16string GetHTTP(const std::u16string& URL, const std::u16string& Json) {
    auto& early = EarlyRequest();
    if (early && Json.empty() && early->URL == URL) {
        const TBackgroundWork work = std::move(early->Work);
        early.reset();
        return work.Collect(ApplicationTerminated);
    }
    return StartRequest(URL, Json, GetHTTPLimit).Collect(ApplicationTerminated);
}
