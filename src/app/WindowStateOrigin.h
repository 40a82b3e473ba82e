#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <chrono>

class QWidget;

namespace drivane {

// Tells the user's minimise and restore from the window manager's echoes of the program's own changes. When
// the program minimises its window right after showing it, a window manager (openbox, for one) reports back a
// stale "restored" from the window's mapping before the "minimised" it was asked for; both arrive as
// spontaneous state changes, just like the user's. So after an own change, the window system's reports are
// echoes until the state the program asked for has been reported (or, for window systems that report nothing
// back, until a few seconds have passed).
class WindowStateOrigin : public QObject {
    Q_OBJECT
public:
    // The origin keeper of `window`, made on first use and owned by the window.
    static WindowStateOrigin& Of(QWidget* window);

    // The program is about to minimise (or restore) the window itself.
    void OwnChange(bool minimised);
    // Whether a state change of the window, leaving it minimised or not, is the window system's echo of an
    // own change rather than news: only spontaneous changes (reported by the window system) can be echoes.
    // Every consumer of one event gets the same answer.
    bool IsEcho(bool spontaneous, bool minimised);
    // Whether an own change still waits for its echo. A compositor that has no minimised state (sway)
    // never echoes a minimise; a tiling one answers it by fitting the window into its layout, a resize that
    // is not the user's either.
    bool Settling();

    // How long the echoes of an own change may take at most.
    static void SetSettleTime(std::chrono::milliseconds time);

private:
    explicit WindowStateOrigin(QWidget* window);

    bool pending_ = false;
    bool expectedMinimised_ = false;
    bool clearQueued_ = false;
    QElapsedTimer since_;
};

}  // namespace drivane
