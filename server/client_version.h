#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A version as dotted numbers ("0.93", "1.2.10"); each number as its decimal digits without
// leading zeros, so that numbers of any length compare.
using TVersion = std::vector<std::string>;

// The version written in `text`: one or more groups of ASCII digits joined by single dots,
// nothing else. Empty when `text` is no such version.
std::optional<TVersion> ParseVersion(std::string_view text);

// Whether `a` is lower than `b`, number by number; a missing number counts as 0, so
// 0.93 and 0.93.0 are the same version, and 0.92 < 0.93 < 0.100.
bool VersionLess(const TVersion& a, const TVersion& b);

// Whether a client that sent `userVersion` (the "User-Version" header; nullopt when it sent
// none) is offered the update when `latest` is the current version. A client that names
// no version, or one that is not dotted numbers, is offered it: every released program
// sends its version, so such a client cannot be shown to be current, and an offer it does
// not need costs one "No", while one withheld leaves it outdated for good.
bool OffersUpdate(const std::optional<std::string_view>& userVersion, const TVersion& latest);
