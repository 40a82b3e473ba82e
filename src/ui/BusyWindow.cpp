#include "ui/BusyWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace drivane {

BusyWindow::BusyWindow(QWidget* window, std::chrono::milliseconds busyAfter) : window_(window) {
    // Pumping events with user input excluded would be simpler, but on X11 Qt counts the window manager's
    // close request (WM_DELETE_WINDOW) as user input, and the tray icon's clicks with it: the program
    // could then neither be closed nor reached from the tray while the job runs.
    QCoreApplication::instance()->installEventFilter(this);
    busyTimer_.setSingleShot(true);
    connect(&busyTimer_, &QTimer::timeout, this, &BusyWindow::ShowBusyCursor);
    busyTimer_.start(busyAfter);
}

BusyWindow::~BusyWindow() {
    QCoreApplication::instance()->removeEventFilter(this);
    if (cursorShown_ && window_) {
        if (hadCursor_) {
            window_->setCursor(previousCursor_);
        } else {
            window_->unsetCursor();
        }
    }
}

void BusyWindow::ShowBusyCursor() {
    if (!window_) {
        return;
    }
    hadCursor_ = window_->testAttribute(Qt::WA_SetCursor);
    previousCursor_ = window_->cursor();
    // The wait cursor, not the busy-but-usable one: the window takes no input until the job ends.
    window_->setCursor(Qt::WaitCursor);
    cursorShown_ = true;
}

bool BusyWindow::IsUserInput(const QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::NativeGesture:
        case QEvent::Gesture:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::InputMethod:
            return true;
        default:
            return false;
    }
}

bool BusyWindow::eventFilter(QObject* watched, QEvent* event) {
    if (window_ && IsUserInput(event)) {
        // Input reaches the platform window first and its widgets after; both are turned away. The tray
        // icon and the popup menu are windows of their own and are not.
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (watched == window_->windowHandle() || (widget != nullptr && widget->window() == window_)) {
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace drivane
