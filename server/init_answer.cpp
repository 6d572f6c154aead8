/*
 * Turns four text values into one JSON object written in ASCII alone. Each value is checked first,
 * for well-formed UTF-8 and for its last character, and only then walked code point by code point
 * and escaped. That order matters, because the decoder relies on the check and validates nothing
 * itself. A refused value throws, so no partial answer is returned.
 */
#include "init_answer.h"

#include "utf8_check.h"

#include <cstdio>

namespace {

// Takes one UTF-16 unit, at most 0xFFFF, so the escape is six characters and fits the buffer with
// its terminator.
void AppendUnitEscape(std::string& out, unsigned unit) {
    char code[12];
    std::snprintf(code, sizeof code, "\\u%04x", unit);
    out += code;
}

// The code point of the UTF-8 sequence at `text[i]`, advancing `i` past it. The text has
// been checked to be well-formed UTF-8 (Member).
char32_t NextCodePoint(const std::string& text, size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80)
        return lead;
    const int continuation = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    // The mask keeps the payload bits of the lead byte. For E2 82 AC two bytes follow, the mask is
    // 0x0F, and the point grows from 0x2 through 0x82 to 0x20AC.
    char32_t point = lead & (0x3F >> continuation);
    for (int n = 0; n < continuation && i < text.size(); ++n)
        point = (point << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    return point;
}

// JSON string escaping into ASCII alone.
std::string EscapeJSON(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char32_t c = NextCodePoint(text, i);
        switch (c) {
        case '"':
            escaped += "\\\"";
            break;
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\t':
            escaped += "\\t";
            break;
        default:
            if (c >= 0x10000) {
                AppendUnitEscape(escaped, 0xD800 + ((c - 0x10000) >> 10));
                AppendUnitEscape(escaped, 0xDC00 + ((c - 0x10000) & 0x3FF));
            } else if (c < 0x20 || c >= 0x7F) {
                AppendUnitEscape(escaped, c);
            } else {
                escaped += static_cast<char>(c);
            }
        }
    }
    return escaped;
}

std::string Member(const char* key, const std::string& value) {
    if (const auto offset = FindInvalidUTF8(value))
        throw EUnservableValue(std::string("the value of ") + key +
                               " is not UTF-8 at byte offset " + std::to_string(*offset));
    if (!value.empty() && value.back() == '\\')
        throw EUnservableValue(std::string("the value of ") + key +
                               " ends in a backslash, which the client would read past");
    return std::string("\"") + key + "\":\"" + EscapeJSON(value) + "\"";
}

} // namespace

std::string BuildInitAnswer(const TInitValues& values) {
    return "{" + Member("content", values.content) + "," + Member("update", values.update) + "," +
           Member("option", values.option) + "," + Member("mtu", values.mtu) + "}";
}
