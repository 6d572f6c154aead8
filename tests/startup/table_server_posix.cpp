#include "loopback_server.h"
#include "silent_listener.h"
#include "table_server.h"

#include <semaphore>

struct TTableServer::TServer {
    std::u16string URL;
    // Released by every LetGo; a slow answer waits for the first.
    std::counting_semaphore<> LetGo{0};
    std::unique_ptr<TSilentListener> Silent;
    std::unique_ptr<test::LoopbackServer> HTTPS;
    std::unique_ptr<test::LoopbackServer> RedirectTarget;
};

namespace {

// The folder of the target's certificate for a redirecting kind; empty for plain http.
std::string RedirectTargetTLS(TKind kind) {
    return kind == TKind::RedirectToHttps       ? TLS_TRUSTED
           : kind == TKind::RedirectToUntrusted ? TLS_UNTRUSTED
                                                : "";
}

} // namespace

TTableServer::TTableServer(TKind kind, size_t index, std::chrono::milliseconds hold)
    : FServer(std::make_unique<TServer>()) {
    TServer& server = *FServer;
    switch (kind) {
    case TKind::Refused:
        server.URL = test::URLWhereNothingListens();
        return;
    case TKind::Silent:
        server.Silent = std::make_unique<TSilentListener>();
        server.URL = server.Silent->BaseURL();
        return;
    case TKind::Status503:
        server.HTTPS = test::StartAnswering(TLS_TRUSTED, {.status = 503, .body = AnswerOf(index)});
        break;
    case TKind::Slow:
        server.HTTPS = test::StartAnswering(
            TLS_TRUSTED, {.body = AnswerOf(index), .beforeAnswer = [&server, hold] {
                              (void)server.LetGo.try_acquire_for(hold);
                          }});
        break;
    case TKind::AtOnce:
        server.HTTPS = test::StartAnswering(TLS_TRUSTED, {.body = AnswerOf(index)});
        break;
    case TKind::Untrusted:
        server.HTTPS = test::StartAnswering(TLS_UNTRUSTED, {.body = AnswerOf(index)});
        break;
    case TKind::RedirectToHttps:
    case TKind::RedirectToHttp:
    case TKind::RedirectToUntrusted: {
        server.RedirectTarget =
            test::StartAnswering(RedirectTargetTLS(kind), {.body = AnswerOf(index)});
        const std::u16string target = server.RedirectTarget->BaseURL();
        server.HTTPS = test::StartAnswering(
            TLS_TRUSTED, {.status = 302,
                          .body = "moved",
                          .location = std::string(target.begin(), target.end()) + "/api.init.php"});
        break;
    }
    case TKind::Empty200:
        server.HTTPS = test::StartAnswering(TLS_TRUSTED, {.body = ""});
        break;
    case TKind::Garbage200:
        server.HTTPS = test::StartAnswering(TLS_TRUSTED, {.body = GarbagePage});
        break;
    }
    server.URL = server.HTTPS->BaseURL();
}

TTableServer::~TTableServer() {
    // A slow answer still held must not keep the server's end waiting.
    LetGo();
}

std::u16string TTableServer::BaseURL() const {
    return FServer->URL;
}

std::vector<TTableRequest> TTableServer::Received() const {
    std::vector<TTableRequest> received;
    for (const auto* server : {FServer->HTTPS.get(), FServer->RedirectTarget.get()})
        if (server)
            for (const auto& request : server->Received())
                received.push_back({request.path, request.Header("User-Version")});
    return received;
}

void TTableServer::LetGo() {
    FServer->LetGo.release();
}
