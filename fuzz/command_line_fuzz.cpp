// The Windows command-line splitter that turns the engine's option string into arguments.
#include "fuzz_check.h"
#include "norr/cmdline.h"
#include "norr/codepage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::u16string line = norr::DecodeCodePage(
        std::string_view(reinterpret_cast<const char*>(data), size), norr::CodePageUTF8);
    size_t total = 0;
    for (const std::u16string& argument : norr::SplitCommandLine(line))
        total += argument.size();
    // Splitting only drops quotes, blanks and escaping backslashes; it never invents text.
    Require(total <= line.size());
    return 0;
}
