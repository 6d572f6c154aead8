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

// Measures text as the painter will draw it, in pixels.
class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    virtual int TextWidth(const FontSpec& font, std::u16string_view text) = 0;
    // The full cell height: ascent plus descent.
    virtual int CellHeight(const FontSpec& font) = 0;
};

} // namespace notice
