#pragma once

#include "widgets/frame_clock.h"

#include <QWidget>
#include <memory>

// The busy indicator: momentum dots circling, 75 frames of 32 x 32 pixels, one frame every 50 ms,
// in the colour of a button's text (black in the usual scheme), since it lies over the run
// toggle. Paints only the dots, so whatever lies beneath shows through around them.
class TActivityIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int FrameCount = 75;
    static constexpr int FrameInterval = 50; // ms
    static constexpr int FrameSize = 32;

    // Moved on by `clock`, the program's timer unless a test gives another.
    explicit TActivityIndicator(QWidget* parent = nullptr, std::unique_ptr<TFrameClock> clock =
                                                               std::make_unique<TTimerClock>());

    bool Animate() const { return FClock->Running(); }
    void SetAnimate(bool animate);
    int FrameIndex() const { return FFrame; }

    // Draws one frame of the animation with its top-left corner at the painter's origin.
    static void PaintFrame(QPainter& painter, int frame, const QColor& dots);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<TFrameClock> FClock;
    int FFrame = 0;
};
