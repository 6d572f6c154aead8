#pragma once

#include <string>
#include <string_view>

namespace test {

// `data` as one gzip stream, made by zlib.
std::string Gzip(std::string_view data);

} // namespace test
