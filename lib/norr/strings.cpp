// Marker extraction, JSON unescaping, percent-encoding and the UTF-8 sniffing test.
#include "norr/strings.h"

#include "norr/ascii.h"
#include "norr/codepage.h"
#include "norr/errors.h"

#include <algorithm>
#include <cstddef>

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

void AppendEscape(std::u16string& out, uint8_t byte) {
    static constexpr char16_t HexDigits[] = u"0123456789ABCDEF";
    out.append({u'%', HexDigits[byte >> 4], HexDigits[byte & 0x0F]});
}

bool IsKeptByUTF8Encoding(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
        return true;
    return std::u16string_view(u"!$'()*-.@_").find(c) != std::u16string_view::npos;
}

bool IsReservedForCodePageEncoding(uint8_t byte) {
    static constexpr std::string_view Reserved = " .=`!@#$%^&*(){}_+|\\/?:\"'";
    return Reserved.find(static_cast<char>(byte)) != std::string_view::npos;
}

void AppendUTF8Escapes(std::u16string& out, char32_t character) {
    if (character < 0x800) {
        AppendEscape(out, static_cast<uint8_t>(0xC0 | (character >> 6)));
    } else if (character < 0x10000) {
        AppendEscape(out, static_cast<uint8_t>(0xE0 | (character >> 12)));
        AppendEscape(out, static_cast<uint8_t>(0x80 | ((character >> 6) & 0x3F)));
    } else {
        AppendEscape(out, static_cast<uint8_t>(0xF0 | (character >> 18)));
        AppendEscape(out, static_cast<uint8_t>(0x80 | ((character >> 12) & 0x3F)));
        AppendEscape(out, static_cast<uint8_t>(0x80 | ((character >> 6) & 0x3F)));
    }
    AppendEscape(out, static_cast<uint8_t>(0x80 | (character & 0x3F)));
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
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

constexpr size_t SniffLimit = 0x4000;

// The number of continuation bytes (80-BF) from `from` on, counting at most 4.
int ContinuationRun(std::string_view bytes, size_t from) {
    int run = 0;
    while (run < 4 && from + run < bytes.size()) {
        auto byte = static_cast<uint8_t>(bytes[from + run]);
        if (byte < 0x80 || byte > 0xBF)
            break;
        ++run;
    }
    return run;
}

// A lead byte whose second byte has a narrower range than a plain continuation byte:
// decides the sequence at `lead` given that range and the run expected after it.
bool SecondByteThenRun(std::string_view bytes, size_t lead, uint8_t low, uint8_t high, int run) {
    if (lead + 1 >= bytes.size())
        return false;
    auto second = static_cast<uint8_t>(bytes[lead + 1]);
    return second >= low && second <= high && ContinuationRun(bytes, lead + 2) == run;
}

// Decided by a byte-order mark or by the first byte above 7F alone: true when it starts a
// well-formed sequence that no further continuation byte follows.
bool LooksLikeUTF8(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return true;
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto lead = static_cast<uint8_t>(bytes[i]);
        if (lead <= 0x7F)
            continue;
        if (lead <= 0xC1 || lead >= 0xF5)
            return false;
        if (lead <= 0xDF)
            return ContinuationRun(bytes, i + 1) == 1;
        if (lead == 0xE0)
            return SecondByteThenRun(bytes, i, 0xA0, 0xBF, 1);
        if (lead == 0xED)
            return SecondByteThenRun(bytes, i, 0x80, 0x9F, 1);
        if (lead <= 0xEF)
            return ContinuationRun(bytes, i + 1) == 2;
        if (lead == 0xF0)
            return SecondByteThenRun(bytes, i, 0x90, 0xBF, 2);
        if (lead == 0xF4)
            return SecondByteThenRun(bytes, i, 0x80, 0x8F, 2);
        return ContinuationRun(bytes, i + 1) == 3;
    }
    return false;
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

std::u16string URLEncodeUTF8(std::u16string_view text) {
    text = text.substr(0, text.find(u'\0'));
    std::u16string encoded;
    encoded.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (IsKeptByUTF8Encoding(c))
            encoded += c;
        else if (c == u' ')
            encoded += u'+';
        else if (c < 0x80)
            AppendEscape(encoded, static_cast<uint8_t>(c));
        else if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            AppendUTF8Escapes(encoded,
                              0x10000 + ((char32_t{c} - 0xD800) << 10) + (text[++i] - 0xDC00));
        else if (IsHighSurrogate(c) || IsLowSurrogate(c))
            AppendUTF8Escapes(encoded, 0xFFFD);
        else
            AppendUTF8Escapes(encoded, c);
    }
    return encoded;
}

std::u16string URLEncodeCodePage(std::u16string_view text, int32_t codePage) {
    if (codePage == CodePageUTF8)
        return URLEncodeUTF8(text);
    const std::string bytes = EncodeCodePage(text, codePage);
    std::u16string encoded;
    encoded.reserve(bytes.size() * 3);
    for (char b : bytes) {
        auto byte = static_cast<uint8_t>(b);
        // 0x80 itself passes as the character U+0080.
        if (byte > 0x80 || IsReservedForCodePageEncoding(byte))
            AppendEscape(encoded, byte);
        else
            encoded += static_cast<char16_t>(byte);
    }
    return encoded;
}

bool IsUTF8Stream(std::istream& stream) {
    // A stream that has reached its end may still tell and move its position.
    stream.clear(stream.rdstate() & ~std::ios::eofbit);
    const std::istream::pos_type position = stream.tellg();
    if (position == std::istream::pos_type(-1))
        throw Exception("The stream cannot tell its position");
    stream.seekg(0, std::ios::end);
    const std::istream::pos_type size = stream.tellg();
    stream.seekg(position);
    if (size == std::istream::pos_type(-1) || !stream)
        throw Exception("The stream cannot tell its size");
    const auto available = static_cast<std::streamoff>(size - position);
    if (available <= 0)
        return false;

    std::string bytes(std::min(static_cast<size_t>(available), SniffLimit), '\0');
    stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (static_cast<size_t>(stream.gcount()) != bytes.size())
        throw Exception("Stream read error");
    stream.seekg(0);
    return LooksLikeUTF8(bytes);
}

bool IsUTF8Text(std::u16string_view text) {
    const std::string bytes = EncodeCodePage(text, AnsiCodePage());
    return LooksLikeUTF8(std::string_view(bytes).substr(0, SniffLimit));
}

} // namespace norr
