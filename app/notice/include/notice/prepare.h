#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace notice {

// Turns a whole notice into its lines: character references replaced, CR LF pairs
// removed, <BR> made a line break, a line break put after every <HR>, then cut at each
// CR or LF.
std::vector<std::u16string> PrepareNotice(std::u16string_view notice);

// &lt; and &gt; (any letter case) of visible text as < and >.
std::u16string DecodeAngleReferences(std::u16string_view text);

} // namespace notice
