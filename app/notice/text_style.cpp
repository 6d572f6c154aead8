/*
 * Keeps the font, colours, script and link state that style tags change as the layout walks
 * through the text. Apply changes the state tag by tag, while Font and TextColour work out what to
 * draw with from the pen, the script and the link. The layout also applies tags to a copy to
 * measure ahead, so Apply must change nothing outside the object.
 */
#include "notice/text_style.h"

#include "norr/ascii.h"
#include "notice/number.h"

#include <algorithm>
#include <cmath>

namespace notice {

namespace {

// Compounded SIZE factors must not overflow or ask the painter for absurd fonts.
constexpr int64_t MinPoints = 1;
constexpr int64_t MaxPoints = 1000;

// Takes 64 bits and narrows only after clamping, so the cast cannot lose anything.
int ClampPoints(int64_t points) {
    return static_cast<int>(std::clamp(points, MinPoints, MaxPoints));
}

// Gives nothing both for a missing attribute and for a value ParseColour cannot read; callers then
// keep what is in force.
std::optional<MarkupColour> ColourAttribute(const Tag& tag, std::u16string_view name,
                                            const SystemColours& system) {
    const std::optional<std::u16string> value = AttributeValue(tag.text, name);
    return value ? ParseColour(norr::AsciiUpperCase(*value), system) : std::nullopt;
}

} // namespace

// Only the address of the system colours is kept, so they must outlive the style and its copies.
TextStyle::TextStyle(const Pen& own, double superSubScriptRatio, const SystemColours& system)
    : FSystem(&system), FOwn(own), FRatio(superSubScriptRatio), FPen(own),
      FColourBeforeFont(own.colour), FPenBeforeLink(own) {}

void TextStyle::Apply(const Tag& tag) {
    const bool on = !tag.closing;
    switch (tag.kind) {
    case TagKind::Bold:
        FPen.font.bold = on;
        break;
    case TagKind::Italic:
        FPen.font.italic = on;
        break;
    case TagKind::Underline:
        FPen.font.underline = on;
        break;
    case TagKind::Superscript:
        FScript = Script::Super;
        break;
    case TagKind::Subscript:
        FScript = Script::Sub;
        break;
    case TagKind::StrikeOut:
        FPen.font.strikeOut = on;
        if (tag.closing) {
            // Closing SUP and SUB tags arrive here too, as ReadTag sees only their S.
            FScript = Script::None;
        }
        break;
    case TagKind::Font:
        if (on) {
            ApplyFont(tag);
        } else {
            // The colour goes back to the one before the latest FONT tag, but the size goes
            // straight to the label's own, however many SIZE factors had piled up.
            FPen.colour = FColourBeforeFont;
            FPen.font.points = FOwn.font.points;
            FBackground.reset();
        }
        break;
    case TagKind::Link:
        if (on) {
            BeginLink(tag);
        } else {
            // Bold, size or colour changed inside the link ends with it. Background and script are
            // not part of the pen and carry on.
            FPen = FPenBeforeLink;
            FInLink = false;
        }
        break;
    case TagKind::None:
    case TagKind::Align:
    case TagKind::Rule:
    case TagKind::Indent:
        break;
    }
}

void TextStyle::ApplyFont(const Tag& tag) {
    FColourBeforeFont = FPen.colour;
    // A value that is neither a name nor a number keeps the colour in force.
    if (std::optional<MarkupColour> colour = ColourAttribute(tag, u"COLOR", *FSystem)) {
        switch (colour->kind) {
        case MarkupColour::Kind::Rgb:
            FPen.colour = colour->rgb;
            break;
        case MarkupColour::Kind::None:
            FPen.colour.reset();
            break;
        case MarkupColour::Kind::Default:
            FPen.colour = FOwn.colour;
            break;
        }
    }
    if (std::optional<MarkupColour> colour = ColourAttribute(tag, u"BGCOLOR", *FSystem)) {
        // A colour of none or default clears the background; a missing or unreadable one leaves
        // it.
        FBackground =
            colour->kind == MarkupColour::Kind::Rgb ? std::optional(colour->rgb) : std::nullopt;
    }
    if (std::optional<std::u16string> size = AttributeValue(tag.text, u"SIZE")) {
        const int64_t n = ParseWholeNumber(norr::AsciiUpperCase(*size)).value_or(2);
        // SIZE counts in halves of the current size: at 8 points, 3 gives 3 * 8 / 2 = 12, and
        // another 3 inside it gives 18. An unreadable value counts as 2 and changes nothing.
        FPen.font.points = ClampPoints(n * FPen.font.points / 2);
    }
}

void TextStyle::BeginLink(const Tag& tag) {
    std::optional<std::u16string> target = AttributeValue(tag.text, u"HREF");
    // An A tag without HREF begins no link: pen and serial stay as they are.
    if (!target) {
        return;
    }
    FPenBeforeLink = FPen;
    FInLink = true;
    FLinkTarget = std::move(*target);
    ++FLinkSerial;
}

FontSpec TextStyle::Font() const {
    FontSpec font = FPen.font;
    if (FScript != Script::None) {
        // Worked out on each call and not stored in the pen, so ending the script restores the
        // full size. At a ratio of two thirds, 8 points become 5.33, rounded to 5.
        font.points = ClampPoints(std::lround(font.points * FRatio));
    }
    return font;
}

std::optional<Rgb> TextStyle::TextColour() const {
    // Link text is blue even where the pen has no colour, so it is drawn there too.
    return FInLink ? std::optional(Blue) : FPen.colour;
}

} // namespace notice
