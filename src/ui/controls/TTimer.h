#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace drivane {

// A timer with an Enabled switch that, unlike QTimer::start, does not restart a running period, and a
// Tag for the caller's use. Ticks run OnTimer under the error guard.
class TTimer : public QObject {
    Q_OBJECT
public:
    TTimer(int intervalMs, bool enabled, QObject* parent);

    bool Enabled() const { return timer_.isActive(); }
    void SetEnabled(bool value);
    int Interval() const { return timer_.interval(); }

    // One tick, as the event loop delivers it; tests drive timers through it.
    void Tick();

    int Tag = 0;
    std::function<void()> OnTimer;

private:
    QTimer timer_;
};

}  // namespace drivane
