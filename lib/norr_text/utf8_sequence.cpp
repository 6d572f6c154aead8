/*
 * Takes the sequence's length and the range of its second byte from the lead byte, then checks the
 * bytes that follow. Narrowing the second byte is enough to exclude surrogates, values above the
 * Unicode range and overlong forms of three or four bytes.
 */
#include "norr/utf8_sequence.h"

namespace norr {

size_t UTF8SequenceLength(std::string_view bytes) {
    if (bytes.empty())
        return 0;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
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
            low = 0x90; // overlong below
        if (lead == 0xF4)
            high = 0x8F; // above U+10FFFF
    } else {
        // Continuation bytes, C0 and C1, which could only start overlong forms, and F5 to FF.
        return 0;
    }
    // The size is tested first because `byte` does not check its index. E0 80 80 fails here, as 80
    // is below A0.
    if (bytes.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

} // namespace norr
