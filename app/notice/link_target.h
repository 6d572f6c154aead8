#pragma once

#include <string_view>

namespace notice {

// Whether a clicked link may go to the shell: the program runs as administrator, so only
// web and mail addresses are opened ("http://", "https://", "mailto:", any letter case).
bool IsSafeLinkTarget(std::u16string_view target);

} // namespace notice
