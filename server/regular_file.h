#pragma once

#include <filesystem>
#include <string>

// The whole of `file`, which must be a regular file: a FIFO or a device, which could keep a
// reader waiting without end, is refused without being read. `what` names it in the
// EServerConfig thrown ("notice", "configuration", ...).
std::string ReadRegularFile(const std::filesystem::path& file, const std::string& what);
