#include "norr/percent_encoding.h"

#include "norr/codepage.h"

namespace norr {
namespace {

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

} // namespace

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

} // namespace norr
