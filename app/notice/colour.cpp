#include "notice/colour.h"

#include "norr/ascii.h"
#include "notice/number.h"

#include <string>

namespace notice {

namespace {

struct FixedName {
    std::u16string_view name; // in capitals
    Rgb rgb;
};

// Channels stand in red, green, blue order here, the reverse of a hexadecimal number in the
// markup: clSkyBlue is A6, CA, F0, and the same colour as a number is $F0CAA6.
constexpr FixedName FixedColours[] = {
    {u"CLBLACK", {0x00, 0x00, 0x00}},      {u"CLMAROON", {0x80, 0x00, 0x00}},
    {u"CLGREEN", {0x00, 0x80, 0x00}},      {u"CLOLIVE", {0x80, 0x80, 0x00}},
    {u"CLNAVY", {0x00, 0x00, 0x80}},       {u"CLPURPLE", {0x80, 0x00, 0x80}},
    {u"CLTEAL", {0x00, 0x80, 0x80}},       {u"CLGRAY", {0x80, 0x80, 0x80}},
    {u"CLSILVER", {0xC0, 0xC0, 0xC0}},     {u"CLRED", {0xFF, 0x00, 0x00}},
    {u"CLLIME", {0x00, 0xFF, 0x00}},       {u"CLYELLOW", {0xFF, 0xFF, 0x00}},
    {u"CLBLUE", {0x00, 0x00, 0xFF}},       {u"CLFUCHSIA", {0xFF, 0x00, 0xFF}},
    {u"CLAQUA", {0x00, 0xFF, 0xFF}},       {u"CLWHITE", {0xFF, 0xFF, 0xFF}},
    {u"CLMONEYGREEN", {0xC0, 0xDC, 0xC0}}, {u"CLSKYBLUE", {0xA6, 0xCA, 0xF0}},
    {u"CLCREAM", {0xFF, 0xFB, 0xF0}},      {u"CLMEDGRAY", {0xA0, 0xA0, 0xA4}},
};

struct SystemName {
    std::u16string_view name; // in capitals
    SystemColour element;
};

constexpr SystemName SystemColourNames[] = {
    {u"CLACTIVEBORDER", SystemColour::ActiveBorder},
    {u"CLACTIVECAPTION", SystemColour::ActiveCaption},
    {u"CLAPPWORKSPACE", SystemColour::AppWorkSpace},
    {u"CLBACKGROUND", SystemColour::Background},
    {u"CLBTNFACE", SystemColour::BtnFace},
    {u"CLBTNHIGHLIGHT", SystemColour::BtnHighlight},
    {u"CLBTNSHADOW", SystemColour::BtnShadow},
    {u"CLBTNTEXT", SystemColour::BtnText},
    {u"CLCAPTIONTEXT", SystemColour::CaptionText},
    {u"CLGRADIENTACTIVECAPTION", SystemColour::GradientActiveCaption},
    {u"CLGRADIENTINACTIVECAPTION", SystemColour::GradientInactiveCaption},
    {u"CLGRAYTEXT", SystemColour::GrayText},
    {u"CLHIGHLIGHT", SystemColour::Highlight},
    {u"CLHIGHLIGHTTEXT", SystemColour::HighlightText},
    {u"CLHOTLIGHT", SystemColour::HotLight},
    {u"CLINACTIVEBORDER", SystemColour::InactiveBorder},
    {u"CLINACTIVECAPTION", SystemColour::InactiveCaption},
    {u"CLINACTIVECAPTIONTEXT", SystemColour::InactiveCaptionText},
    {u"CLINFOBK", SystemColour::InfoBk},
    {u"CLINFOTEXT", SystemColour::InfoText},
    {u"CLMENU", SystemColour::Menu},
    {u"CLMENUBAR", SystemColour::MenuBar},
    {u"CLMENUHIGHLIGHT", SystemColour::MenuHighlight},
    {u"CLMENUTEXT", SystemColour::MenuText},
    {u"CLSCROLLBAR", SystemColour::ScrollBar},
    {u"CL3DDKSHADOW", SystemColour::DkShadow3D},
    {u"CL3DLIGHT", SystemColour::Light3D},
    {u"CLWINDOW", SystemColour::Window},
    {u"CLWINDOWFRAME", SystemColour::WindowFrame},
    {u"CLWINDOWTEXT", SystemColour::WindowText},
};

// The name must already be in capitals, since the tables are compared exactly; a lower-case letter
// would match nothing.
std::optional<MarkupColour> ColourOfName(std::u16string_view upperName,
                                         const SystemColours& system) {
    for (const FixedName& fixed : FixedColours) {
        if (fixed.name == upperName) {
            return MarkupColour{MarkupColour::Kind::Rgb, fixed.rgb};
        }
    }
    for (const SystemName& named : SystemColourNames) {
        if (named.name == upperName) {
            return MarkupColour{MarkupColour::Kind::Rgb, system.Colour(named.element)};
        }
    }
    // For this kind and the next, rgb is only filler (black), so a reader must look at kind first.
    if (upperName == u"CLNONE") {
        return MarkupColour{MarkupColour::Kind::None, {}};
    }
    if (upperName == u"CLDEFAULT") {
        return MarkupColour{MarkupColour::Kind::Default, {}};
    }
    return std::nullopt;
}

std::optional<MarkupColour> ColourOfNumber(std::u16string_view value) {
    std::u16string text(value);
    if (!text.empty() && text.front() == u'#') {
        // Leaves ParseWholeNumber one hexadecimal prefix to deal with, so "#FF" and "$FF" read the
        // same.
        text.front() = u'$';
    }
    const std::optional<int32_t> number = ParseWholeNumber(text);
    // The range is checked before the split, because the masks below would silently drop higher
    // bits: $1000000 would otherwise turn black.
    if (!number || *number < 0 || *number > 0xFFFFFF) {
        return std::nullopt;
    }
    // The lowest byte is red: 255 gives pure red, and $FF8000 gives red 0, green 128, blue 255.
    const Rgb rgb{static_cast<uint8_t>(*number & 0xFF), static_cast<uint8_t>((*number >> 8) & 0xFF),
                  static_cast<uint8_t>((*number >> 16) & 0xFF)};
    return MarkupColour{MarkupColour::Kind::Rgb, rgb};
}

} // namespace

std::optional<MarkupColour> ParseColour(std::u16string_view value, const SystemColours& system) {
    if (std::optional<MarkupColour> named = ColourOfName(norr::AsciiUpperCase(value), system)) {
        return named;
    }
    return ColourOfNumber(value);
}

} // namespace notice
