/*
 * Compares, searches and rewrites text with only a to z folded to capitals, so every other
 * character must match exactly. The search and the prefix test rest on one equal-length
 * comparison, and the replacement is built on the search.
 */
#include "notice/ascii_text.h"

namespace notice {

char16_t UpperAscii(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

std::u16string UpperAscii(std::u16string_view text) {
    std::u16string upper(text);
    for (char16_t& c : upper) {
        c = UpperAscii(c);
    }
    return upper;
}

static bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (UpperAscii(a[i]) != UpperAscii(b[i])) {
            return false;
        }
    }
    return true;
}

size_t FindNoCase(std::u16string_view text, std::u16string_view needle, size_t from) {
    // An empty needle counts as absent, which also keeps ReplaceAllNoCase from matching forever
    // without advancing.
    if (needle.empty() || needle.size() > text.size()) {
        return std::u16string_view::npos;
    }
    const char16_t first = UpperAscii(needle.front());
    for (size_t i = from; i + needle.size() <= text.size(); ++i) {
        if (UpperAscii(text[i]) == first && EqualNoCase(text.substr(i, needle.size()), needle)) {
            return i;
        }
    }
    return std::u16string_view::npos;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

std::u16string ReplaceAllNoCase(std::u16string_view text, std::u16string_view from,
                                std::u16string_view to) {
    std::u16string result;
    result.reserve(text.size());
    size_t start = 0;
    for (size_t at = FindNoCase(text, from); at != std::u16string_view::npos;
         at = FindNoCase(text, from, start)) {
        result.append(text.substr(start, at - start));
        result.append(to);
        // Resumes after the match in the source, so inserted text is never searched: replacing "a"
        // with "aa" in "bAc" gives "baac".
        start = at + from.size();
    }
    result.append(text.substr(start));
    return result;
}

std::u16string_view TrimBlanks(std::u16string_view text) {
    // Every unit up to the space is dropped, so tabs and line breaks go too; the result is still a
    // view into the caller's buffer.
    while (!text.empty() && text.front() <= u' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() <= u' ') {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace notice
