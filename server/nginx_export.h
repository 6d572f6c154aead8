#pragma once

#include "client_version.h"
#include "served_answers.h"
#include "server_config.h"

#include <filesystem>
#include <string>

// A regular expression (PCRE, and ECMAScript alike) that matches exactly the texts
// ParseVersion reads as a version at or above `latest`.
std::string VersionAtLeastPattern(const TVersion& latest);

// The names of the exported answers in the export folder.
inline constexpr char OfferFileName[] = "offer.json";
inline constexpr char CurrentFileName[] = "current.json";
inline constexpr char NginxFileName[] = "veilgate-nginx.conf";

// Writes both answers and an nginx configuration (a map on "User-Version" and a server
// block, for nginx's http block) that serves them as veilgate-server would, at the
// configuration's address, port and certificate. Throws EServerConfig when a file
// cannot be written.
void ExportStaticAnswers(const TServerConfig& config, const TServedAnswers& answers,
                         const std::filesystem::path& folder);

// A path as the exported configuration writes it (absolute, from the current folder), the
// form in which it must be safe for nginx.
std::string ExportedPath(const std::filesystem::path& path);
