#pragma once

#include "notice/colour.h"
#include "notice/font.h"
#include "notice/tag.h"

#include <optional>
#include <string>

namespace notice {

enum class Script { None, Super, Sub };

// A font with its colour: what a link saves and gives back.
struct Pen {
    FontSpec font;
    std::optional<Rgb> colour; // nothing: clNone, the text is not drawn
};

// The style in force while a line is walked, changed by the style tags.
class TextStyle {
public:
    TextStyle(const Pen& own, double superSubScriptRatio, const SystemColours& system);

    // Acts on a tag's style effect; alignment, rules and indent are the layout's business.
    void Apply(const Tag& tag);

    // The font text is measured and drawn in now, super- or subscript size included.
    FontSpec Font() const;
    std::optional<Rgb> TextColour() const;
    std::optional<Rgb> Background() const { return FBackground; }
    Script CurrentScript() const { return FScript; }

    bool InLink() const { return FInLink; }
    const std::u16string& LinkTarget() const { return FLinkTarget; }
    // Grows by one with every link that begins, so the layout can tell links apart.
    int LinkSerial() const { return FLinkSerial; }

private:
    void ApplyFont(const Tag& tag);
    void BeginLink(const Tag& tag);

    const SystemColours* FSystem;
    Pen FOwn;
    double FRatio;
    Pen FPen;
    std::optional<Rgb> FBackground;
    Script FScript = Script::None;
    std::optional<Rgb> FColourBeforeFont;
    Pen FPenBeforeLink;
    bool FInLink = false;
    std::u16string FLinkTarget;
    int FLinkSerial = 0;
};

} // namespace notice
