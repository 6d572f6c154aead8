/*
 * Parses a number by stripping the text from the front: blanks, then a sign, then a hexadecimal
 * prefix, after which everything left must be digits. The prefix decides the base and the limit,
 * and a failure at any digit ends in the caller's default.
 */
#include "norr/str_to_int.h"

#include <optional>

namespace norr {

namespace {

std::optional<unsigned> DigitValue(char16_t c, unsigned base) {
    // 16 marks a character that is no digit: both bases in use refuse it, just as base 10 refuses
    // the letters' 10 to 15.
    unsigned value = 16;
    if (c >= u'0' && c <= u'9')
        value = c - u'0';
    else if (c >= u'a' && c <= u'f')
        value = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        value = c - u'A' + 10;
    if (value >= base)
        return std::nullopt;
    return value;
}

// The digits' value, when there is at least one digit, nothing else, and the value
// stays at or below `limit`.
std::optional<uint64_t> Digits(std::u16string_view digits, unsigned base, uint64_t limit) {
    if (digits.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (const char16_t c : digits) {
        const auto digit = DigitValue(c, base);
        if (!digit)
            return std::nullopt;
        value = value * base + *digit;
        // Tested after each digit, so a long text cannot overflow: the value fits 32 bits before
        // the next multiplication.
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

std::optional<std::u16string_view> WithoutHexPrefix(std::u16string_view text) {
    for (const std::u16string_view prefix : {u"$", u"0x", u"0X", u"x", u"X"})
        if (text.starts_with(prefix))
            return text.substr(prefix.size());
    return std::nullopt;
}

} // namespace

int32_t StrToIntDef(std::u16string_view text, int32_t defaultValue) {
    // For a text of blanks alone the search gives npos, which the minimum turns into the text's
    // length.
    text.remove_prefix(std::min(text.find_first_not_of(u' '), text.size()));
    const bool negative = text.starts_with(u'-');
    if (negative || text.starts_with(u'+'))
        text.remove_prefix(1);

    if (const auto hex = WithoutHexPrefix(text)) {
        const auto pattern = Digits(*hex, 16, UINT32_MAX);
        if (!pattern)
            return defaultValue;
        const auto bits = static_cast<uint32_t>(*pattern);
        // Negation wraps within 32 bits: "-$1" gives the pattern FFFFFFFF, which is -1, as does
        // "$FFFFFFFF".
        return static_cast<int32_t>(negative ? 0u - bits : bits);
    }
    // The negative side reaches one further: "-2147483648" is accepted, while "2147483648" gives
    // the default.
    const auto magnitude = Digits(text, 10, negative ? uint64_t{1} << 31 : INT32_MAX);
    if (!magnitude)
        return defaultValue;
    return negative ? static_cast<int32_t>(0 - *magnitude) : static_cast<int32_t>(*magnitude);
}

} // namespace norr
