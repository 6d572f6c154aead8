/*
 * Measures text through Qt, keeping one entry for each distinct font spec. Every public method
 * goes through EntryFor, which builds the entry on first use, so the widths, the metrics and the
 * QFont handed out for a spec agree with each other. ToQFont and FromQFont convert between the
 * spec's points and Qt's pixels.
 */
#include "notice/qt_font_metrics.h"

#include <QString>
#include <QStringList>
#include <cmath>

namespace notice {

namespace {

constexpr int LayoutDpi = 96;
constexpr int PointsPerInch = 72;

} // namespace

QFont ToQFont(const FontSpec& fontSpec) {
    QFont font;
    font.setFamilies({QString::fromStdU16String(fontSpec.face)});
    // Adding half the divisor rounds to the nearest pixel: 8 points give (768 + 36) / 72 = 11,
    // where plain integer division would give 10.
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
    // A font sized in pixels, as ToQFont makes them, has no positive point size, so its pixels are
    // converted back: 11 * 72 / 96 = 8.25, rounded to 8.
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
    // Entries sit behind pointers so that a growing vector does not move them; references handed
    // out by Font stay valid.
    FEntries.push_back(std::make_unique<Entry>(Entry{fontSpec, font, QFontMetrics(font), {}}));
    return *FEntries.back();
}

int QtFontMetrics::TextWidth(const FontSpec& font, std::u16string_view text) {
    // Enough for the texts of any sensible notice; a flood only costs re-measuring.
    constexpr qsizetype MaxRememberedWidths = 4096;
    Entry& entry = EntryFor(font);
    // This constructor copies the characters, so the key can stay in the hash after the caller's
    // view is gone.
    const QString key(reinterpret_cast<const QChar*>(text.data()),
                      static_cast<qsizetype>(text.size()));
    if (const auto known = entry.widths.constFind(key); known != entry.widths.cend()) {
        return *known;
    }
    // The limit holds per font, and reaching it forgets the widths of this font alone.
    if (entry.widths.size() >= MaxRememberedWidths) {
        entry.widths.clear();
    }
    const int width = entry.metrics.horizontalAdvance(key);
    entry.widths.insert(key, width);
    return width;
}

int QtFontMetrics::CellHeight(const FontSpec& font) {
    const QFontMetrics& metrics = EntryFor(font).metrics;
    return metrics.ascent() + metrics.descent();
}

int QtFontMetrics::Ascent(const FontSpec& font) {
    return EntryFor(font).metrics.ascent();
}

const QFont& QtFontMetrics::Font(const FontSpec& font) {
    return EntryFor(font).font;
}

} // namespace notice
