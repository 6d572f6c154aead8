#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Serves GET /api.init.php over HTTPS with the configuration of `file` and `overrides`
// until SIGTERM or SIGINT; SIGHUP re-reads both and the notice, keeping the running answers
// when the new ones have a fault. Returns the process's exit code.
int Serve(const std::filesystem::path& file, const std::vector<std::string>& overrides);
