#pragma once

#include <optional>
#include <string_view>

// Checks of single configuration values, each true when `value` may be used.

// An IPv4 or IPv6 address (IPv6 without brackets), or a host name: dot-separated labels of
// letters, digits and inner hyphens.
bool IsAddressOrHostName(std::string_view value);

// Whether `value` is an IPv6 address (written in brackets in a URL or a listen directive).
bool IsIPv6Address(std::string_view value);

// The number the program makes of `value` as its MTU, nullopt when it makes none (and
// falls back to its default).
std::optional<int> MTUAsTheProgramReadsIt(std::string_view value);

// The first character of `text` that a quoted string in nginx's configuration cannot
// carry: a control character, or '$', which nginx takes for a variable in file names.
std::optional<char> NginxUnsafeCharacter(std::string_view text);
