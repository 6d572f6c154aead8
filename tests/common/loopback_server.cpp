#include "loopback_server.h"

#include "wait_until.h"

#include <stdexcept>

namespace test {

std::string ReceivedRequest::Header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

LoopbackServer::LoopbackServer(std::unique_ptr<httplib::Server> server, std::string scheme)
    : FServer(std::move(server)), FScheme(std::move(scheme)) {}

LoopbackServer::~LoopbackServer() {
    FStopping = true;
    if (!FListener.joinable())
        return;
    FServer->stop();
    FListener.join();
}

void LoopbackServer::Handle(const std::string& pattern, httplib::Server::Handler handler) {
    auto recorded = [this, handler](const httplib::Request& request, httplib::Response& response) {
        {
            const std::lock_guard lock(FMutex);
            FReceived.push_back(
                {request.method, request.target, request.path, request.headers, request.body});
        }
        handler(request, response);
    };
    FServer->Get(pattern, recorded);
    FServer->Post(pattern, recorded);
}

void LoopbackServer::AnswerEveryPath(FixedAnswer answer) {
    Handle(".*", [this, answer](const httplib::Request&, httplib::Response& response) {
        if (answer.beforeAnswer)
            answer.beforeAnswer();
        response.status = answer.status;
        if (!answer.location.empty())
            response.set_header("Location", answer.location);
        if (answer.dripEvery.count() == 0) {
            response.set_content(answer.body, answer.contentType);
            return;
        }
        response.set_chunked_content_provider(
            answer.contentType, [this, every = answer.dripEvery](size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(every);
                return !FStopping && sink.write(" ", 1);
            });
    });
}

void LoopbackServer::Start() {
    FPort = FServer->bind_to_any_port("127.0.0.1");
    if (FPort <= 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    FListener = std::thread([this] { FServer->listen_after_bind(); });
    // A stop before the listener runs is lost, and the destructor would then wait on its accept
    // for ever.
    if (!WaitUntil([this] { return FServer->is_running(); }, std::chrono::seconds(10),
                   std::chrono::milliseconds(1)))
        throw std::runtime_error("the test server did not start within 10 s");
}

std::u16string LoopbackServer::Url(std::string_view path) const {
    return Utf16(FScheme + "://127.0.0.1:" + std::to_string(FPort) + std::string(path));
}

std::vector<ReceivedRequest> LoopbackServer::Received() const {
    const std::lock_guard lock(FMutex);
    return FReceived;
}

void LoopbackServer::ForgetReceived() {
    const std::lock_guard lock(FMutex);
    FReceived.clear();
}

void SetVerbatimContent(httplib::Response& response, std::string body,
                        const std::string& contentType) {
    // An empty body has nothing to compress, and a provider of length 0 would send nothing.
    if (body.empty()) {
        response.set_content(body, contentType);
        return;
    }
    auto shared = std::make_shared<std::string>(std::move(body));
    response.set_content_provider(shared->size(), contentType,
                                  [shared](size_t offset, size_t length, httplib::DataSink& sink) {
                                      sink.write(shared->data() + offset, length);
                                      return true;
                                  });
}

std::u16string Utf16(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

} // namespace test
