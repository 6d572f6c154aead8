/*
 * Finds headers by a case-blind scan from the front, and since a write reuses the match it finds,
 * names stay unique: setting Accept and then ACCEPT leaves one entry, named Accept, with the
 * second value.
 */
#include "norr/http_headers.h"

#include "norr/ascii.h"

#include <algorithm>

namespace norr {

std::u16string HeaderTable::Value(std::u16string_view name) const {
    auto entry = std::find_if(FEntries.begin(), FEntries.end(), [name](const Entry& e) {
        return EqualsAsciiCaseBlind(e.first, name);
    });
    return entry == FEntries.end() ? std::u16string() : entry->second;
}

void HeaderTable::Set(std::u16string_view name, std::u16string_view value) {
    auto entry = std::find_if(FEntries.begin(), FEntries.end(), [name](const Entry& e) {
        return EqualsAsciiCaseBlind(e.first, name);
    });
    if (entry == FEntries.end())
        FEntries.emplace_back(name, value);
    else
        entry->second = value;
}

} // namespace norr
