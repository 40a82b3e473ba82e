#pragma once

#include <QObject>
#include <QPointer>

class QEvent;
class QWidget;
class QWindow;

namespace drivane {

// Tells the user's minimise and restore from the window system's answers to the program's own changes.
//
// Every report of the window system reaches the window's platform window (QWindow) first, also one that
// agrees with the state the widget already holds and so never reaches the widget; each report is judged
// there, before the widget and its watchers see it. After an own change, the reports are answers until the
// state asked for has been reported once: openbox reports a stale "restored" from the window's mapping
// before the "minimised" it was asked for, and no user can restore a window the window manager has not yet
// minimised. A window system without a minimised state answers a minimise with the unchanged state, and
// that answer ends the wait as well. Whatever comes after the answer is news: no clock decides who the user
// is.
//
// Qt on X11 reads a window's state when it gets to the window manager's notice, not as it was when sent:
// a program busy at start-up may see neither the "minimised" nor the restore that followed it. The window
// leaving the screen and coming back is seen all the same, and after an own minimise that is the user's
// restore (Restored).
class WindowStateOrigin : public QObject {
    Q_OBJECT
public:
    // The origin keeper of `window`, made on first use and owned by the window.
    static WindowStateOrigin& Of(QWidget* window);

    // The program is about to minimise (or restore) the window itself; the window has been shown.
    void OwnChange(bool minimised);
    // Whether a state change of the window, as the widget sees it, is the window system's answer to an own
    // change rather than news: only spontaneous changes (reported by the window system) can be answers.
    // Every consumer of one event gets the same answer.
    bool IsEcho(const QEvent* event) const;
    // Whether a change of the window's size is the window system placing the newly shown window rather than
    // the user resizing it: so is every change before the window is first on the screen (an X11 window
    // manager places a window before it maps it), and, where the window system keeps no minimised state,
    // the first change after that (sway fits a new window into its layout once it is on the screen, and
    // Qt 6.4 on Wayland reports that size after the window's first exposure). Asked once per change.
    bool IsPlacement();

    // Whether the window system keeps a minimised state that it reports back (X11 and Windows do; Wayland's
    // xdg-shell lets a client ask to be minimised but never tells it that it is).
    static bool ReportsMinimised();

Q_SIGNALS:
    // The window came back on the screen after the program's own minimise had taken it away.
    void Restored();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowStateOrigin(QWidget* window);
    void Watch();

    QWidget* window_;
    QPointer<QWindow> watched_;
    bool awaiting_ = false;
    bool expectedMinimised_ = false;
    // The window system's latest report answered an own change.
    bool lastReportAnswered_ = false;
    // The program minimised the window itself, and the window has left the screen since.
    bool ownMinimise_ = false;
    bool hiddenSinceOwnMinimise_ = false;
    // The window system has made its placement of the shown window.
    bool laidOut_ = false;
};

}  // namespace drivane
