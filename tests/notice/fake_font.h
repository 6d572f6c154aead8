#pragma once

#include "notice/colour.h"
#include "notice/font.h"

// Every character is as wide as the size in points (one more when bold); a cell is five
// pixels higher than the size.
class FakeFontMetrics : public notice::FontMetrics {
public:
    int TextWidth(const notice::FontSpec& font, std::u16string_view text) override {
        return static_cast<int>(text.size()) * (font.points + (font.bold ? 1 : 0));
    }
    int CellHeight(const notice::FontSpec& font) override { return font.points + 5; }
};

// System colour number n is #n0AABB, so a test can tell which element was asked for.
class FakeSystemColours : public notice::SystemColours {
public:
    notice::Rgb Colour(notice::SystemColour element) const override {
        return notice::Rgb{static_cast<uint8_t>(static_cast<int>(element) << 4), 0xAA, 0xBB};
    }
};
