#pragma once

#include <string_view>

// Which addresses the program hands to the shell. It runs as administrator, and any other
// scheme could start a local program.

// A web address ("http://", "https://", any letter case): the only update address offered.
bool IsWebAddress(std::u16string_view address);

// A web or a mail address ("mailto:"): the only links of a notice that open.
bool IsSafeLinkTarget(std::u16string_view target);
