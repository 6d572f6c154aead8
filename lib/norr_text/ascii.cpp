/*
 * Compares, searches, replaces and trims UTF-16 text, folding only a to z, so no locale takes part
 * and every other character must match exactly. The prefix test, the search and the replacement
 * each build on the one before, and all of them rest on folding single code units.
 */
#include "norr/ascii.h"

#include <algorithm>

namespace norr {
namespace {

bool IsBlank(char16_t c) {
    return c <= u' ';
}

} // namespace

char16_t AsciiUpperCase(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

std::u16string AsciiUpperCase(std::u16string_view text) {
    std::u16string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char16_t c) { return AsciiUpperCase(c); });
    return upper;
}

bool EqualsAsciiCaseBlind(std::u16string_view left, std::u16string_view right) {
    return std::equal(
        left.begin(), left.end(), right.begin(), right.end(),
        [](char16_t a, char16_t b) { return AsciiUpperCase(a) == AsciiUpperCase(b); });
}

bool StartsWithAsciiCaseBlind(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() &&
           EqualsAsciiCaseBlind(text.substr(0, prefix.size()), prefix);
}

size_t FindAsciiCaseBlind(std::u16string_view text, std::u16string_view needle, size_t from) {
    // An empty needle would match at every position, and the replacement loop below would then
    // never advance.
    if (needle.empty())
        return std::u16string_view::npos;
    // The test of `i` comes first so that the unsigned subtraction cannot wrap; a `from` past the
    // end gives npos.
    for (size_t i = from; i < text.size() && needle.size() <= text.size() - i; ++i) {
        if (StartsWithAsciiCaseBlind(text.substr(i), needle))
            return i;
    }
    return std::u16string_view::npos;
}

std::u16string ReplaceAllAsciiCaseBlind(std::u16string_view text, std::u16string_view from,
                                        std::u16string_view to) {
    std::u16string result;
    result.reserve(text.size());
    size_t start = 0;
    for (size_t at = FindAsciiCaseBlind(text, from); at != std::u16string_view::npos;
         at = FindAsciiCaseBlind(text, from, start)) {
        result.append(text.substr(start, at - start));
        result.append(to);
        // The search resumes behind the match in the source, so inserted text is never searched
        // again: replacing "a" by "aa" in "aba" gives "aabaa" and ends.
        start = at + from.size();
    }
    result.append(text.substr(start));
    return result;
}

std::u16string_view TrimBlanks(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace norr
