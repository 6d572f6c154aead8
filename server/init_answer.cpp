#include "init_answer.h"

#include <cstdio>

namespace {

// JSON string escaping of UTF-8 text; non-ASCII bytes pass unchanged.
std::string EscapeJSON(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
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
            if (static_cast<unsigned char>(c) < 0x20) {
                char code[7];
                std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned char>(c));
                escaped += code;
            } else {
                escaped += c;
            }
        }
    }
    return escaped;
}

std::string Member(const char* key, const std::string& value) {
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
