#pragma once

#include <string>
#include <string_view>

// The argument written so that the Windows command-line rules read it back unchanged
// (as any argument after the program name): quoted when empty or holding a blank or a
// quote, with backslashes doubled only where they precede a quote.
std::u16string QuoteArgument(std::u16string_view argument);
