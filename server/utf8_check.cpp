/*
 * Checks text for UTF-8 by stepping from one sequence to the next: SequenceLength judges a single
 * sequence, FindInvalidUTF8 adds up the lengths, and RequireUTF8 turns a bad offset into
 * EServerConfig.
 */
#include "utf8_check.h"

#include "server_config.h"

namespace {

// The length of the well-formed sequence at the start of `text`, 0 when there is none.
size_t SequenceLength(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // `text` must not be empty; the loop in FindInvalidUTF8 sees to that.
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    size_t length;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong below
        if (lead == 0xED)
            high = 0x9F; // surrogates above
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // above U+10FFFF
    } else {
        return 0;
    }
    // The size comes first, so a sequence cut off by the end of the text is refused before byte(1)
    // is read. ED A0 80, which would be U+D800, fails here because A0 is above 9F.
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

} // namespace

std::optional<size_t> FindInvalidUTF8(std::string_view text) {
    for (size_t offset = 0; offset < text.size();) {
        const size_t length = SequenceLength(text.substr(offset));
        // The offset is that of the sequence's first byte, even when a later byte spoils it.
        if (length == 0)
            return offset;
        offset += length;
    }
    return std::nullopt;
}

void RequireUTF8(std::string_view text, const std::string& where) {
    if (const auto offset = FindInvalidUTF8(text))
        throw EServerConfig(where + ": not UTF-8 at byte offset " + std::to_string(*offset));
}
