#pragma once

#include <filesystem>
#include <optional>

// Reads the configuration, the notice and the certificates as a start would, says what is
// wrong or what would be served, and, when `preview` is given, renders the notice to that
// PNG. Listens nowhere. Returns 0 when all is well, else 2.
int Check(const std::filesystem::path& file, const std::optional<std::filesystem::path>& preview);
