#include "mtu/argument_quote.h"

std::u16string QuoteArgument(std::u16string_view argument) {
    if (!argument.empty() && argument.find_first_of(u" \t\"") == std::u16string_view::npos)
        return std::u16string(argument);

    std::u16string quoted = u"\"";
    size_t backslashes = 0;
    for (const char16_t unit : argument) {
        if (unit == u'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count as escapes only before a quote: there they are doubled, and
        // one more escapes the quote itself.
        const size_t written = unit == u'"' ? backslashes * 2 + 1 : backslashes;
        quoted.append(written, u'\\');
        quoted += unit;
        backslashes = 0;
    }
    // The closing quote follows, so trailing backslashes are doubled too.
    quoted.append(backslashes * 2, u'\\');
    quoted += u'"';
    return quoted;
}
