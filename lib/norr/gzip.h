#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace norr {

// Far above any real answer, low enough that a small "gzip bomb" cannot exhaust memory.
inline constexpr size_t MaxInflatedSize = 16 * 1024 * 1024;

// The data of a gzip stream (header and trailer checked). Throws Exception when the
// stream is corrupt or cut short, or would inflate to more than MaxInflatedSize bytes.
std::string InflateGzip(std::string_view compressed);

} // namespace norr
