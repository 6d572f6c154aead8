#pragma once

#include "client_version.h"
#include "server_config.h"

#include <optional>
#include <string>

// The two answers of a configuration: with the update address, and without it.
struct TServedAnswers {
    std::string offer;   // carries the update address
    std::string current; // the same with an empty update
    bool hasUpdate = false;
    std::optional<TVersion> latest; // nullopt: every client is offered the update

    // Whether a client that sent `userVersion` (nullopt: no "User-Version") gets `offer`.
    bool Offers(const std::optional<std::string_view>& userVersion) const;
    const std::string& For(bool offered) const { return offered ? offer : current; }
};

// The notice file's UTF-8 text without the line endings at its end, which would only add
// empty lines below the notice; empty for no file. Throws EServerConfig for what is not a
// regular file read to its end, and for a text that is not UTF-8 (naming the byte offset).
std::string ReadNotice(const std::filesystem::path& file);

// Reads the notice and builds both answers; throws EServerConfig naming the file and the
// byte offset of a notice that is not UTF-8, and for a value the client cannot read back.
TServedAnswers LoadServedAnswers(const TServerConfig& config);
