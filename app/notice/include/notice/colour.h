#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace notice {

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

constexpr Rgb Black{0x00, 0x00, 0x00};
constexpr Rgb Blue{0x00, 0x00, 0xFF};
constexpr Rgb Red{0xFF, 0x00, 0x00};

// The colours the system uses for its screen elements, by their markup names.
enum class SystemColour {
    ActiveBorder,
    ActiveCaption,
    AppWorkSpace,
    Background,
    BtnFace,
    BtnHighlight,
    BtnShadow,
    BtnText,
    CaptionText,
    GradientActiveCaption,
    GradientInactiveCaption,
    GrayText,
    Highlight,
    HighlightText,
    HotLight,
    InactiveBorder,
    InactiveCaption,
    InactiveCaptionText,
    InfoBk,
    InfoText,
    Menu,
    MenuBar,
    MenuHighlight,
    MenuText,
    ScrollBar,
    DkShadow3D,
    Light3D,
    Window,
    WindowFrame,
    WindowText,
};

// The current system colours; the painter fills it from its palette.
class SystemColours {
public:
    virtual ~SystemColours() = default;
    virtual Rgb Colour(SystemColour element) const = 0;
};

// A colour value of the markup once read: an actual colour, clNone or clDefault.
struct MarkupColour {
    enum class Kind { Rgb, None, Default };
    Kind kind = Kind::Rgb;
    Rgb rgb;
};

// A colour name (any letter case, system colours resolved through `system`) or a number
// (decimal, hexadecimal after "$" or "#", red in the lowest byte). Nothing for any other
// text, and for a number outside 0..$FFFFFF.
std::optional<MarkupColour> ParseColour(std::u16string_view value, const SystemColours& system);

} // namespace notice
