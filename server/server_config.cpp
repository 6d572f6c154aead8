#include "server_config.h"

#include "client_version.h"
#include "utf8_check.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace {

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

int ParsePort(const std::string& value) {
    int port = -1;
    const auto end = value.data() + value.size();
    const auto [rest, error] = std::from_chars(value.data(), end, port);
    if (error != std::errc() || rest != end || port < 0 || port > 65535)
        throw EServerConfig("port must be a number from 0 to 65535, not \"" + value + "\"");
    return port;
}

// Applies one "key=value" setting; `where` names its origin for messages.
void Apply(TServerConfig& config, const std::string& setting, const std::filesystem::path& base,
           const std::string& where) {
    const auto equals = setting.find('=');
    if (equals == std::string::npos)
        throw EServerConfig(where + ": expected key = value, got \"" + setting + "\"");
    const auto key = Trimmed(setting.substr(0, equals));
    const auto value = Trimmed(setting.substr(equals + 1));
    const auto path = [&] { return value.empty() ? std::filesystem::path() : base / value; };
    if (key == "notice")
        config.notice = path();
    else if (key == "update")
        config.update = value;
    else if (key == "latest") {
        if (!value.empty() && !ParseVersion(value))
            throw EServerConfig(where + ": latest must be dotted numbers such as 0.93, not \"" +
                                value + "\"");
        config.latest = value;
    } else if (key == "option")
        config.option = value;
    else if (key == "mtu")
        config.mtu = value;
    else if (key == "address")
        config.address = value;
    else if (key == "port")
        config.port = ParsePort(value);
    else if (key == "cert")
        config.cert = path();
    else if (key == "key")
        config.key = path();
    else
        throw EServerConfig(where + ": unknown key \"" + key + "\"");
}

} // namespace

TServerConfig LoadServerConfig(const std::filesystem::path& file,
                               const std::vector<std::string>& overrides) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        throw EServerConfig("cannot read the configuration file " + file.string());
    std::ostringstream text;
    text << stream.rdbuf();
    RequireUTF8(text.str(), file.string());
    std::istringstream in(text.str());
    TServerConfig config;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const auto setting = Trimmed(line);
        if (!setting.empty() && setting.front() != '#')
            Apply(config, setting, file.parent_path(),
                  file.string() + ":" + std::to_string(number));
    }
    for (size_t i = 0; i < overrides.size(); ++i) {
        const auto where = "command line setting " + std::to_string(i + 1);
        RequireUTF8(overrides[i], where);
        Apply(config, overrides[i], {}, where);
    }
    if (config.cert.empty() || config.key.empty())
        throw EServerConfig("cert and key must name the certificate and its private key");
    return config;
}
