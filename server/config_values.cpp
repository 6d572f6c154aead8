#include "config_values.h"

#include "norr/str_to_int.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdint>
#include <string>

namespace {

bool IsLabel(std::string_view label) {
    const auto allowed = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-';
    };
    return !label.empty() && label.size() <= 63 && label.front() != '-' && label.back() != '-' &&
           std::all_of(label.begin(), label.end(), allowed);
}

bool IsHostName(std::string_view value) {
    if (value.empty() || value.size() > 253)
        return false;
    while (true) {
        const auto dot = value.find('.');
        if (!IsLabel(value.substr(0, dot)))
            return false;
        // The last label has passed. A trailing dot, as in "a.", leaves an empty label instead,
        // which IsLabel refuses.
        if (dot == std::string_view::npos)
            return true;
        value.remove_prefix(dot + 1);
    }
}

} // namespace

bool IsIPv6Address(std::string_view value) {
    in6_addr address{};
    return inet_pton(AF_INET6, std::string(value).c_str(), &address) == 1;
}

bool IsAddressOrHostName(std::string_view value) {
    in_addr address{};
    return inet_pton(AF_INET, std::string(value).c_str(), &address) == 1 || IsIPv6Address(value) ||
           IsHostName(value);
}

std::optional<int> MTUAsTheProgramReadsIt(std::string_view value) {
    if (!std::all_of(value.begin(), value.end(), [](char c) { return c > 0 && c < 0x7F; }))
        return std::nullopt;
    const std::u16string text(value.begin(), value.end());
    // Two different defaults: a text that gives both is one the program falls back on.
    const int32_t read = norr::StrToIntDef(text, INT32_MIN);
    if (read != norr::StrToIntDef(text, INT32_MAX))
        return std::nullopt;
    return read;
}

std::optional<char> NginxUnsafeCharacter(std::string_view text) {
    // Where char is signed, bytes from 0x80 up are negative; the test c >= 0 keeps them from
    // counting as control characters.
    for (const char c : text)
        if ((c >= 0 && c < 0x20) || c == 0x7F || c == '$')
            return c;
    return std::nullopt;
}
