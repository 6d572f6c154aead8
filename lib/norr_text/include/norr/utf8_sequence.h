#pragma once

#include <cstddef>
#include <string_view>

namespace norr {

// The length (1 to 4) of the well-formed UTF-8 sequence at the start of `bytes`: no overlong
// form, no surrogate, nothing above U+10FFFF. 0 when none starts there: a continuation byte, a
// lead byte UTF-8 never uses, a byte out of its place's range, or too few bytes.
size_t UTF8SequenceLength(std::string_view bytes);

} // namespace norr
