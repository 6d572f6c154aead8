#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Reads the configuration of `file` and `overrides` ("key=value", as a start takes them), the
// notice and the certificates as a start would, and says what is wrong, or the four values
// that would be served and which clients are offered the update. When `preview` is given, the
// notice is rendered to that PNG as well. Listens nowhere. Returns 0 when all is well, else 2.
int Check(const std::filesystem::path& file, const std::vector<std::string>& overrides,
          const std::optional<std::filesystem::path>& preview);
