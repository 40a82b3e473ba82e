#pragma once

#include <QFlags>
#include <QIcon>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/Errors.h"
#include "tray/TrayHost.h"
#include "tray/TraySound.h"

class QMenu;
class QWidget;

namespace drivane {

class TImageList;

// Kept as a property of the tray icon; the animation runs on a GUI-thread timer, which has no priority.
enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

enum TMouseButton { mbLeft, mbRight, mbMiddle };

enum TShiftStateFlag {
    ssShift = 0x01,
    ssAlt = 0x02,
    ssCtrl = 0x04,
    ssLeft = 0x08,
    ssRight = 0x10,
    ssMiddle = 0x20,
    ssDouble = 0x40,
};
Q_DECLARE_FLAGS(TShiftState, TShiftStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)

using TNotifyEvent = std::function<void(QObject* Sender)>;
// X and Y are the cursor's position on the screen when the click is handled.
using TMouseEvent =
    std::function<void(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;

// Raised when minimising to the tray is asked of a component whose owner is not a top-level window.
class ENotifyIconError : public Exception {
public:
    using Exception::Exception;
};

// Drivane's tray icon: an icon with a tip in the desktop's tray, the clicks on it, a popup menu on a
// right click, an optional animation through the images of an image list, and, when asked, taking the
// owner window into the tray when the user minimises it and bringing it back on a left click.
//
// Every writer acts only when the value changes. The tray is driven from the GUI thread (Qt allows no
// other), so the animation is a timer that runs only while the icon is active and animated: idle in the
// tray, the component has no timer at all.
class TNotifyIcon : public QObject {
    Q_OBJECT
public:
    explicit TNotifyIcon(QObject* owner);
    // With the tray and the sound given, for tests and for desktops that need others.
    TNotifyIcon(QObject* owner, std::unique_ptr<TrayHost> host, std::unique_ptr<TraySound> sound);
    ~TNotifyIcon() override;
    TNotifyIcon(const TNotifyIcon&) = delete;
    TNotifyIcon& operator=(const TNotifyIcon&) = delete;

    // The icon is in the tray.
    bool Active() const { return active_; }
    void SetActive(bool value);
    // Cycle every image of the image list instead of showing IconIndex.
    bool Animated() const { return animated_; }
    void SetAnimated(bool value);
    // Milliseconds per animation frame; zero or below runs at the default 50.
    int AnimateDelay() const { return animateDelay_; }
    void SetAnimateDelay(int value);
    TThreadPriority AnimatePriority() const { return animatePriority_; }
    void SetAnimatePriority(TThreadPriority value);
    // The tip; the tray shows its first 64 characters.
    const QString& Hint() const { return hint_; }
    void SetHint(const QString& value);
    int IconIndex() const { return iconIndex_; }
    void SetIconIndex(int value);
    // Not owned; dropped when the list is destroyed.
    TImageList* ImageList() const { return imageList_; }
    void SetImageList(TImageList* value);
    // Raises ENotifyIconError "Owner must be a form" when switched on while the owner is not a top-level
    // QWidget; the property then stays off.
    bool MinFormToTray() const { return minFormToTray_; }
    void SetMinFormToTray(bool value);
    // Not owned; dropped when the menu is destroyed.
    QMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(QMenu* value);

    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;

    // Brings the tray up to date with every property, for an owner that has set them all at once.
    void Loaded();

    // Puts the component on another tray or sound player (a window's tests do so before start-up); an icon
    // in the tray moves over.
    void SetTrayHost(std::unique_ptr<TrayHost> host);
    void SetTraySound(std::unique_ptr<TraySound> sound);

    // Whether the desktop has a tray to minimise into. Where it has none, minimising keeps the ordinary
    // minimised window with its taskbar entry.
    bool TrayAvailable() const;

    // Hides the owner window into the tray with the minimise sound (when the desktop has a tray).
    void MinimizeToTray();
    // Shows the owner window again with the restore sound and takes the icon out of the tray. The owner
    // sees a window state change from minimised to normal, as after any restore.
    void RestoreFromTray();

    // One animation frame, as the timer delivers it.
    void AnimateTick();
    // The animation timer is running (only while active and animated), and its period.
    bool AnimationRunning() const { return animation_.isActive(); }
    int AnimationInterval() const { return animation_.interval(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateThread(bool full);
    QString Tip() const;
    QIcon IndexIcon() const;
    QIcon NextFrame();
    void Clicked(QSystemTrayIcon::ActivationReason reason);
    void DoMouseDown(TMouseButton button);
    void DoMouseUp(TMouseButton button);

    bool active_ = false;
    bool animated_ = false;
    int animateDelay_ = 50;
    TThreadPriority animatePriority_ = tpNormal;
    QString hint_;
    int iconIndex_ = 0;
    TImageList* imageList_ = nullptr;
    bool minFormToTray_ = false;
    QMenu* popupMenu_ = nullptr;

    std::unique_ptr<TrayHost> host_;
    std::unique_ptr<TraySound> sound_;
    QMetaObject::Connection imageListGone_;
    QMetaObject::Connection popupMenuGone_;
    // The owner window while minimising to the tray is on.
    QPointer<QWidget> hooked_;
    // The icon is in the tray (follows Active).
    bool shown_ = false;
    // The image the next animation frame shows.
    int frame_ = 0;
    QTimer animation_;
};

}  // namespace drivane
