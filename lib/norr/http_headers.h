#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norr {

// The request headers a client sends with every request. Names match ASCII case-blind;
// an entry keeps the name it was first written with and its place.
class HeaderTable {
public:
    using Entry = std::pair<std::u16string, std::u16string>;

    // The first matching entry's value, or empty.
    std::u16string Value(std::u16string_view name) const;

    // Replaces the first matching entry's value, or appends a new entry.
    void Set(std::u16string_view name, std::u16string_view value);

    const std::vector<Entry>& Entries() const { return FEntries; }

private:
    std::vector<Entry> FEntries;
};

} // namespace norr
