#pragma once

#include <QTimer>
#include <QWidget>

// The busy indicator: momentum dots circling, 75 frames of 32 x 32 pixels, one frame every 50 ms,
// in the colour of a button's text (black in the usual scheme), since it lies over the run
// toggle. Paints only the dots, so whatever lies beneath shows through around them.
class TActivityIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int FrameCount = 75;
    static constexpr int FrameInterval = 50; // ms
    static constexpr int FrameSize = 32;

    explicit TActivityIndicator(QWidget* parent = nullptr);

    bool Animate() const { return FTimer.isActive(); }
    void SetAnimate(bool animate);
    int FrameIndex() const { return FFrame; }

    // Draws one frame of the animation with its top-left corner at the painter's origin.
    static void PaintFrame(QPainter& painter, int frame, const QColor& dots);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer FTimer;
    int FFrame = 0;
};
