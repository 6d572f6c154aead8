#include "notice_label/qt_font_metrics.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace notice {

namespace {

constexpr int LayoutDpi = 96;
constexpr int PointsPerInch = 72;

struct Extent {
    qreal ascent = 0;
    qreal descent = 0;
    Cell Rounded() const {
        return Cell{static_cast<int>(std::lround(ascent)), static_cast<int>(std::lround(descent))};
    }
};

// A face's cell as Windows measures it: the whole font's ascent and descent from its OS/2
// table, the bounds its glyphs are made to stay within, the same at every size and scale. Qt's
// figures may be the face's typographic ones instead (Wine's Tahoma asks for those, and they lie
// inside its glyphs) or the hinted ones of one size. A face without the table keeps Qt's.
Extent ExtentOf(const QRawFont& face) {
    constexpr qsizetype WinAscentAt = 74; // usWinAscent, then usWinDescent, big-endian
    const QByteArray os2 = face.fontTable("OS/2");
    if (os2.size() >= WinAscentAt + 4 && face.unitsPerEm() > 0) {
        const auto unsigned16 = [&](qsizetype at) {
            return (static_cast<uchar>(os2[at]) << 8) | static_cast<uchar>(os2[at + 1]);
        };
        const int ascent = unsigned16(WinAscentAt);
        const int descent = unsigned16(WinAscentAt + 2);
        if (ascent + descent > 0) {
            const qreal perUnit = face.pixelSize() / face.unitsPerEm();
            return Extent{ascent * perUnit, descent * perUnit};
        }
    }
    return Extent{face.ascent(), face.descent()};
}

// The cell of the faces that draw the text: Qt's layout picks a fallback face for every
// character the font's own face lacks.
Cell CellOfFacesDrawing(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    QTextOption oneLine;
    oneLine.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(oneLine);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    Cell cell;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        cell = Union(cell, ExtentOf(run.rawFont()).Rounded());
    }
    return cell;
}

} // namespace

QFont ToQFont(const FontSpec& fontSpec) {
    QFont font;
    font.setFamilies({QString::fromStdU16String(fontSpec.face)});
    font.setPixelSize((fontSpec.points * LayoutDpi + PointsPerInch / 2) / PointsPerInch);
    font.setBold(fontSpec.bold);
    font.setItalic(fontSpec.italic);
    font.setUnderline(fontSpec.underline);
    font.setStrikeOut(fontSpec.strikeOut);
    return font;
}

FontSpec FromQFont(const QFont& font) {
    FontSpec fontSpec;
    fontSpec.face =
        (font.families().isEmpty() ? font.family() : font.families().front()).toStdU16String();
    fontSpec.points =
        font.pointSizeF() > 0
            ? static_cast<int>(std::lround(font.pointSizeF()))
            : static_cast<int>(std::lround(font.pixelSize() * double(PointsPerInch) / LayoutDpi));
    fontSpec.bold = font.bold();
    fontSpec.italic = font.italic();
    fontSpec.underline = font.underline();
    fontSpec.strikeOut = font.strikeOut();
    return fontSpec;
}

QtFontMetrics::Entry& QtFontMetrics::EntryFor(const FontSpec& fontSpec) {
    for (const std::unique_ptr<Entry>& entry : FEntries) {
        if (entry->fontSpec == fontSpec) {
            return *entry;
        }
    }
    QFont font = ToQFont(fontSpec);
    font.setUnderline(false);
    const Cell ownCell = ExtentOf(QRawFont::fromFont(font)).Rounded();
    FEntries.push_back(
        std::make_unique<Entry>(Entry{fontSpec, font, QFontMetrics(font), ownCell, {}}));
    return *FEntries.back();
}

const QtFontMetrics::Measured& QtFontMetrics::Measure(const FontSpec& font,
                                                      std::u16string_view text) {
    // Enough for the texts of any sensible notice; a flood only costs measuring again.
    constexpr qsizetype MaxRemembered = 4096;
    Entry& entry = EntryFor(font);
    const QString key(reinterpret_cast<const QChar*>(text.data()),
                      static_cast<qsizetype>(text.size()));
    if (const auto known = entry.texts.constFind(key); known != entry.texts.cend()) {
        return *known;
    }
    if (entry.texts.size() >= MaxRemembered) {
        entry.texts.clear();
    }
    // The font's own face counts even where it draws nothing, so that a line's height does not
    // hang on which characters it holds.
    const Cell cell = Union(entry.ownCell, CellOfFacesDrawing(key, entry.font));
    return *entry.texts.insert(key, Measured{entry.metrics.horizontalAdvance(key), cell});
}

int QtFontMetrics::TextWidth(const FontSpec& font, std::u16string_view text) {
    return Measure(font, text).width;
}

Cell QtFontMetrics::FontCell(const FontSpec& font) {
    return EntryFor(font).ownCell;
}

Cell QtFontMetrics::TextCell(const FontSpec& font, std::u16string_view text) {
    return Measure(font, text).cell;
}

const QFont& QtFontMetrics::Font(const FontSpec& font) {
    return EntryFor(font).font;
}

UnderlinePlace QtFontMetrics::Underline(const FontSpec& font) {
    const QFontMetricsF metrics(EntryFor(font).font);
    return UnderlinePlace{static_cast<int>(std::ceil(metrics.underlinePos())),
                          std::max(1, static_cast<int>(std::lround(metrics.lineWidth())))};
}

} // namespace notice
