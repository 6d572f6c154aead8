#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>
#include <vector>

// The rows of a notice's ink, as a reader sees its lines: every stretch of rows that holds a
// pixel other than the background is one band. Lines that touch or run into one another make
// one band of several lines.
struct InkBand {
    int top = 0;
    int height = 0;
};

// The colour most pixels of the area have: the page behind the notice.
inline QRgb BackgroundOf(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    QRgb most = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y) | 0xFF000000u;
            if (++counts[pixel] > counts.value(most)) {
                most = pixel;
            }
        }
    }
    return most;
}

// The bands of the area (in the image's pixels), from the top down.
inline std::vector<InkBand> InkBands(const QImage& image, QRect area) {
    area &= image.rect();
    const QRgb background = BackgroundOf(image, area);
    std::vector<InkBand> bands;
    bool inBand = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool ink = false;
        for (int x = area.left(); x <= area.right() && !ink; ++x) {
            ink = (image.pixel(x, y) | 0xFF000000u) != background;
        }
        if (ink && !inBand) {
            bands.push_back({y, 0});
        }
        if (ink) {
            ++bands.back().height;
        }
        inBand = ink;
    }
    return bands;
}

// The mean distance from the top of one band to the top of the next: the line pitch. Zero for
// fewer than two bands.
inline double LinePitch(const std::vector<InkBand>& bands) {
    if (bands.size() < 2) {
        return 0;
    }
    return double(bands.back().top - bands.front().top) / double(bands.size() - 1);
}

// The notice's ink in a picture of the main window's client area, at the scale the picture's
// width gives.
struct NoticeInk {
    double scale = 1;
    std::vector<InkBand> bands;
};

inline NoticeInk MeasureNoticeInk(const QImage& window) {
    constexpr int DesignClientWidth = 504;
    // The start page's label at 8, 160 inside the client panel, below the 41-pixel menu strip.
    constexpr QRect DesignNoticeBox(8, 201, 484, 105);
    NoticeInk ink;
    ink.scale = double(window.width()) / DesignClientWidth;
    const QRectF box(DesignNoticeBox.x() * ink.scale, DesignNoticeBox.y() * ink.scale,
                     DesignNoticeBox.width() * ink.scale, DesignNoticeBox.height() * ink.scale);
    ink.bands = InkBands(window, box.toAlignedRect());
    return ink;
}

// Band tops may each fall a pixel either way.
constexpr double PitchTolerance = 1.0;
