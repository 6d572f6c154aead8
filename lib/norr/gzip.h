#pragma once

#include <string>
#include <string_view>

namespace norr {

// The data of a gzip stream (header and trailer checked). Throws Exception when the
// stream is corrupt or cut short.
std::string InflateGzip(std::string_view compressed);

} // namespace norr
