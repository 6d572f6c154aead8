#pragma once

#include "notice/font.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

namespace notice {

// The Qt font for a markup font. Sizes are points at 96 dots per inch, the unit of the
// label's box, so 8 points are 11 pixels whatever the screen says.
QFont ToQFont(const FontSpec& font);

// The markup font of a Qt font (its first family, its size in whole points).
FontSpec FromQFont(const QFont& font);

// Where an underline lies below the baseline, and how thick it is, in pixels.
struct UnderlinePlace {
    int offset = 0;
    int thickness = 1;
};

// Font metrics of the faces Qt actually draws with, its fallback faces included, kept per font
// for the life of the object; what a text measures is remembered too, since shaping text is the
// dearest part of a layout. A cell is the same at every scale: it comes from the faces' own
// design, not from what a font engine makes of them for one screen.
class QtFontMetrics : public FontMetrics {
public:
    int TextWidth(const FontSpec& font, std::u16string_view text) override;
    Cell FontCell(const FontSpec& font) override;
    Cell TextCell(const FontSpec& font, std::u16string_view text) override;
    // The font the painter draws the text in. It has no underline: the painter draws that
    // itself, inside the text's cell.
    const QFont& Font(const FontSpec& font);
    UnderlinePlace Underline(const FontSpec& font);

private:
    struct Measured {
        int width = 0;
        Cell cell;
    };
    struct Entry {
        FontSpec fontSpec;
        QFont font; // as drawn
        QFontMetrics metrics;
        Cell ownCell;
        QHash<QString, Measured> texts;
    };
    Entry& EntryFor(const FontSpec& font);
    const Measured& Measure(const FontSpec& font, std::u16string_view text);
    std::vector<std::unique_ptr<Entry>> FEntries;
};

} // namespace notice
