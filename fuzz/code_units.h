#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Pairs of bytes as UTF-16 code units (low byte first), so that every unit value occurs,
// lone surrogates included; an odd last byte is dropped.
inline std::u16string CodeUnits(std::string_view bytes) {
    std::u16string units;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        units.push_back(static_cast<char16_t>(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
    return units;
}
