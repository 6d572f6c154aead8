#include "notice_label/palette_colours.h"

namespace notice {

namespace {

struct PaletteSource {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The nearest palette entry for each screen element.
PaletteSource SourceOf(SystemColour element) {
    constexpr QPalette::ColorGroup Active = QPalette::Active;
    constexpr QPalette::ColorGroup Inactive = QPalette::Inactive;
    constexpr QPalette::ColorGroup Disabled = QPalette::Disabled;
    switch (element) {
    case SystemColour::ActiveBorder:
    case SystemColour::InactiveBorder:
    case SystemColour::ScrollBar:
        return {Active, QPalette::Button};
    case SystemColour::ActiveCaption:
    case SystemColour::GradientActiveCaption:
    case SystemColour::Highlight:
    case SystemColour::MenuHighlight:
        return {Active, QPalette::Highlight};
    case SystemColour::AppWorkSpace:
    case SystemColour::Background:
    case SystemColour::BtnShadow:
        return {Active, QPalette::Dark};
    case SystemColour::BtnFace:
    case SystemColour::Menu:
    case SystemColour::MenuBar:
        return {Active, QPalette::Button};
    case SystemColour::BtnHighlight:
        return {Active, QPalette::Light};
    case SystemColour::BtnText:
        return {Active, QPalette::ButtonText};
    case SystemColour::CaptionText:
    case SystemColour::HighlightText:
        return {Active, QPalette::HighlightedText};
    case SystemColour::GradientInactiveCaption:
    case SystemColour::InactiveCaption:
        return {Inactive, QPalette::Highlight};
    case SystemColour::GrayText:
    case SystemColour::InactiveCaptionText:
        return {Disabled, QPalette::Text};
    case SystemColour::HotLight:
        return {Active, QPalette::Link};
    case SystemColour::InfoBk:
        return {Active, QPalette::ToolTipBase};
    case SystemColour::InfoText:
        return {Active, QPalette::ToolTipText};
    case SystemColour::MenuText:
    case SystemColour::WindowText:
        return {Active, QPalette::WindowText};
    case SystemColour::DkShadow3D:
    case SystemColour::WindowFrame:
        return {Active, QPalette::Shadow};
    case SystemColour::Light3D:
        return {Active, QPalette::Midlight};
    case SystemColour::Window:
        return {Active, QPalette::Base};
    }
    return {Active, QPalette::WindowText};
}

} // namespace

Rgb PaletteColours::Colour(SystemColour element) const {
    const PaletteSource source = SourceOf(element);
    const QColor colour = FPalette.color(source.group, source.role);
    return Rgb{static_cast<uint8_t>(colour.red()), static_cast<uint8_t>(colour.green()),
               static_cast<uint8_t>(colour.blue())};
}

} // namespace notice
