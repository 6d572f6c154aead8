/*
 * Compares the start of a link target with three schemes, ignoring letter case; an empty target
 * matches none.
 */
#include "notice/link_target.h"

#include "norr/ascii.h"

namespace notice {

bool IsSafeLinkTarget(std::u16string_view target) {
    return norr::StartsWithAsciiCaseBlind(target, u"http://") ||
           norr::StartsWithAsciiCaseBlind(target, u"https://") ||
           norr::StartsWithAsciiCaseBlind(target, u"mailto:");
}

} // namespace notice
