#pragma once

#include "notice/colour.h"
#include "notice/font.h"

#include <algorithm>

// Every character is as wide as the size in points (one more when bold); a cell reaches three
// pixels more than the size above the baseline and two below. Hangul is drawn by a fallback
// face whose cell reaches one pixel further each way.
class FakeFontMetrics : public notice::FontMetrics {
public:
    int TextWidth(const notice::FontSpec& font, std::u16string_view text) override {
        return static_cast<int>(text.size()) * (font.points + (font.bold ? 1 : 0));
    }
    notice::Cell FontCell(const notice::FontSpec& font) override {
        return notice::Cell{font.points + 3, 2};
    }
    notice::Cell TextCell(const notice::FontSpec& font, std::u16string_view text) override {
        const bool hangul = std::any_of(text.begin(), text.end(),
                                        [](char16_t c) { return c >= 0xAC00 && c <= 0xD7A3; });
        return hangul ? notice::Cell{font.points + 4, 3} : FontCell(font);
    }
};

// System colour number n is #n0AABB, so a test can tell which element was asked for.
class FakeSystemColours : public notice::SystemColours {
public:
    notice::Rgb Colour(notice::SystemColour element) const override {
        return notice::Rgb{static_cast<uint8_t>(static_cast<int>(element) << 4), 0xAA, 0xBB};
    }
};
