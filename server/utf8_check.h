#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The byte offset (from 0) of the first byte of `text` that is not part of well-formed
// UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF); nullopt when all is.
std::optional<size_t> FindInvalidUTF8(std::string_view text);

// Throws EServerConfig naming `where` and the offset when `text` is not UTF-8: the answer
// must carry every character as the text its author meant.
void RequireUTF8(std::string_view text, const std::string& where);
