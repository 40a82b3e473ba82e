/*
 * Runs OnTimer, through Guarded, at each timeout of a QTimer.
 */
#include "ui/controls/TTimer.h"

#include "app/ErrorReport.h"

namespace drivane {

TTimer::TTimer(int intervalMs, bool enabled, QObject* parent) : QObject(parent) {
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, &TTimer::Tick);
    SetEnabled(enabled);
}

void TTimer::SetEnabled(bool value) {
    // Enabling a running timer must do nothing, because QTimer::start would begin its interval
    // afresh.
    if (value == timer_.isActive()) {
        return;
    }
    if (value) {
        timer_.start();
    } else {
        timer_.stop();
    }
}

void TTimer::Tick() {
    if (OnTimer) {
        Guarded(OnTimer);
    }
}

}  // namespace drivane
