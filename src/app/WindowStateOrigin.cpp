#include "app/WindowStateOrigin.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace drivane {

WindowStateOrigin::WindowStateOrigin(QWidget* window) : QObject(window), window_(window) {
    setObjectName(QStringLiteral("WindowStateOrigin"));
}

WindowStateOrigin& WindowStateOrigin::Of(QWidget* window) {
    if (auto* existing = window->findChild<WindowStateOrigin*>(QString(), Qt::FindDirectChildrenOnly)) {
        return *existing;
    }
    return *new WindowStateOrigin(window);
}

bool WindowStateOrigin::ReportsMinimised() {
    // Qt's Wayland platform reports a minimise request at once as the state without "minimised" and never
    // reports "minimised" later (Qt 6.4; xdg-shell has no such state in its configure events).
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void WindowStateOrigin::Watch() {
    QWindow* window = window_->windowHandle();
    if (window != watched_) {
        if (watched_) {
            watched_->removeEventFilter(this);
        }
        watched_ = window;
        if (watched_) {
            watched_->installEventFilter(this);
        }
    }
}

void WindowStateOrigin::OwnChange(bool minimised) {
    Watch();
    awaiting_ = true;
    expectedMinimised_ = minimised;
    ownMinimise_ = minimised;
    hiddenSinceOwnMinimise_ = false;
}

bool WindowStateOrigin::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watched_ && event->type() == QEvent::WindowStateChange) {
        // The platform window holds the state just reported; the widget hears of it after this filter,
        // and only when it differs from the widget's own state.
        lastReportAnswered_ = awaiting_;
        if (awaiting_) {
            const bool minimised = watched_->windowStates().testFlag(Qt::WindowMinimized);
            if (minimised == expectedMinimised_ || !ReportsMinimised()) {
                awaiting_ = false;
            }
        }
    }
    if (watched == watched_ && event->type() == QEvent::Expose && ownMinimise_) {
        if (!watched_->isExposed()) {
            hiddenSinceOwnMinimise_ = true;
        } else if (hiddenSinceOwnMinimise_) {
            ownMinimise_ = false;
            hiddenSinceOwnMinimise_ = false;
            awaiting_ = false;
            Q_EMIT Restored();
        }
    }
    return QObject::eventFilter(watched, event);
}

bool WindowStateOrigin::IsPlacement() {
    const QWindow* window = window_->windowHandle();
    if (window == nullptr || !window->isExposed()) {
        return true;
    }
    if (!ReportsMinimised() && !laidOut_) {
        laidOut_ = true;
        return true;
    }
    return false;
}

bool WindowStateOrigin::IsEcho(const QEvent* event) const {
    return event->spontaneous() && lastReportAnswered_;
}

}  // namespace drivane
