#include "request_log.h"

#include "client_version.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <mutex>
#include <unistd.h>

namespace {

constexpr size_t PrintableLength = 100;

std::string RequestLine(const TLoggedRequest& request) {
    return std::string(request.peer) + " " + Printable(request.method) + " " +
           Printable(request.target) + " " + std::to_string(request.status) + " " +
           std::to_string(request.bytes);
}

std::string VersionField(const std::optional<std::string_view>& userVersion) {
    if (!userVersion)
        return "none";
    if (!ParseVersion(*userVersion))
        return "\"" + Printable(*userVersion) + "\"(malformed)";
    return Printable(*userVersion);
}

} // namespace

std::string Printable(std::string_view text) {
    std::string shown;
    for (const char c : text.substr(0, PrintableLength))
        shown += c >= 0x20 && c < 0x7F && c != '"' ? c : '?';
    return text.size() > PrintableLength ? shown + "..." : shown;
}

void LogLine(const std::string& line) {
    static std::mutex lock;
    static bool failed = false;
    const auto text = line + "\n";
    std::lock_guard guard(lock);
    for (size_t written = 0; written < text.size();) {
        const auto wrote = ::write(STDOUT_FILENO, text.data() + written, text.size() - written);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            // The reader has gone (or the disk is full): serving goes on; said once.
            if (!failed)
                std::cerr << "veilgate-server: cannot write the log: " << std::strerror(errno)
                          << "\n";
            failed = true;
            return;
        }
        written += static_cast<size_t>(wrote);
    }
}

void LogRequest(const TLoggedRequest& request) {
    LogLine(RequestLine(request));
}

void LogAnswer(const TLoggedRequest& request, const std::optional<std::string_view>& userVersion,
               bool offered) {
    LogLine(RequestLine(request) + " User-Version=" + VersionField(userVersion) +
            " update=" + (offered ? "offered" : "not-offered"));
}
