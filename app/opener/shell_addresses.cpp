#include "opener/shell_addresses.h"

#include "norr/ascii.h"

bool IsWebAddress(std::u16string_view address) {
    return norr::StartsWithAsciiCaseBlind(address, u"http://") ||
           norr::StartsWithAsciiCaseBlind(address, u"https://");
}

bool IsSafeLinkTarget(std::u16string_view target) {
    return IsWebAddress(target) || norr::StartsWithAsciiCaseBlind(target, u"mailto:");
}
