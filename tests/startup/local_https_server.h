#pragma once

#include "test_ca.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What the server received.
struct TReceivedRequest {
    std::string method;
    std::string path;
    httplib::Headers headers;
    std::string body;

    // The first value of the header `name`, empty when there is none.
    std::string Header(const std::string& name) const {
        const auto found = headers.find(name);
        return found == headers.end() ? std::string() : found->second;
    }
};

// An HTTPS server on 127.0.0.1 at a port the system picked, serving one answer for every
// path (GET and POST) on a thread of its own until the object dies.
class TLocalHTTPSServer {
public:
    // `tlsDir` holds server.crt and server.key; empty: plain HTTP, as an attacker's server
    // would speak it.
    TLocalHTTPSServer(const std::string& tlsDir, int status, std::string body,
                      std::string contentType = "application/json; charset=utf-8");
    ~TLocalHTTPSServer();

    // "https://127.0.0.1:port" ("http://" for a plain one).
    std::u16string BaseURL() const;
    std::vector<TReceivedRequest> Received() const;
    // Runs on the server's thread before each answer; set it before the first request.
    void SetBeforeAnswer(std::function<void()> hook) { FBeforeAnswer = std::move(hook); }
    // From now on the answers' bodies never end: one byte every `interval`, until the
    // object dies. Set it before the first request.
    void DripForever(std::chrono::milliseconds interval) { FDripInterval = interval; }
    // Every answer carries this Location. Set it before the first request.
    void SetLocation(std::string location) { FLocation = std::move(location); }

private:
    std::unique_ptr<httplib::Server> FServer;
    std::string FScheme;
    int FPort = 0;
    std::thread FListener;
    mutable std::mutex FLock;
    std::vector<TReceivedRequest> FReceived;
    std::function<void()> FBeforeAnswer;
    std::chrono::milliseconds FDripInterval{0};
    std::string FLocation;
    std::atomic<bool> FStopping{false};
};

// "https://127.0.0.1:port" of a port where nothing listens (it was just let go).
std::u16string URLWhereNothingListens();
