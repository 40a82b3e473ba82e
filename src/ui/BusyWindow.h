#pragma once

#include <QCursor>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>

class QWidget;

namespace drivane {

// While a job of the window runs on the GUI thread and lets the event loop breathe (the random change's
// scan of a large folder tree), the window does not respond to the user: clicks, keys and the wheel meant
// for it or its controls are dropped. Everything else goes on as usual: painting, timers, the window
// manager's close request, the tray icon and its menu, other windows. A job that takes longer than
// `busyAfter` shows the busy cursor over the window until it ends. Lives on the stack for the job's span.
class BusyWindow : public QObject {
    Q_OBJECT
public:
    BusyWindow(QWidget* window, std::chrono::milliseconds busyAfter);
    ~BusyWindow() override;
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

    // Whether `event` is the user's input (pointer, keys, wheel, touch, drag and drop, shortcuts).
    static bool IsUserInput(const QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowBusyCursor();

    QPointer<QWidget> window_;
    QTimer busyTimer_;
    bool cursorShown_ = false;
    // The window's own cursor before the busy one, when it had one.
    bool hadCursor_ = false;
    QCursor previousCursor_;
};

}  // namespace drivane
