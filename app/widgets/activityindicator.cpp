#include "widgets/activityindicator.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace {

constexpr int DotCount = 5;
constexpr double OrbitRadius = 11.0;
constexpr double DotRadius = 2.25;
constexpr double DotLag = 0.06; // of a cycle, between one dot and the next

// Slow at the bottom of the circle, fast at the top: the dots seem to carry momentum.
double Eased(double phase) {
    return phase - std::sin(2 * std::numbers::pi * phase) / (2 * std::numbers::pi);
}

} // namespace

TActivityIndicator::TActivityIndicator(QWidget* parent, std::unique_ptr<TFrameClock> clock)
    : QWidget(parent), FClock(std::move(clock)) {
    setFixedSize(FrameSize, FrameSize);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TActivityIndicator::SetAnimate(bool animate) {
    if (!animate) {
        FClock->Stop();
        return;
    }
    FClock->Start(std::chrono::milliseconds(FrameInterval), [this] {
        FFrame = (FFrame + 1) % FrameCount;
        update();
    });
}

void TActivityIndicator::PaintFrame(QPainter& painter, int frame, const QColor& dots) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dots);
    const double cycle = static_cast<double>(frame) / FrameCount;
    const QPointF centre(FrameSize / 2.0, FrameSize / 2.0);
    for (int dot = 0; dot < DotCount; ++dot) {
        double phase = cycle - dot * DotLag;
        phase -= std::floor(phase);
        // Start at the bottom and turn clockwise.
        const double angle = std::numbers::pi / 2 + 2 * std::numbers::pi * Eased(phase);
        painter.drawEllipse(centre + QPointF(std::cos(angle), std::sin(angle)) * OrbitRadius,
                            DotRadius, DotRadius);
    }
}

void TActivityIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintFrame(painter, FFrame, palette().color(QPalette::ButtonText));
}
