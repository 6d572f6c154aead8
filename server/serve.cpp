#include "serve.h"

#include "request_log.h"
#include "served_answers.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <httplib.h>
#include <iostream>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace {

constexpr int ExitBadConfig = 2;
constexpr int ExitCannotListen = 1;

// The answers in force; SIGHUP replaces them while requests are being answered.
class TAnswerHolder {
public:
    explicit TAnswerHolder(TServedAnswers answers)
        : FAnswers(std::make_shared<const TServedAnswers>(std::move(answers))) {}
    std::shared_ptr<const TServedAnswers> Get() const {
        std::lock_guard guard(FLock);
        return FAnswers;
    }
    void Set(TServedAnswers answers) {
        auto replacement = std::make_shared<const TServedAnswers>(std::move(answers));
        std::lock_guard guard(FLock);
        FAnswers = std::move(replacement);
    }

private:
    mutable std::mutex FLock;
    std::shared_ptr<const TServedAnswers> FAnswers;
};

// What a reload cannot change while the listening socket and its TLS context stay open.
bool ListenerChanged(const TServerConfig& a, const TServerConfig& b) {
    return a.address != b.address || a.port != b.port || a.cert != b.cert || a.key != b.key;
}

void Reload(const std::filesystem::path& file, const std::vector<std::string>& overrides,
            const TServerConfig& running, TAnswerHolder& answers) {
    try {
        const auto config = LoadServerConfig(file, overrides);
        answers.Set(LoadServedAnswers(config));
        LogLine("reloaded " + file.string());
        if (ListenerChanged(config, running))
            LogLine("address, port, cert and key take effect at the next start");
    } catch (const std::exception& error) {
        LogLine("reload refused, the running configuration stays in force: " +
                std::string(error.what()));
    }
}

sigset_t ControlSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGHUP, SIGTERM, SIGINT})
        sigaddset(&set, signal);
    return set;
}

} // namespace

int Serve(const std::filesystem::path& file, const std::vector<std::string>& overrides) {
    // Blocked here, before any thread starts, so that only the signal thread takes them.
    const sigset_t signals = ControlSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    TServerConfig config;
    std::unique_ptr<TAnswerHolder> answers;
    try {
        config = LoadServerConfig(file, overrides);
        answers = std::make_unique<TAnswerHolder>(LoadServedAnswers(config));
    } catch (const std::exception& error) {
        std::cerr << "veilgate-server: " << error.what() << "\n";
        return ExitBadConfig;
    }

    httplib::SSLServer server(config.cert.c_str(), config.key.c_str());
    if (!server.is_valid()) {
        std::cerr << "veilgate-server: cannot use the certificate " << config.cert
                  << " with the key " << config.key << "\n";
        return ExitBadConfig;
    }
    server.Get("/api.init.php",
               [&answers](const httplib::Request& request, httplib::Response& response) {
                   const auto served = answers->Get();
                   std::optional<std::string> userVersion;
                   if (request.has_header("User-Version"))
                       userVersion = request.get_header_value("User-Version");
                   const bool offered = served->Offers(userVersion);
                   response.status = 200;
                   response.set_content(served->For(offered), "application/json; charset=utf-8");
                   // The answer depends on this header; caches in between must keep one per value.
                   response.set_header("Vary", "User-Version");
                   LogAnswer(request, response, userVersion, offered);
               });
    server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
        if (request.path != "/api.init.php" || response.status != 200)
            LogRequest(request, response);
    });
    // The answer goes out in more than one write; without this the last one waits for the
    // client's delayed acknowledgement (some 40 ms a request).
    server.set_tcp_nodelay(true);
    // A client that keeps its connection is not made to shake hands again every 5 requests.
    server.set_keep_alive_max_count(1000);

    int port = config.port;
    if (port == 0)
        port = server.bind_to_any_port(config.address);
    else if (!server.bind_to_port(config.address, port))
        port = -1;
    if (port < 0) {
        std::cerr << "veilgate-server: cannot listen on " << config.address << ":" << config.port
                  << "\n";
        return ExitCannotListen;
    }
    LogLine("listening on https://" + config.address + ":" + std::to_string(port));

    std::atomic<bool> listenEnded = false;
    std::thread signalThread([&] {
        for (;;) {
            int signal = 0;
            sigwait(&signals, &signal);
            if (signal != SIGHUP)
                break;
            Reload(file, overrides, config, *answers);
        }
        // stop() does nothing before the listening loop runs; an early SIGTERM waits for it.
        while (!server.is_running() && !listenEnded)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        server.stop();
    });
    const bool listened = server.listen_after_bind();
    listenEnded = true;
    pthread_kill(signalThread.native_handle(), SIGTERM); // when listening ended by itself
    signalThread.join();
    return listened ? 0 : ExitCannotListen;
}
