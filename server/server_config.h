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
    std::string mtu;
    std::string address = "127.0.0.1";
    int port = 8443; // 0: any free port
    std::filesystem::path cert;
    std::filesystem::path key;
};

// A configuration the server refuses to start with; what() says why.
class EServerConfig : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads "key = value" lines ('#' starts a comment line); relative paths in the file are
// taken from the file's folder. `overrides` are further "key=value" texts, applied after
// the file, with relative paths taken from the current folder. The file and the
// overrides must be UTF-8, and `latest` dotted numbers.
TServerConfig LoadServerConfig(const std::filesystem::path& file,
                               const std::vector<std::string>& overrides);
