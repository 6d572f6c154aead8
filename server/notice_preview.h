#pragma once

#include <filesystem>
#include <string>

// Has veilgate-notice-preview, found beside this program, render the notice (UTF-8 markup) to
// a PNG as the start page shows it. The server itself links nothing of the desktop. Throws
// EServerConfig when the tool cannot be started or cannot write the picture.
void SaveNoticePreview(const std::string& notice, const std::filesystem::path& png);
