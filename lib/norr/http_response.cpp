/*
 * Interprets the raw fields of a response without changing them. A gzip body is inflated into a
 * new string on each call, while the header parsers cut views out of the caller's text and copy
 * only what they return. Those views own nothing, so the header text has to outlive the parsing.
 */
#include "norr/http_response.h"

#include "norr/ascii.h"
#include "norr/gzip.h"

namespace norr {
namespace {

std::u16string_view StripEnclosing(std::u16string_view text, char16_t quote) {
    if (text.size() >= 2 && text.front() == quote && text.back() == quote)
        return text.substr(1, text.size() - 2);
    return text;
}

// The pieces of `text` between the separators (an empty text is one empty piece).
std::vector<std::u16string_view> Split(std::u16string_view text, char16_t separator) {
    std::vector<std::u16string_view> pieces;
    for (size_t start = 0;;) {
        size_t end = text.find(separator, start);
        // For the last piece end is npos, and the oversized count makes substr stop at the end of
        // the text.
        pieces.push_back(text.substr(start, end - start));
        if (end == std::u16string_view::npos)
            return pieces;
        start = end + 1;
    }
}

} // namespace

std::string ResponseContent(const HTTPResponse& response) {
    // An empty body (a 204, a redirect) holds no stream to inflate.
    if (response.contentEncoding == u"gzip" && !response.body.empty())
        return InflateGzip(response.body);
    return response.body;
}

std::u16string ContentCharSetOf(std::u16string_view contentType) {
    for (std::u16string_view piece : Split(contentType, u';')) {
        if (!StartsWithAsciiCaseBlind(TrimBlanks(piece), u"charset"))
            continue;
        std::vector<std::u16string_view> nameAndValue = Split(piece, u'=');
        // A second equals sign, or none, makes the parameter malformed, which counts as no
        // charset.
        if (nameAndValue.size() != 2)
            return {};
        return std::u16string(
            StripEnclosing(StripEnclosing(TrimBlanks(nameAndValue[1]), u'\''), u'"'));
    }
    return {};
}

HTTPCookie CookieOfSetCookie(std::u16string_view setCookie) {
    std::u16string_view pair = setCookie.substr(0, setCookie.find(u';'));
    size_t equals = pair.find(u'=');
    // Without an equals sign the whole pair becomes the name, with an empty value.
    if (equals == std::u16string_view::npos)
        return {std::u16string(TrimBlanks(pair)), {}};
    return {std::u16string(TrimBlanks(pair.substr(0, equals))),
            std::u16string(TrimBlanks(pair.substr(equals + 1)))};
}

} // namespace norr
