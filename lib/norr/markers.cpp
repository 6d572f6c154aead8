#include "norr/markers.h"

#include "norr/ascii.h"
#include "norr/codepage.h"
#include "norr/errors.h"

#include <algorithm>

namespace norr {
namespace {

constexpr char16_t Backslash = u'\\';

// Turns each backslash-quote pair into two backslashes in place, so that escaped quotes
// are no longer found as markers while every index still names the same input unit.
void MaskEscapedQuotes(std::u16string& working, char16_t quote) {
    for (size_t i = 0; i + 1 < working.size(); ++i) {
        if (working[i] == Backslash && working[i + 1] == quote)
            working[++i] = Backslash;
    }
}

// 0-based index of the first whole occurrence of a non-empty `marker` at or after the
// 1-based `position`, or npos.
size_t FindFrom(std::u16string_view working, std::u16string_view marker, int64_t position) {
    if (position < 1 || static_cast<uint64_t>(position - 1) > working.size())
        return std::u16string_view::npos;
    return working.find(marker, static_cast<size_t>(position - 1));
}

int HexDigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The code unit of one to four hexadecimal digits; throws EConvertError otherwise.
char16_t ParseEscapedCodeUnit(std::u16string_view digits) {
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(),
                                       [](char16_t c) { return HexDigitValue(c) >= 0; }))
        throw EConvertError("'$" + EncodeCodePage(digits, CodePageUTF8) +
                            "' is not a valid integer value");
    unsigned value = 0;
    for (char16_t digit : digits)
        value = value * 16 + static_cast<unsigned>(HexDigitValue(digit));
    return static_cast<char16_t>(value);
}

} // namespace

std::u16string ExtractBetween(std::u16string_view text, std::u16string_view left,
                              std::u16string_view right) {
    int32_t position = 1;
    return ExtractBetweenAt(text, left, right, position);
}

std::u16string ExtractBetweenAt(std::u16string_view text, std::u16string_view left,
                                std::u16string_view right, int32_t& position) {
    std::u16string working = AsciiUpperCase(text);
    const std::u16string foldedLeft = AsciiUpperCase(left);
    const std::u16string foldedRight = AsciiUpperCase(right);
    if (right == u"\"" || right == u"'")
        MaskEscapedQuotes(working, right.front());

    // 0-based from here on: `start` is the first unit of the value, `end` one past its last.
    size_t start = 0;
    if (!left.empty()) {
        size_t found = FindFrom(working, foldedLeft, position);
        if (found == std::u16string_view::npos) {
            position = 0;
            return {};
        }
        start = found + left.size();
    }
    size_t end = text.size();
    if (!right.empty()) {
        end = FindFrom(working, foldedRight, static_cast<int64_t>(start) + 1);
        if (end == std::u16string_view::npos) {
            position = 0;
            return {};
        }
    }
    // One past the first unit of the right marker, as a 1-based position.
    position = static_cast<int32_t>(end + 2);
    return std::u16string(text.substr(start, end - start));
}

std::u16string UnescapeJSON(std::u16string_view value) {
    // Escape letters (lower case only) and the code units they stand for, in pairs.
    static constexpr std::u16string_view EscapeLetters = u"\"'/\\bfnrt";
    static constexpr std::u16string_view EscapedUnits = u"\"'/\\\b\f\n\r\t";
    std::u16string result;
    result.reserve(value.size());
    size_t i = 0;
    while (i < value.size()) {
        if (value[i] != Backslash) {
            result += value[i++];
            continue;
        }
        // A backslash at the very end counts as an unknown escape.
        const char16_t letter = i + 1 < value.size() ? value[i + 1] : u'\0';
        if (letter == u'u') {
            result += ParseEscapedCodeUnit(value.substr(i + 2, 4));
            i += 6;
            continue;
        }
        // An unknown escape drops both units.
        if (size_t known = EscapeLetters.find(letter); known != std::u16string_view::npos)
            result += EscapedUnits[known];
        i += 2;
    }
    return result;
}

} // namespace norr
