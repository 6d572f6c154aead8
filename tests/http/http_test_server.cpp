#include "http_test_server.h"

#include "proxy_environment.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace test {

HttpTestServer::HttpTestServer() {
    FLoopback.Handle("/echo", [](const httplib::Request&, httplib::Response& response) {
        SetVerbatimContent(response, "echo", "text/plain");
    });
    FLoopback.Handle(
        R"(/status/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            response.status = std::stoi(request.matches[1]);
            if (request.has_param("location"))
                response.set_header("Location", request.get_param_value("location"));
            for (size_t i = 0; i < request.get_param_value_count("cookie"); ++i)
                response.set_header("Set-Cookie", request.get_param_value("cookie", i));
            SetVerbatimContent(response, "status " + std::string(request.matches[1]), "text/plain");
        });
    FLoopback.Handle(
        R"(/chain/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            int remaining = std::stoi(request.matches[1]);
            // /chain/2 redirects to /chain/1 and that to /chain/0, which keeps the default 200:
            // two redirects, three requests.
            if (remaining > 0) {
                response.status = 302;
                response.set_header("Location", "/chain/" + std::to_string(remaining - 1));
            }
            SetVerbatimContent(response, remaining > 0 ? "moved" : "end of chain", "text/plain");
        });
    FLoopback.Handle("/canned", [this](const httplib::Request&, httplib::Response& response) {
        std::lock_guard lock(FMutex);
        if (!FCanned.contentEncoding.empty())
            response.set_header("Content-Encoding", FCanned.contentEncoding);
        if (!FCanned.setCookie.empty())
            response.set_header("Set-Cookie", FCanned.setCookie);
        SetVerbatimContent(response, FCanned.body, FCanned.contentType);
    });
    FLoopback.Handle("/compressible", [](const httplib::Request&, httplib::Response& response) {
        // set_content leaves the body open to httplib's compression, unlike SetVerbatimContent.
        response.set_content(std::string(CompressibleText), "text/html; charset=utf-8");
    });
    FLoopback.Handle("/stall", [this](const httplib::Request&, httplib::Response& response) {
        // The provider runs after the headers are sent, so a client sees a response that has
        // begun; false then breaks the transfer off.
        response.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink&) {
            WaitUntilReleased();
            return false;
        });
    });
    FLoopback.Handle("/drip", [](const httplib::Request& request, httplib::Response& response) {
        const int bytes = std::stoi(request.get_param_value("bytes"));
        const auto every = std::chrono::milliseconds(std::stoi(request.get_param_value("every")));
        // httplib calls the provider until all bytes are written; with one byte a call, bytes=5
        // and every=100 take about 500 ms.
        response.set_content_provider(static_cast<size_t>(bytes), "text/plain",
                                      [every](size_t, size_t, httplib::DataSink& sink) {
                                          std::this_thread::sleep_for(every);
                                          return sink.write(".", 1);
                                      });
    });
    FLoopback.Start();
}

void HttpTestServer::Serve(CannedResponse canned) {
    std::lock_guard lock(FMutex);
    FCanned = std::move(canned);
}

void HttpTestServer::ReleaseStalled() {
    std::lock_guard lock(FMutex);
    // Nothing sets this back, so later requests to /stall end without waiting.
    FStallReleased = true;
    FReleased.notify_all();
}

void HttpTestServer::WaitUntilReleased() {
    std::unique_lock lock(FMutex);
    FReleased.wait(lock, [this] { return FStallReleased; });
}

namespace {

HttpTestServer* TheServer = nullptr;

class ServerEnvironment : public testing::Environment {
public:
    void SetUp() override {
        ClearProxyEnvironment();
        FServer = std::make_unique<HttpTestServer>();
        TheServer = FServer.get();
    }
    void TearDown() override {
        // Destroying the server waits for its handlers, so one still stalled would block it for
        // good.
        FServer->ReleaseStalled();
        TheServer = nullptr;
        FServer.reset();
    }

private:
    std::unique_ptr<HttpTestServer> FServer;
};

// Registered during static initialisation, before main runs the tests; googletest owns and deletes
// the environment.
[[maybe_unused]] testing::Environment* const Registered =
    testing::AddGlobalTestEnvironment(new ServerEnvironment);

} // namespace

// Valid only between the environment's SetUp and TearDown; outside them the pointer is null.
HttpTestServer& Server() {
    return *TheServer;
}

} // namespace test
