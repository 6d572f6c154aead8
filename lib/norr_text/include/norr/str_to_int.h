#pragma once

#include <cstdint>
#include <string_view>

// The integer rule for texts from the configuration server: leading blanks, one optional
// sign, then decimal digits or hexadecimal digits after "$", "x", "X", "0x" or "0X", and
// nothing after them. Decimal values must fit a signed 32-bit integer; hexadecimal ones
// 32 bits, taken as a bit pattern. Any other text, the empty one included, gives
// `defaultValue`.
namespace norr {

int32_t StrToIntDef(std::u16string_view text, int32_t defaultValue);

} // namespace norr
