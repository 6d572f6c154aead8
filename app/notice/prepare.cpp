/*
 * Turns raw notice markup into the lines that SplitLine later cuts into text and tags.
 * PrepareNotice works in a fixed order: character references, CR LF pairs, BR tags, a break after
 * plain HR tags, then the cut into lines. The references for angle brackets are left to
 * DecodeAngleReferences, which SplitLine calls once the tags are cut out.
 */
#include "notice/prepare.h"

#include "norr/ascii.h"

namespace notice {

namespace {

struct Replacement {
    std::u16string_view from;
    std::u16string_view to;
};

// Replaced one after the other, so "&amp;quot;" ends as a double quote.
constexpr Replacement CharacterReferences[] = {
    {u"&amp;", u"&"},        {u"&quot;", u"\""},     {u"&reg;", u"\u00AE"}, {u"&copy;", u"\u00A9"},
    {u"&trade;", u"\u2122"}, {u"&euro;", u"\u20AC"}, {u"&nbsp;", u" "},
};

std::u16string RemoveCRLF(std::u16string_view text) {
    std::u16string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A removed pair joins the text on both sides; a lone CR or LF stays and cuts the line
        // later.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            ++i;
            continue;
        }
        result.push_back(text[i]);
    }
    return result;
}

// Each <HR> keeps its own letters and gets a line feed after it.
std::u16string PutBreakAfterRules(std::u16string_view text) {
    // A rule with attributes, such as HR SIZE=3, does not match and stays inside its line; the
    // layout ends the line there itself.
    constexpr std::u16string_view Rule = u"<HR>";
    std::u16string result;
    result.reserve(text.size());
    size_t copied = 0;
    for (size_t at = norr::FindAsciiCaseBlind(text, Rule); at != std::u16string_view::npos;
         at = norr::FindAsciiCaseBlind(text, Rule, copied)) {
        const size_t end = at + Rule.size();
        result.append(text.substr(copied, end - copied));
        result.push_back(u'\n');
        copied = end;
    }
    result.append(text.substr(copied));
    return result;
}

std::vector<std::u16string> CutIntoLines(std::u16string_view text) {
    // One line exists from the start, so empty text gives one empty line and text ending in a
    // break gives an empty last line.
    std::vector<std::u16string> lines(1);
    for (char16_t c : text) {
        if (c == u'\r' || c == u'\n') {
            lines.emplace_back();
        } else {
            lines.back().push_back(c);
        }
    }
    return lines;
}

} // namespace

std::vector<std::u16string> PrepareNotice(std::u16string_view notice) {
    std::u16string text(notice);
    for (const Replacement& reference : CharacterReferences) {
        text = norr::ReplaceAllAsciiCaseBlind(text, reference.from, reference.to);
    }
    // Must run before BR becomes a line feed: a carriage return just before a BR tag would
    // otherwise pair with the new line feed, and the break would vanish.
    text = RemoveCRLF(text);
    text = norr::ReplaceAllAsciiCaseBlind(text, u"<BR>", u"\n");
    return CutIntoLines(PutBreakAfterRules(text));
}

std::u16string DecodeAngleReferences(std::u16string_view text) {
    return norr::ReplaceAllAsciiCaseBlind(norr::ReplaceAllAsciiCaseBlind(text, u"&lt;", u"<"),
                                          u"&gt;", u">");
}

} // namespace notice
