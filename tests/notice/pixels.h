#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <functional>

// The bounding box of the pixels that pass `test`; empty when none does.
inline QRect PixelsWhere(const QImage& image, const std::function<bool(const QColor&)>& test) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (test(image.pixelColor(x, y))) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// Anti-aliased glyph pixels of a pure colour keep that colour's dominant channel.
inline bool IsBluish(const QColor& c) {
    return c.blue() > 160 && c.red() < 120 && c.green() < 120;
}
inline bool IsReddish(const QColor& c) {
    return c.red() > 160 && c.blue() < 120 && c.green() < 120;
}
inline bool IsNotWhite(const QColor& c) {
    return c != QColor(Qt::white);
}
