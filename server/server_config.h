#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// What veilgate-server serves and where it listens.
struct TServerConfig {
    std::filesystem::path notice; // markup file whose text becomes "content"
    std::string update;
    // The current version; only clients below it are offered `update`. Empty: every
    // client is.
    std::string latest;
    std::string option;
    std::string mtu;                   // empty, or a whole number the program reads as it stands
    std::string address = "127.0.0.1"; // an IP address or a host name
    int port = 8443;                   // 0: any free port
    std::filesystem::path cert;
    std::filesystem::path key;
    size_t maxConnections = 2048; // open at once; past it the longest idle one is closed
    unsigned threads = 0;         // event loops; 0: one per core
};

// The MTUs the configuration accepts: from the least every IPv4 host must take to jumbo
// frames.
inline constexpr int MinimumMTU = 576;
inline constexpr int MaximumMTU = 9000;

// A configuration the server refuses to start with; what() says why.
class EServerConfig : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads "key = value" lines; '#' at the start of a line or after a blank starts a comment.
// Relative paths in the file are taken from the file's folder. `overrides` are further
// "key=value" texts, applied after the file, with relative paths taken from the current
// folder. The file and the overrides must be UTF-8, `latest` dotted numbers, `mtu` a
// whole number from MinimumMTU to MaximumMTU as the program reads it, `address` an IP
// address or a host name, and the certificate's and key's paths free of what nginx's
// configuration cannot carry (NginxUnsafeCharacter).
TServerConfig LoadServerConfig(const std::filesystem::path& file,
                               const std::vector<std::string>& overrides);
