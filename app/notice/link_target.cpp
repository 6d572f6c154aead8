/*
 * Decides by the target's first characters alone; an empty or relative target matches none of the
 * prefixes.
 */
#include "notice/link_target.h"

#include "notice/ascii_text.h"

namespace notice {

bool IsSafeLinkTarget(std::u16string_view target) {
    return StartsWithNoCase(target, u"http://") || StartsWithNoCase(target, u"https://") ||
           StartsWithNoCase(target, u"mailto:");
}

} // namespace notice
