#pragma once

#include <string>
#include <string_view>

// Letter-case rules of the notice markup: only ASCII letters have a case.
namespace notice {

char16_t UpperAscii(char16_t c);
std::u16string UpperAscii(std::u16string_view text);

// Position of the first `needle` in `text` from `from`, ignoring ASCII case; npos when absent.
size_t FindNoCase(std::u16string_view text, std::u16string_view needle, size_t from = 0);

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix);

// Every occurrence of `from` (ASCII case-blind) replaced by `to`.
std::u16string ReplaceAllNoCase(std::u16string_view text, std::u16string_view from,
                                std::u16string_view to);

// `text` without the blanks and control characters at both ends.
std::u16string_view TrimBlanks(std::u16string_view text);

} // namespace notice
