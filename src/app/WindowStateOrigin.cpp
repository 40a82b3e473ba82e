#include "app/WindowStateOrigin.h"

#include <QTimer>
#include <QWidget>

namespace drivane {

namespace {
// Long enough for a window manager on a machine busy with a login; a user's restore within this time after
// start-up still counts as soon as the manager has echoed the minimise.
std::chrono::milliseconds settleTime{5000};
}  // namespace

WindowStateOrigin::WindowStateOrigin(QWidget* window) : QObject(window) {
    setObjectName(QStringLiteral("WindowStateOrigin"));
}

WindowStateOrigin& WindowStateOrigin::Of(QWidget* window) {
    if (auto* existing = window->findChild<WindowStateOrigin*>(QString(), Qt::FindDirectChildrenOnly)) {
        return *existing;
    }
    return *new WindowStateOrigin(window);
}

void WindowStateOrigin::SetSettleTime(std::chrono::milliseconds time) {
    settleTime = time;
}

void WindowStateOrigin::OwnChange(bool minimised) {
    pending_ = true;
    expectedMinimised_ = minimised;
    since_.start();
}

bool WindowStateOrigin::Settling() {
    if (pending_ && since_.elapsed() >= settleTime.count()) {
        pending_ = false;
    }
    return pending_;
}

bool WindowStateOrigin::IsEcho(bool spontaneous, bool minimised) {
    if (!spontaneous || !Settling()) {
        return false;
    }
    if (minimised == expectedMinimised_ && !clearQueued_) {
        // The echo of the state asked for: what follows is the user's. Cleared once every consumer of this
        // event (the tray icon's filter, the window itself) has seen it.
        clearQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            clearQueued_ = false;
        });
    }
    return true;
}

}  // namespace drivane
