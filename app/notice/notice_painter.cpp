/*
 * Draws a finished layout in two passes, first the runs and then the rules, so a rule lies over
 * text it crosses. Places and fonts are taken as the layout gives them; only the hover colour is
 * chosen here, so a change of hovered link needs no new layout.
 */
#include "notice/notice_painter.h"

#include <QColor>
#include <QPainter>
#include <QString>

namespace notice {

namespace {

QColor ToQColor(const Rgb& rgb) {
    return QColor(rgb.red, rgb.green, rgb.blue);
}

QRect ToQRect(const Rect& rect) {
    return QRect(rect.x, rect.y, rect.width, rect.height);
}

} // namespace

void PaintNotice(QPainter& painter, const NoticeLayout& layout, QtFontMetrics& metrics,
                 int hoveredLink) {
    painter.save();
    painter.setClipRect(QRect(0, 0, layout.width, layout.height));
    const FontSpec* font = nullptr; // the painter's font; set only when it changes
    for (const TextRun& run : layout.runs) {
        if (run.background) {
            // Comes before the colour test, so a run whose text is not drawn still shows its
            // background.
            painter.fillRect(ToQRect(run.rect), ToQColor(*run.background));
        }
        const std::optional<Rgb> colour = RunColour(run, hoveredLink);
        if (!colour) {
            continue;
        }
        if (!font || !(*font == run.font)) {
            font = &run.font;
            painter.setFont(metrics.Font(run.font));
        }
        painter.setPen(ToQColor(*colour));
        // drawText wants the baseline, not the top: a run at y 20 with an ascent of 12 is drawn at
        // 32.
        painter.drawText(QPoint(run.rect.x, run.rect.y + metrics.Ascent(run.font)),
                         QString::fromStdU16String(run.text));
    }
    for (const HorizontalRule& rule : layout.rules) {
        painter.fillRect(QRect(0, rule.y, layout.width, rule.thickness), ToQColor(Black));
    }
    painter.restore();
}

} // namespace notice
