#pragma once

#include <string>
#include <string_view>

// ASCII-only text rules: names, charset labels, markup tags and adapter names compare and
// change case by their ASCII letters alone, whatever else the text holds.
namespace norr {

char16_t AsciiUpperCase(char16_t c);
std::u16string AsciiUpperCase(std::u16string_view text);

bool EqualsAsciiCaseBlind(std::u16string_view left, std::u16string_view right);

bool StartsWithAsciiCaseBlind(std::u16string_view text, std::u16string_view prefix);

// Position of the first `needle` in `text` from `from`, ASCII case-blind; npos when absent or
// when `needle` is empty.
size_t FindAsciiCaseBlind(std::u16string_view text, std::u16string_view needle, size_t from = 0);

// Every occurrence of `from` (ASCII case-blind) replaced by `to`.
std::u16string ReplaceAllAsciiCaseBlind(std::u16string_view text, std::u16string_view from,
                                        std::u16string_view to);

// Without leading and trailing blanks and control characters (code units up to U+0020).
std::u16string_view TrimBlanks(std::u16string_view text);

} // namespace norr
