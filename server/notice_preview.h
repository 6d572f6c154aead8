#pragma once

#include <filesystem>
#include <string>

// Renders the notice (UTF-8 markup) to a PNG as the start page shows it, as
// veilgate-notice-preview does; false when the file cannot be written.
bool SaveNoticePreview(const std::string& notice, const std::filesystem::path& png);
