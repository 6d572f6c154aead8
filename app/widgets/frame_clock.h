#pragma once

#include <QTimer>
#include <chrono>
#include <functional>

// What moves an animation on: a tick every interval while it runs. The widgets take Qt's timer;
// a test gives one of its own that it ticks by hand.
class TFrameClock {
public:
    virtual ~TFrameClock() = default;
    // From now on `tick` runs every `interval`, until Stop.
    virtual void Start(std::chrono::milliseconds interval, std::function<void()> tick) = 0;
    virtual void Stop() = 0;
    virtual bool Running() const = 0;
};

// The program's clock: a timer of the user-interface thread.
class TTimerClock : public TFrameClock {
public:
    void Start(std::chrono::milliseconds interval, std::function<void()> tick) override;
    void Stop() override { FTimer.stop(); }
    bool Running() const override { return FTimer.isActive(); }

private:
    QTimer FTimer;
    QMetaObject::Connection FTick;
};
