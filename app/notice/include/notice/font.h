#pragma once

#include <string>
#include <string_view>

namespace notice {

struct FontSpec {
    std::u16string face;
    int points = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool operator==(const FontSpec&) const = default;
};

// How far a font's cell reaches above and below its baseline, in pixels.
struct Cell {
    int ascent = 0;
    int descent = 0;
    int Height() const { return ascent + descent; }
    bool operator==(const Cell&) const = default;
};

// The cell that holds both.
inline Cell Union(const Cell& one, const Cell& other) {
    return Cell{one.ascent > other.ascent ? one.ascent : other.ascent,
                one.descent > other.descent ? one.descent : other.descent};
}

// Measures text as the painter will draw it, in pixels.
class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    virtual int TextWidth(const FontSpec& font, std::u16string_view text) = 0;
    // The full cell of the font's own face.
    virtual Cell FontCell(const FontSpec& font) = 0;
    // The cell of every face that draws the text in this font: the font's own and those that
    // stand in for it where it has no glyph (Hangul in a Latin face, say).
    virtual Cell TextCell(const FontSpec& font, std::u16string_view text) = 0;
};

} // namespace notice
