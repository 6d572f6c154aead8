#include "nginx_export.h"

#include "config_values.h"
#include "http_exchange.h"
#include "tls_profile.h"

#include <arpa/inet.h>
#include <fstream>
#include <unistd.h>

namespace {

// A number equal to `n` (digits without leading zeros), leading zeros allowed.
std::string EqualNumber(const std::string& n) {
    // The caller must put a dot or the end of the text after this: 0*92 alone would also match the
    // start of 920.
    return n == "0" ? "0+" : "0*" + n;
}

// A number above `n`: more digits, or as many and higher at the first digit that differs.
std::string GreaterNumber(const std::string& n) {
    const auto m = n.size();
    // For 15 the result is 0*(?:[1-9][0-9]{2,}|[2-9][0-9]{1}|1[6-9]): three digits or more, then
    // 20 to 99, then 16 to 19.
    std::string pattern = "0*(?:[1-9][0-9]{" + std::to_string(m) + ",}";
    for (size_t j = 0; j < m; ++j) {
        // No digit is higher than 9, so a greater number cannot first differ at this place.
        if (n[j] == '9')
            continue;
        pattern += "|" + n.substr(0, j) + "[" + std::string(1, n[j] + 1) + "-9]";
        if (j + 1 < m)
            pattern += "[0-9]{" + std::to_string(m - j - 1) + "}";
    }
    return pattern + ")";
}

// Each number carries its own trailing dot, so the next number can be appended directly; a count
// of 0 gives an empty pattern.
std::string EqualPrefix(const TVersion& latest, size_t count) {
    std::string pattern;
    for (size_t i = 0; i < count; ++i)
        pattern += EqualNumber(latest[i]) + "[.]";
    return pattern;
}

// Written beside its place and renamed into it: an nginx serving the file meanwhile
// sends the old answer or the new one, never a cut one.
void WriteFile(const std::filesystem::path& file, const std::string& text) {
    auto temporary = file;
    // The process id keeps two exports running at once from sharing a temporary file. It lies in
    // the same folder as its target, because a rename cannot cross file systems.
    temporary += ".new-" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing brings out a write error, such as a full disk, before the rename can put a cut
        // file in place. A stream that failed to open is caught here too.
        if (!out.flush()) {
            std::filesystem::remove(temporary);
            throw EServerConfig("cannot write " + file.string());
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, file, error);
    if (error) {
        std::filesystem::remove(temporary);
        throw EServerConfig("cannot write " + file.string() + ": " + error.message());
    }
}

// A path as an nginx quoted string; NginxUnsafeCharacter has kept out what it cannot carry.
std::string Quoted(const std::filesystem::path& path) {
    std::string quoted = "\"";
    for (const char c : ExportedPath(path)) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// Whether `address` is IPv6's any address, which veilgate-server serves on both families.
bool IsAnyIPv6Address(const std::string& address) {
    in6_addr parsed{};
    return inet_pton(AF_INET6, address.c_str(), &parsed) == 1 && IN6_IS_ADDR_UNSPECIFIED(&parsed);
}

std::string ListenAddress(const TServerConfig& config) {
    const auto host = IsIPv6Address(config.address) ? "[" + config.address + "]" : config.address;
    const auto listen = host + ":" + std::to_string(config.port) + " ssl";
    // nginx listens on IPv6 alone there unless told otherwise.
    return IsAnyIPv6Address(config.address) ? listen + " ipv6only=off" : listen;
}

// The TLS veilgate-server speaks. nginx 1.22 offers TLS 1.2 alone unless told, and sends
// TLS 1.3 tickets even without a cache unless OpenSSL is told directly.
std::string TlsSettings() {
    return std::string("    ssl_protocols TLSv1.2 TLSv1.3;\n"
                       "    ssl_ciphers ") +
           TlsCiphers +
           ";\n"
           "    ssl_conf_command Ciphersuites " +
           TlsCiphersuites +
           ";\n"
           "    ssl_ecdh_curve " +
           TlsGroups +
           ";\n"
           "    ssl_prefer_server_ciphers on;\n"
           "    ssl_session_tickets off;\n"
           "    ssl_session_cache off;\n"
           "    ssl_conf_command NumTickets 0;\n";
}

std::string NginxConfiguration(const TServerConfig& config, const TServedAnswers& answers,
                               const std::filesystem::path& folder) {
    std::string map = "map $http_user_version $veilgate_answer {\n"
                      "    # No header, a malformed one or an older version: the offer.\n"
                      "    default " +
                      std::string(OfferFileName) + ";\n";
    if (answers.latest)
        map += "    \"~" + VersionAtLeastPattern(*answers.latest) + "\" " + CurrentFileName + ";\n";
    map += "}\n";
    return "# The start-up answers of veilgate-server, for nginx's http block.\n" + map +
           "server {\n"
           "    listen " +
           ListenAddress(config) +
           ";\n"
           "    ssl_certificate " +
           Quoted(config.cert) +
           ";\n"
           "    ssl_certificate_key " +
           Quoted(config.key) + ";\n" + TlsSettings() + "    keepalive_requests " +
           std::to_string(KeepaliveRequests) +
           ";\n"
           "    location = /api.init.php {\n"
           "        alias " +
           Quoted(folder / "$veilgate_answer") +
           ";\n"
           "        types { }\n"
           "        default_type \"application/json; charset=utf-8\";\n"
           "        # The answer depends on this header; caches must keep one per value.\n"
           "        add_header Vary User-Version always;\n"
           "        etag off;\n"
           "    }\n"
           "    location / {\n"
           "        return 404;\n"
           "    }\n"
           "}\n";
}

} // namespace

// Needs at least one number in `latest`. For 0.92 the first alternative takes 0.92 and 0.92.1, and
// the first loop adds 1.0 and then 0.93. For 2.0.0 the last loop adds 2.0 and 2, going back only
// as long as the dropped number is zero.
std::string VersionAtLeastPattern(const TVersion& latest) {
    const std::string more = "(?:[.][0-9]+)*";
    std::string pattern =
        "^(?:" + EqualPrefix(latest, latest.size() - 1) + EqualNumber(latest.back()) + more;
    for (size_t i = 0; i < latest.size(); ++i)
        pattern += "|" + EqualPrefix(latest, i) + GreaterNumber(latest[i]) + more;
    // Fewer numbers than `latest` are equal when the missing ones of `latest` are zeros.
    for (size_t count = latest.size() - 1; count > 0 && latest[count] == "0"; --count)
        pattern += "|" + EqualPrefix(latest, count - 1) + EqualNumber(latest[count - 1]);
    return pattern + ")$";
}

std::string ExportedPath(const std::filesystem::path& path) {
    if (path.empty())
        return {}; // a key set to nothing: there is no path to write, and nothing to make absolute
    return std::filesystem::absolute(path).lexically_normal().string();
}

void ExportStaticAnswers(const TServerConfig& config, const TServedAnswers& answers,
                         const std::filesystem::path& folder) {
    if (config.port == 0)
        throw EServerConfig("the exported configuration needs a fixed port, not 0");
    if (NginxUnsafeCharacter(ExportedPath(folder)))
        throw EServerConfig("the export folder " + folder.string() +
                            " contains '$' or a control character, which nginx's "
                            "configuration cannot carry");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw EServerConfig("cannot make the folder " + folder.string() + ": " + error.message());
    WriteFile(folder / OfferFileName, answers.offer);
    WriteFile(folder / CurrentFileName, answers.current);
    WriteFile(folder / NginxFileName, NginxConfiguration(config, answers, folder));
}
