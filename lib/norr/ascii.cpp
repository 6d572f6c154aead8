/*
 * Case is folded for a to z alone, without any locale, and trimming only narrows a view, so
 * upper-casing is the one operation that copies text.
 */
#include "norr/ascii.h"

#include <algorithm>

namespace norr {
namespace {

char16_t UpperAscii(char16_t c) {
    // For example, u'k' gives 0x6B - 0x61 + 0x41 = 0x4B, u'K'.
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool IsBlank(char16_t c) {
    return c <= u' ';
}

} // namespace

std::u16string AsciiUpperCase(std::u16string_view text) {
    std::u16string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), UpperAscii);
    return upper;
}

bool EqualsAsciiCaseBlind(std::u16string_view left, std::u16string_view right) {
    // Given both end iterators, std::equal returns false for unequal lengths.
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](char16_t a, char16_t b) { return UpperAscii(a) == UpperAscii(b); });
}

bool StartsWithAsciiCaseBlind(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() &&
           EqualsAsciiCaseBlind(text.substr(0, prefix.size()), prefix);
}

// The result points into the caller's characters, which must outlive it.
std::u16string_view TrimBlanks(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace norr
