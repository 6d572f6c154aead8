/*
 * Splits a prepared line into text and tags, and reads what a tag says. SplitLine finds the angle
 * brackets and hands what lies between them to ReadTag, which tells the kind from a few letters of
 * the name and keeps the whole tag text. AttributeValue searches that kept text later, when the
 * layout or the style needs a value.
 */
#include "notice/tag.h"

#include "norr/ascii.h"
#include "notice/prepare.h"

namespace notice {

namespace {

// Names that share the tested letters give the same kind: S and STRIKE are both StrikeOut, since
// their third letter is neither P nor B. Past the end of the name, letter gives a null character,
// which matches no case.
TagKind KindOfOpeningName(std::u16string_view name) {
    const auto letter = [&](size_t i) {
        return i < name.size() ? norr::AsciiUpperCase(name[i]) : u'\0';
    };
    switch (letter(0)) {
    case u'A':
        return letter(1) == u'L' ? TagKind::Align : TagKind::Link;
    case u'B':
        return TagKind::Bold;
    case u'F':
        return TagKind::Font;
    case u'H':
        return letter(1) == u'R' ? TagKind::Rule : TagKind::None;
    case u'I':
        return letter(1) == u'N' ? TagKind::Indent : TagKind::Italic;
    case u'S':
        if (letter(2) == u'P') {
            return TagKind::Superscript;
        }
        return letter(2) == u'B' ? TagKind::Subscript : TagKind::StrikeOut;
    case u'U':
        return TagKind::Underline;
    default:
        return TagKind::None;
    }
}

// The text between the first two `quote`s of `text` (to its end when the second is missing).
std::u16string_view Quoted(std::u16string_view text, size_t firstQuote, char16_t quote) {
    const size_t second = text.find(quote, firstQuote + 1);
    return text.substr(firstQuote + 1, second == std::u16string_view::npos
                                           ? std::u16string_view::npos
                                           : second - firstQuote - 1);
}

} // namespace

Tag ReadTag(std::u16string_view text) {
    Tag tag;
    tag.text = std::u16string(text);
    if (!text.empty() && text.front() == u'/') {
        // With one letter left, /SUP and /SUB come out as StrikeOut, so TextStyle::Apply ends the
        // script on a closing StrikeOut.
        tag.closing = true;
        // Told by the first letter alone, which reads as a one-letter opening name would.
        tag.kind = KindOfOpeningName(text.substr(1, 1));
    } else {
        tag.kind = KindOfOpeningName(text.substr(0, text.find(u' ')));
    }
    return tag;
}

std::vector<LineItem> SplitLine(std::u16string_view line) {
    std::vector<LineItem> items;
    std::u16string pending; // visible text since the last tag
    // Known once, so a line full of < without > is not searched again for each of them.
    const size_t lastClose = line.rfind(u'>');
    size_t at = 0;
    while (at < line.size()) {
        const size_t open = line.find(u'<', at);
        pending.append(line.substr(at, open == std::u16string_view::npos ? open : open - at));
        if (open == std::u16string_view::npos) {
            break;
        }
        // Past the last closing bracket no tag can end. Once this test is passed, the search for
        // the closing bracket below must succeed, so its result needs no check.
        if (lastClose == std::u16string_view::npos || lastClose < open) {
            at = open + 1; // a lone < vanishes
            continue;
        }
        const size_t close = line.find(u'>', open + 1);
        if (!pending.empty()) {
            // Decoded only now, with the tags already cut out, so a bracket written as a reference
            // shows as text and starts no tag.
            items.emplace_back(DecodeAngleReferences(pending));
            pending.clear();
        }
        items.emplace_back(ReadTag(line.substr(open + 1, close - open - 1)));
        at = close + 1;
    }
    if (!pending.empty()) {
        items.emplace_back(DecodeAngleReferences(pending));
    }
    return items;
}

// Takes a double-quoted value first, then a single-quoted one, then a bare word. For SIZE in "FONT
// SIZE=3 X" the rest is "=3 X"; dropping its first character and cutting at the blank leaves "3".
// An absent name gives nothing.
std::optional<std::u16string> AttributeValue(std::u16string_view tagText,
                                             std::u16string_view name) {
    const size_t found = norr::FindAsciiCaseBlind(tagText, name);
    if (found == std::u16string_view::npos) {
        return std::nullopt;
    }
    const std::u16string_view rest = tagText.substr(found + name.size());
    if (const size_t quote = rest.find(u'"'); quote != std::u16string_view::npos) {
        return std::u16string(Quoted(rest, quote, u'"'));
    }
    if (const size_t quote = rest.find(u'\''); quote != std::u16string_view::npos) {
        return std::u16string(Quoted(rest, quote, u'\''));
    }
    // An empty rest is passed on as it is, because substr(1) on it would throw.
    const std::u16string_view value = norr::TrimBlanks(rest.empty() ? rest : rest.substr(1));
    return std::u16string(value.substr(0, value.find(u' ')));
}

} // namespace notice
