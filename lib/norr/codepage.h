#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Conversions between UTF-16 and the bytes of Windows code pages, named by their numbers.
// Every function throws norr::Exception for a code page the system does not provide.
namespace norr {

inline constexpr int32_t CodePageEUCKR = 51949;
inline constexpr int32_t CodePageKorean = 949; // EUC-KR plus the Unified Hangul Code extension
inline constexpr int32_t CodePageUTF8 = 65001;

// Lenient: bytes that form no character become U+FFFD.
std::u16string DecodeCodePage(std::string_view bytes, int32_t codePage);

// Strict: any malformed sequence, overlong form or encoded surrogate throws.
std::u16string DecodeUTF8(std::string_view bytes);

// Characters the code page cannot represent become its default character ("?");
// in UTF-8 a lone surrogate becomes U+FFFD. No byte-order mark is written.
std::string EncodeCodePage(std::u16string_view text, int32_t codePage);

// The system's ANSI code page (949 where the platform has no such notion).
int32_t AnsiCodePage();

} // namespace norr
