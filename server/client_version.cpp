/*
 * Parses dotted versions into digit strings and orders them without converting to integers, so no
 * group can overflow. ParseVersion strips leading zeros and CompareNumbers depends on it.
 * OffersUpdate joins the two.
 */
#include "client_version.h"

#include <algorithm>

std::optional<TVersion> ParseVersion(std::string_view text) {
    TVersion version;
    while (true) {
        const auto dot = text.find('.');
        // Without a further dot, substr takes the whole rest. "1." leaves an empty rest, which the
        // next test refuses.
        const auto number = text.substr(0, dot);
        if (number.empty() ||
            !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        const auto significant = number.find_first_not_of('0');
        version.emplace_back(significant == std::string_view::npos ? std::string_view("0")
                                                                   : number.substr(significant));
        if (dot == std::string_view::npos)
            return version;
        text.remove_prefix(dot + 1);
    }
}

namespace {

int CompareNumbers(const std::string& a, const std::string& b) {
    // Without leading zeros the longer number is the larger: "10" beats "9", though it sorts lower
    // as text.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

} // namespace

bool VersionLess(const TVersion& a, const TVersion& b) {
    const std::string zero = "0";
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const int order = CompareNumbers(i < a.size() ? a[i] : zero, i < b.size() ? b[i] : zero);
        if (order != 0)
            return order < 0;
    }
    return false;
}

bool OffersUpdate(const std::optional<std::string_view>& userVersion, const TVersion& latest) {
    if (!userVersion)
        return true;
    const auto version = ParseVersion(*userVersion);
    return !version || VersionLess(*version, latest);
}
