#pragma once

#include <string>
#include <string_view>

// ASCII-only text rules of the protocol: names and charset labels compare and change case
// by their ASCII letters alone, whatever else the text holds.
namespace norr {

std::u16string AsciiUpperCase(std::u16string_view text);

bool EqualsAsciiCaseBlind(std::u16string_view left, std::u16string_view right);

bool StartsWithAsciiCaseBlind(std::u16string_view text, std::u16string_view prefix);

// Without leading and trailing blanks and control characters (code units up to U+0020).
std::u16string_view TrimBlanks(std::u16string_view text);

} // namespace norr
