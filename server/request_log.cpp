/*
 * Builds one text line per request and hands it to LogLine, passing the client's method, target
 * and version through Printable first.
 */
#include "request_log.h"

#include "client_version.h"
#include "log_output.h"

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
    // The quotes mark where a malformed text ends; Printable turns any quote inside it into '?'.
    if (!ParseVersion(*userVersion))
        return "\"" + Printable(*userVersion) + "\"(malformed)";
    return Printable(*userVersion);
}

} // namespace

std::string Printable(std::string_view text) {
    std::string shown;
    for (const char c : text.substr(0, PrintableLength))
        shown += c >= 0x20 && c < 0x7F && c != '"' ? c : '?';
    // A text of 101 characters shows its first 100 and then the dots.
    return text.size() > PrintableLength ? shown + "..." : shown;
}

void LogRequest(const TLoggedRequest& request) {
    LogLine(RequestLine(request));
}

void LogAnswer(const TLoggedRequest& request, const std::optional<std::string_view>& userVersion,
               bool offered) {
    LogLine(RequestLine(request) + " User-Version=" + VersionField(userVersion) +
            " update=" + (offered ? "offered" : "not-offered"));
}
