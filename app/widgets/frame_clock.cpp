#include "widgets/frame_clock.h"

void TTimerClock::Start(std::chrono::milliseconds interval, std::function<void()> tick) {
    QObject::disconnect(FTick);
    FTick = QObject::connect(&FTimer, &QTimer::timeout, &FTimer, std::move(tick));
    FTimer.start(interval);
}
