#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Percent-encoding of texts for form data and addresses.
namespace norr {

// Form-style percent-encoding of the UTF-8 bytes ("+" for a blank).
std::u16string URLEncodeUTF8(std::u16string_view text);

// Percent-encoding of the bytes in a Windows code page; throws Exception for an unknown one.
std::u16string URLEncodeCodePage(std::u16string_view text, int32_t codePage);

} // namespace norr
