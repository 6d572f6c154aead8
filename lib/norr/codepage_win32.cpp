// Code pages over the system's MultiByteToWideChar and WideCharToMultiByte.
#include "norr/codepage.h"
#include "norr/errors.h"

#include <windows.h>

#include <climits>

namespace norr {
namespace {

[[noreturn]] void ThrowUnavailable(int32_t codePage) {
    throw Exception("Code page " + std::to_string(codePage) + " is not available");
}

[[noreturn]] void ThrowConversionFailed() {
    throw Exception("Code page conversion failed (system error " + std::to_string(GetLastError()) +
                    ")");
}

int Length(size_t size) {
    if (size > static_cast<size_t>(INT_MAX))
        throw Exception("Text too long for a code page conversion");
    return static_cast<int>(size);
}

bool InEUCKRRange(unsigned char byte) {
    return byte >= 0xA1 && byte <= 0xFE;
}

// The table that converts a code page, and whether only EUC-KR's sequences count: EUC-KR is
// the part of 949 whose two bytes both lie in A1..FE, so where the system lacks 51949 (as Wine
// does) the table of 949 serves, and the extension's sequences count as no character.
struct Page {
    UINT Table;
    bool EUCKROnly;
};

Page PageOf(int32_t codePage) {
    if (codePage == CodePageEUCKR && !IsValidCodePage(CodePageEUCKR))
        return {CodePageKorean, true};
    // CP_ACP, CP_OEMCP, CP_MACCP and CP_THREAD_ACP stand for other pages: callers name real ones.
    if (codePage <= static_cast<int32_t>(CP_THREAD_ACP) ||
        !IsValidCodePage(static_cast<UINT>(codePage)))
        ThrowUnavailable(codePage);
    return {static_cast<UINT>(codePage), codePage == CodePageEUCKR};
}

// Strict conversion of a whole run of bytes; false when any sequence forms no character.
bool DecodeStrict(UINT table, std::string_view bytes, std::u16string& text) {
    const int length = Length(bytes.size());
    const int units =
        MultiByteToWideChar(table, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (units == 0)
        return false;
    text.resize(static_cast<size_t>(units));
    return MultiByteToWideChar(table, MB_ERR_INVALID_CHARS, bytes.data(), length,
                               reinterpret_cast<wchar_t*>(text.data()), units) == units;
}

// The system's own lenient conversion, with its own replacement for broken bytes.
std::u16string DecodeReplacing(UINT table, std::string_view bytes) {
    const int length = Length(bytes.size());
    const int units = MultiByteToWideChar(table, 0, bytes.data(), length, nullptr, 0);
    if (units == 0)
        ThrowConversionFailed();
    std::u16string text(static_cast<size_t>(units), u'\0');
    if (MultiByteToWideChar(table, 0, bytes.data(), length, reinterpret_cast<wchar_t*>(text.data()),
                            units) != units)
        ThrowConversionFailed();
    return text;
}

// Pages of one- and two-byte sequences, which DecodeBySequence can walk. UTF-8 and the wider
// pages are left to the system, which writes U+FFFD for broken UTF-8.
bool HasShortSequences(UINT table) {
    CPINFO info{};
    return table != CP_UTF8 && GetCPInfo(table, &info) && info.MaxCharSize <= 2;
}

// Bytes above 7F that EUC-KR has no use for: any outside a pair of two bytes in A1..FE.
bool HasNonEUCKRSequence(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80)
            continue;
        if (!InEUCKRRange(byte) || i + 1 == bytes.size() ||
            !InEUCKRRange(static_cast<unsigned char>(bytes[i + 1])))
            return true;
        ++i;
    }
    return false;
}

// How many bytes the sequence at the start of rest takes, if it forms a character.
size_t SequenceLength(const Page& page, std::string_view rest) {
    const auto lead = static_cast<unsigned char>(rest[0]);
    const bool pairs = page.EUCKROnly ? InEUCKRRange(lead) : IsDBCSLeadByteEx(page.Table, lead);
    if (!pairs)
        return page.EUCKROnly && lead >= 0x80 ? 0 : 1;
    if (rest.size() < 2 || (page.EUCKROnly && !InEUCKRRange(static_cast<unsigned char>(rest[1]))))
        return 0;
    return 2;
}

// The slow road for text with broken bytes: one sequence at a time, so that each byte that
// forms no character becomes U+FFFD (the system would write "?" or a page's own default) and
// the bytes after it are read afresh.
std::u16string DecodeBySequence(const Page& page, std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    std::u16string character;
    while (!bytes.empty()) {
        const size_t length = SequenceLength(page, bytes);
        if (length > 0 && DecodeStrict(page.Table, bytes.substr(0, length), character)) {
            text += character;
            bytes.remove_prefix(length);
        } else {
            text += u'\xFFFD';
            bytes.remove_prefix(1);
        }
    }
    return text;
}

// WideCharToMultiByte writes each pair of 949's extension with a lead byte below A1 or a
// trail byte outside A1..FE; EUC-KR cannot represent those characters.
void ReplaceNonEUCKRPairs(std::string& bytes) {
    std::string kept;
    kept.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            kept += bytes[i];
            continue;
        }
        const bool euckr = InEUCKRRange(byte) && i + 1 < bytes.size() &&
                           InEUCKRRange(static_cast<unsigned char>(bytes[i + 1]));
        if (euckr)
            kept.append(bytes, i, 2);
        else
            kept += '?';
        ++i;
    }
    bytes = std::move(kept);
}

} // namespace

std::u16string DecodeCodePage(std::string_view bytes, int32_t codePage) {
    const Page page = PageOf(codePage);
    std::u16string text;
    if (bytes.empty())
        return text;
    if (!(page.EUCKROnly && HasNonEUCKRSequence(bytes)) && DecodeStrict(page.Table, bytes, text))
        return text;
    if (!HasShortSequences(page.Table))
        return DecodeReplacing(page.Table, bytes);
    return DecodeBySequence(page, bytes);
}

std::u16string DecodeUTF8(std::string_view bytes) {
    std::u16string text;
    if (!bytes.empty() && !DecodeStrict(CP_UTF8, bytes, text))
        throw Exception("No mapping for the Unicode character exists in the target multi-byte "
                        "code page");
    return text;
}

std::string EncodeCodePage(std::u16string_view text, int32_t codePage) {
    const Page page = PageOf(codePage);
    std::string bytes;
    if (text.empty())
        return bytes;
    const auto* units = reinterpret_cast<const wchar_t*>(text.data());
    const int length = Length(text.size());
    // UTF-8 takes neither flags nor a default character; it writes U+FFFD for a lone
    // surrogate. Elsewhere no "best fit" look-alikes: what the page lacks becomes "?".
    const bool utf8 = page.Table == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* defaultCharacter = utf8 ? nullptr : "?";
    const int size = WideCharToMultiByte(page.Table, flags, units, length, nullptr, 0,
                                         defaultCharacter, nullptr);
    if (size == 0)
        ThrowConversionFailed();
    bytes.resize(static_cast<size_t>(size));
    if (WideCharToMultiByte(page.Table, flags, units, length, bytes.data(), size, defaultCharacter,
                            nullptr) != size)
        ThrowConversionFailed();
    if (page.EUCKROnly)
        ReplaceNonEUCKRPairs(bytes);
    return bytes;
}

int32_t AnsiCodePage() {
    return static_cast<int32_t>(GetACP());
}

} // namespace norr
