#include "local_https_server.h"
#include "silent_listener.h"
#include "table_server.h"

#include <semaphore>

struct TTableServer::TServer {
    std::u16string URL;
    // Released by every LetGo; a slow answer waits for the first.
    std::counting_semaphore<> LetGo{0};
    std::unique_ptr<TSilentListener> Silent;
    std::unique_ptr<TLocalHTTPSServer> HTTPS;
    std::unique_ptr<TLocalHTTPSServer> RedirectTarget;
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
        server.URL = URLWhereNothingListens();
        return;
    case TKind::Silent:
        server.Silent = std::make_unique<TSilentListener>();
        server.URL = server.Silent->BaseURL();
        return;
    case TKind::Status503:
        server.HTTPS = std::make_unique<TLocalHTTPSServer>(TLS_TRUSTED, 503, AnswerOf(index));
        break;
    case TKind::Slow:
        server.HTTPS = std::make_unique<TLocalHTTPSServer>(TLS_TRUSTED, 200, AnswerOf(index));
        server.HTTPS->SetBeforeAnswer(
            [&server, hold] { (void)server.LetGo.try_acquire_for(hold); });
        break;
    case TKind::AtOnce:
        server.HTTPS = std::make_unique<TLocalHTTPSServer>(TLS_TRUSTED, 200, AnswerOf(index));
        break;
    case TKind::Untrusted:
        server.HTTPS = std::make_unique<TLocalHTTPSServer>(TLS_UNTRUSTED, 200, AnswerOf(index));
        break;
    case TKind::RedirectToHttps:
    case TKind::RedirectToHttp:
    case TKind::RedirectToUntrusted: {
        server.RedirectTarget =
            std::make_unique<TLocalHTTPSServer>(RedirectTargetTLS(kind), 200, AnswerOf(index));
        const std::u16string target = server.RedirectTarget->BaseURL();
        server.HTTPS = std::make_unique<TLocalHTTPSServer>(TLS_TRUSTED, 302, "moved");
        server.HTTPS->SetLocation(std::string(target.begin(), target.end()) + "/api.init.php");
        break;
    }
    case TKind::Empty200:
        server.HTTPS = std::make_unique<TLocalHTTPSServer>(TLS_TRUSTED, 200, "");
        break;
    case TKind::Garbage200:
        server.HTTPS = std::make_unique<TLocalHTTPSServer>(TLS_TRUSTED, 200, GarbagePage);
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
