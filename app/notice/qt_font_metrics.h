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

// Font metrics through QFontMetrics, kept per font for the life of the object; widths are
// remembered too, since shaping text is the dearest part of a layout.
class QtFontMetrics : public FontMetrics {
public:
    int TextWidth(const FontSpec& font, std::u16string_view text) override;
    int CellHeight(const FontSpec& font) override;
    int Ascent(const FontSpec& font);
    const QFont& Font(const FontSpec& font);

private:
    struct Entry {
        FontSpec fontSpec;
        QFont font;
        QFontMetrics metrics;
        QHash<QString, int> widths;
    };
    Entry& EntryFor(const FontSpec& font);
    std::vector<std::unique_ptr<Entry>> FEntries;
};

} // namespace notice
