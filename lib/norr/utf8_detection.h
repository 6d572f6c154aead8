#pragma once

#include <istream>
#include <string_view>

// The quick test of whether bytes of unknown encoding are UTF-8.
namespace norr {

// Whether the bytes from the stream's position look like UTF-8 (BOM, or the first
// multi-byte sequence within 16 KiB). Leaves the stream at position 0 when it read.
bool IsUTF8Stream(std::istream& stream);

// IsUTF8Stream over the bytes of `text` in the ANSI code page.
bool IsUTF8Text(std::u16string_view text);

} // namespace norr
