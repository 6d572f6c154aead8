#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace norr {

// Splits a command line into arguments by the rules Windows programs use
// (CommandLineToArgvW): the first token ends at the next quote or blank with no
// escapes; later tokens honour quotes, "" inside quotes, and backslashes before quotes.
std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);

} // namespace norr
