#include "startup/get_http.h"

#include "norr/errors.h"
#include "norr/http.h"
#include "quit/quit_watch.h"
#include "startup/server_info.h"
#include "version.h"

namespace {

// One request; a THTTP lives on the worker thread alone.
TAttemptAnswer RequestOnce(const std::u16string& URL, const std::u16string& Json,
                           const TCancelFlag& cancelled) {
    norr::THTTP http;
    http.SetCancelFlag(&cancelled);
    http.SetConnectionTimeOut(5000);
    // The answer steers what runs with administrator rights: wherever a redirect leads, it
    // comes over https under the certificate check (pinned or the system's), or not at all.
    http.SetRedirectsStayOnHttps(true);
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
    return {http.StatusCode(), std::move(text)};
}

TBackgroundWork StartExchange(const std::vector<std::u16string>& URLs,
                              std::chrono::milliseconds limit,
                              std::chrono::milliseconds headStart) {
    return TBackgroundWork(
        [URLs, limit, headStart](const TCancelFlag& cancelled) {
            const auto get = [](const std::u16string& URL, const TCancelFlag& abandoned) {
                TAttemptAnswer answer = RequestOnce(URL, {}, abandoned);
                // A body without any of the answer's members must not beat another address's
                // answer, nor pass for one.
                if (!IsServerAnswer(answer.Text))
                    return TAttemptAnswer{};
                return answer;
            };
            return FirstAnswer(URLs, get, StartWorkerThread, headStart, limit, cancelled);
        },
        StartWorkerThread, limit);
}

// The exchange sent early, until it is collected.
struct TEarlyExchange {
    std::vector<std::u16string> URLs;
    TBackgroundWork Work;
};

std::optional<TEarlyExchange>& EarlyExchange() {
    static std::optional<TEarlyExchange> early;
    return early;
}

} // namespace

std::optional<TBackgroundWork> SendGetHTTPEarly(std::vector<std::u16string> URLs,
                                                std::chrono::milliseconds limit,
                                                std::chrono::milliseconds headStart) {
    try {
        TBackgroundWork work = StartExchange(URLs, limit, headStart);
        // Replaces an exchange nobody collected. The slot's handle and the returned one share one
        // record, so both see the same answer arrive.
        EarlyExchange().emplace(TEarlyExchange{std::move(URLs), work});
        return work;
    } catch (const norr::Exception&) {
        // No thread now: the collector tries again and reports its own failure.
        return std::nullopt;
    }
}

std::optional<TBackgroundWork> SendGetHTTPEarly(const std::u16string& URL,
                                                std::chrono::milliseconds limit) {
    return SendGetHTTPEarly(std::vector{URL}, limit);
}

std::u16string GetFirstAnswer(const std::vector<std::u16string>& URLs) {
    auto& early = EarlyExchange();
    // Order counts: the same addresses in another order start a new exchange and leave the early
    // one waiting.
    if (early && early->URLs == URLs) {
        const TBackgroundWork work = std::move(early->Work);
        // Emptied before the wait, since Collect dispatches events and a handler may call
        // GetFirstAnswer again.
        early.reset();
        return work.Collect(ApplicationTerminated);
    }
    return StartExchange(URLs, GetHTTPLimit, HeadStart).Collect(ApplicationTerminated);
}

std::u16string GetHTTP(const std::u16string& URL, const std::u16string& Json) {
    if (Json.empty())
        return GetFirstAnswer({URL});
    const auto post = [URL, Json](const TCancelFlag& cancelled) {
        return RequestOnce(URL, Json, cancelled).Text;
    };
    return RunInBackground(post, StartWorkerThread, ApplicationTerminated, GetHTTPLimit);
}
