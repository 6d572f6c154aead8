/*
 * Reads a number by its first character: a dollar sign leads to the hexadecimal parser, anything
 * else to the decimal one. Both give nothing at the first character that does not fit, a blank
 * included, instead of keeping the digits before it.
 */
#include "notice/number.h"

namespace notice {

namespace {

std::optional<int32_t> ParseHexadecimal(std::u16string_view digits) {
    if (digits.empty() || digits.size() > 8) {
        return std::nullopt;
    }
    uint32_t value = 0;
    for (char16_t c : digits) {
        uint32_t digit = 0;
        if (c >= u'0' && c <= u'9') {
            digit = c - u'0';
        } else if (c >= u'A' && c <= u'F') {
            digit = c - u'A' + 10;
        } else if (c >= u'a' && c <= u'f') {
            digit = c - u'a' + 10;
        } else {
            return std::nullopt;
        }
        // Eight digits fill the 32 bits exactly, so nothing is lost: "1A" gives 1 * 16 + 10 = 26.
        value = value * 16 + digit;
    }
    // The top bit becomes the sign, so "$FFFFFFFF" is -1.
    return static_cast<int32_t>(value);
}

std::optional<int32_t> ParseDecimal(std::u16string_view text) {
    const bool negative = !text.empty() && text.front() == u'-';
    if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    int64_t value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (c - u'0');
        // One more than INT32_MAX is let through because "-2147483648" is valid. Testing after
        // each digit also keeps a long text from overflowing the 64 bits.
        if (value > int64_t{INT32_MAX} + 1) {
            return std::nullopt;
        }
    }
    value = negative ? -value : value;
    // Catches 2147483648 without a minus sign, which the test in the loop let pass.
    if (value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

} // namespace

std::optional<int32_t> ParseWholeNumber(std::u16string_view text) {
    if (!text.empty() && text.front() == u'$') {
        return ParseHexadecimal(text.substr(1));
    }
    return ParseDecimal(text);
}

} // namespace notice
