#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace notice {

// A whole number of the markup: decimal with an optional sign, or hexadecimal after "$"
// (up to eight digits, read as the 32-bit pattern). Nothing for any other text.
std::optional<int32_t> ParseWholeNumber(std::u16string_view text);

} // namespace notice
