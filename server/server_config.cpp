/*
 * Builds a TServerConfig from the file's lines and then the command line settings, passing both
 * through Apply, which checks the keys that have a rule. A later setting of a key replaces an
 * earlier one, so an override wins over the file. A fault ends loading with EServerConfig, and no
 * half-filled configuration is returned. That cert and key are set is checked last, since either
 * source may name them.
 */
#include "server_config.h"

#include "client_version.h"
#include "config_values.h"
#include "nginx_export.h"
#include "regular_file.h"
#include "utf8_check.h"

#include <charconv>
#include <sstream>

namespace {

// '\r' counts as a blank because getline leaves it at the end of a CRLF line. Text of blanks alone
// gives an empty string.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The line without its comment: '#' at its start or after a blank.
std::string WithoutComment(const std::string& line) {
    // "option = a#b" stays whole, while "option = a #b" loses "#b"; the caller trims the blank
    // left behind.
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    return line;
}

// A whole number from `low` to `high`, in decimal digits alone.
long long ParseNumber(const std::string& key, const std::string& value, long long low,
                      long long high, const std::string& where) {
    long long number = -1;
    const auto end = value.data() + value.size();
    const auto [rest, error] = std::from_chars(value.data(), end, number);
    // Parsing must reach the end of the value: "80a" stops at 'a' and is refused. An empty value,
    // or one too large for long long, sets `error`.
    if (error != std::errc() || rest != end || number < low || number > high)
        throw EServerConfig(where + ": " + key + " must be a number from " + std::to_string(low) +
                            " to " + std::to_string(high) + ", not \"" + value + "\"");
    return number;
}

void RequireMTU(const std::string& value, const std::string& where) {
    if (value.empty())
        return; // not set: the program keeps its own default
    const auto mtu = MTUAsTheProgramReadsIt(value);
    // The range applies to the number as the program reads it, and both limits pass.
    if (!mtu || *mtu < MinimumMTU || *mtu > MaximumMTU)
        throw EServerConfig(where + ": mtu must be a whole number from " +
                            std::to_string(MinimumMTU) + " to " + std::to_string(MaximumMTU) +
                            ", not \"" + value + "\"");
}

std::filesystem::path NginxSafePath(const std::string& key, const std::filesystem::path& path,
                                    const std::string& where) {
    // The check looks at what ExportedPath makes of the path; the path itself is returned
    // unchanged.
    if (const auto c = NginxUnsafeCharacter(ExportedPath(path)))
        throw EServerConfig(where + ": the path of " + key + " contains " +
                            (*c == '$' ? std::string("'$'") : "a control character") +
                            ", which nginx's configuration cannot carry");
    return path;
}

// Applies one "key=value" setting; `where` names its origin for messages.
void Apply(TServerConfig& config, const std::string& setting, const std::filesystem::path& base,
           const std::string& where) {
    // Splits at the first '=', so "option=a=b" sets option to "a=b".
    const auto equals = setting.find('=');
    if (equals == std::string::npos)
        throw EServerConfig(where + ": expected key = value, got \"" + setting + "\"");
    const auto key = Trimmed(setting.substr(0, equals));
    const auto value = Trimmed(setting.substr(equals + 1));
    // An empty value must stay an empty path: joined to `base` it would name the folder, and a
    // missing cert or key would go unnoticed. An absolute value replaces `base`.
    const auto path = [&] { return value.empty() ? std::filesystem::path() : base / value; };
    if (key == "notice")
        config.notice = path();
    else if (key == "update")
        config.update = value;
    else if (key == "latest") {
        // Empty passes, so an override "latest=" can undo the file's version.
        if (!value.empty() && !ParseVersion(value))
            throw EServerConfig(where + ": latest must be dotted numbers such as 0.93, not \"" +
                                value + "\"");
        config.latest = value;
    } else if (key == "option")
        config.option = value;
    else if (key == "mtu") {
        RequireMTU(value, where);
        config.mtu = value;
    } else if (key == "address") {
        if (!IsAddressOrHostName(value))
            throw EServerConfig(where + ": address must be an IP address or a host name, not \"" +
                                value + "\"");
        config.address = value;
    } else if (key == "port")
        config.port = static_cast<int>(ParseNumber(key, value, 0, 65535, where));
    else if (key == "cert")
        config.cert = NginxSafePath(key, path(), where);
    else if (key == "key")
        config.key = NginxSafePath(key, path(), where);
    else if (key == "max_connections")
        config.maxConnections = ParseNumber(key, value, 1, 1000000, where);
    else if (key == "threads")
        config.threads = static_cast<unsigned>(ParseNumber(key, value, 0, 1024, where));
    else
        throw EServerConfig(where + ": unknown key \"" + key + "\"");
}

} // namespace

TServerConfig LoadServerConfig(const std::filesystem::path& file,
                               const std::vector<std::string>& overrides) {
    auto text = ReadRegularFile(file, "configuration");
    RequireUTF8(text, file.string());
    // A byte-order mark, as some editors write it, is no part of the first key.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    std::istringstream in(text);
    TServerConfig config;
    std::string line;
    // Blank and comment lines count too, so the number in a message is the line's place in the
    // file.
    for (int number = 1; std::getline(in, line); ++number) {
        const auto setting = Trimmed(WithoutComment(line));
        if (!setting.empty())
            Apply(config, setting, file.parent_path(),
                  file.string() + ":" + std::to_string(number));
    }
    for (size_t i = 0; i < overrides.size(); ++i) {
        const auto where = "command line setting " + std::to_string(i + 1);
        RequireUTF8(overrides[i], where);
        // Overrides keep any '#', and an empty one is refused for its missing '='.
        Apply(config, overrides[i], {}, where);
    }
    if (config.cert.empty() || config.key.empty())
        throw EServerConfig("cert and key must name the certificate and its private key");
    return config;
}
