#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Values found between two markers in a text, as the configuration server's answer carries
// them, and their JSON escapes. Positions are 1-based.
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

} // namespace norr
