#include "local_https_server.h"
#include "silent_listener.h"
#include "startup/workers_stop.h"
#include "table_server.h"

#include <semaphore>

const std::optional<std::chrono::milliseconds> AbandonedAttemptsEnd = WorkersStopWait;

struct TTableServer::TServer {
    std::u16string URL;
    // Released by every LetGo; a slow answer waits for the first.
    std::counting_semaphore<> LetGo{0};
    std::unique_ptr<TSilentListener> Silent;
    std::unique_ptr<TLocalHTTPSServer> HTTPS;
};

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
    if (FServer->HTTPS)
        for (const auto& request : FServer->HTTPS->Received())
            received.push_back({request.path, request.Header("User-Version")});
    return received;
}

void TTableServer::LetGo() {
    FServer->LetGo.release();
}
