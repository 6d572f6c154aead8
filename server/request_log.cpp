#include "request_log.h"

#include "client_version.h"

#include <cstdio>
#include <mutex>

namespace {

std::string RequestLine(const httplib::Request& request, const httplib::Response& response) {
    return request.remote_addr + ":" + std::to_string(request.remote_port) + " " + request.method +
           " " + request.path + " " + std::to_string(response.status) + " " +
           std::to_string(response.body.size());
}

// A header value as the log shows it: printable ASCII, at most 40 characters, so that a
// client cannot write lines of its own into the log.
std::string Printable(const std::string& text) {
    std::string shown;
    for (const char c : text.substr(0, 40))
        shown += c >= 0x20 && c < 0x7F && c != '"' ? c : '?';
    return text.size() > 40 ? shown + "..." : shown;
}

std::string VersionField(const std::optional<std::string>& userVersion) {
    if (!userVersion)
        return "none";
    if (!ParseVersion(*userVersion))
        return "\"" + Printable(*userVersion) + "\"(malformed)";
    return *userVersion;
}

} // namespace

void LogLine(const std::string& line) {
    static std::mutex lock;
    std::lock_guard guard(lock);
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void LogRequest(const httplib::Request& request, const httplib::Response& response) {
    LogLine(RequestLine(request, response));
}

void LogAnswer(const httplib::Request& request, const httplib::Response& response,
               const std::optional<std::string>& userVersion, bool offered) {
    LogLine(RequestLine(request, response) + " User-Version=" + VersionField(userVersion) +
            " update=" + (offered ? "offered" : "not-offered"));
}
