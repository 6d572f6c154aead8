#pragma once

#include <cstdint>
#include <string>

// A number in decimal, with a leading minus sign when negative.
inline std::u16string DecimalText(int64_t value) {
    const std::string digits = std::to_string(value);
    return {digits.begin(), digits.end()};
}
