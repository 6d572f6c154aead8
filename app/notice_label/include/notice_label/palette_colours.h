#pragma once

#include "notice/colour.h"

#include <QPalette>

namespace notice {

// The system colours of the markup, taken from a widget palette.
class PaletteColours : public SystemColours {
public:
    explicit PaletteColours(const QPalette& palette) : FPalette(palette) {}
    Rgb Colour(SystemColour element) const override;

private:
    QPalette FPalette;
};

} // namespace notice
