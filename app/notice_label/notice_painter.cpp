#include "notice_label/notice_painter.h"

#include <QColor>
#include <QPainter>
#include <QString>
#include <algorithm>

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
        const int baseline = run.rect.y + run.ascent;
        painter.setPen(ToQColor(*colour));
        painter.drawText(QPoint(run.rect.x, baseline), QString::fromStdU16String(run.text));
        if (run.font.underline) {
            // Inside the run's cell, wherever the face would put it: it must not touch the
            // line below.
            const UnderlinePlace underline = metrics.Underline(run.font);
            const int descent = run.rect.height - run.ascent;
            const int offset =
                std::clamp(underline.offset, 0, std::max(0, descent - underline.thickness));
            painter.fillRect(
                QRect(run.rect.x, baseline + offset, run.rect.width, underline.thickness),
                ToQColor(*colour));
        }
    }
    for (const HorizontalRule& rule : layout.rules) {
        painter.fillRect(QRect(0, rule.y, layout.width, rule.thickness), ToQColor(Black));
    }
    painter.restore();
}

} // namespace notice
