#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

// Text utilities over UTF-16 texts. Positions are 1-based.
namespace norr {

// The text between the first `left` (ASCII case-blind) and the following `right`;
// empty when either is missing.
std::u16string ExtractBetween(std::u16string_view text, std::u16string_view left,
                              std::u16string_view right);

// As ExtractBetween, searching `left` from `position`; `position` becomes one past the
// first code unit of the right marker, or 0 when nothing was found.
std::u16string ExtractBetweenAt(std::u16string_view text, std::u16string_view left,
                                std::u16string_view right, int32_t& position);

// Decodes JSON string escapes; throws EConvertError on a malformed \u escape.
std::u16string UnescapeJSON(std::u16string_view value);

// Form-style percent-encoding of the UTF-8 bytes ("+" for a blank).
std::u16string URLEncodeUTF8(std::u16string_view text);

// Percent-encoding of the bytes in a Windows code page; throws Exception for an unknown one.
std::u16string URLEncodeCodePage(std::u16string_view text, int32_t codePage);

// Whether the bytes from the stream's position look like UTF-8 (BOM, or the first
// multi-byte sequence within 16 KiB). Leaves the stream at position 0 when it read.
bool IsUTF8Stream(std::istream& stream);

// IsUTF8Stream over the bytes of `text` in the ANSI code page.
bool IsUTF8Text(std::u16string_view text);

} // namespace norr
