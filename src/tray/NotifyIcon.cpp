#include "tray/NotifyIcon.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include "app/ErrorReport.h"
#include "app/WindowStateOrigin.h"
#include "tray/ImageList.h"

namespace drivane {

namespace {

// The tray's tip holds 64 characters.
constexpr qsizetype kTipLength = 64;
constexpr int kDefaultDelay = 50;

QWidget* OwnerWindow(QObject* owner) {
    auto* widget = qobject_cast<QWidget*>(owner);
    return widget != nullptr && widget->isWindow() ? widget : nullptr;
}

}  // namespace

TNotifyIcon::TNotifyIcon(QObject* owner)
    : TNotifyIcon(owner, MakeDesktopTrayHost(), MakeDesktopTraySound()) {}

TNotifyIcon::TNotifyIcon(QObject* owner, std::unique_ptr<TrayHost> host, std::unique_ptr<TraySound> sound)
    : QObject(owner), host_(std::move(host)), sound_(std::move(sound)) {
    animation_.setInterval(kDefaultDelay);
    connect(&animation_, &QTimer::timeout, this, &TNotifyIcon::AnimateTick);
    connect(host_.get(), &TrayHost::Activated, this, &TNotifyIcon::Clicked);
}

TNotifyIcon::~TNotifyIcon() {
    // The icon leaves the tray before the component is gone, also while the owner is being destroyed.
    SetActive(false);
    if (hooked_) {
        hooked_->removeEventFilter(this);
    }
}

void TNotifyIcon::SetActive(bool value) {
    if (value == active_) {
        return;
    }
    active_ = value;
    UpdateThread(true);
}

void TNotifyIcon::SetAnimated(bool value) {
    if (value == animated_) {
        return;
    }
    animated_ = value;
    UpdateThread(false);
}

void TNotifyIcon::SetAnimateDelay(int value) {
    if (value == animateDelay_) {
        return;
    }
    animateDelay_ = value;
    UpdateThread(false);
}

void TNotifyIcon::SetAnimatePriority(TThreadPriority value) {
    if (value == animatePriority_) {
        return;
    }
    animatePriority_ = value;
    UpdateThread(false);
}

void TNotifyIcon::SetHint(const QString& value) {
    if (value == hint_) {
        return;
    }
    hint_ = value;
    UpdateThread(true);
}

void TNotifyIcon::SetIconIndex(int value) {
    if (value == iconIndex_) {
        return;
    }
    iconIndex_ = value;
    UpdateThread(true);
}

void TNotifyIcon::SetImageList(TImageList* value) {
    if (value == imageList_) {
        return;
    }
    disconnect(imageListGone_);
    imageList_ = value;
    if (imageList_ != nullptr) {
        // By the time destroyed() is emitted only the QObject part is left: the slot must not touch the list.
        imageListGone_ = connect(imageList_, &QObject::destroyed, this, [this] { SetImageList(nullptr); });
    }
    UpdateThread(true);
}

void TNotifyIcon::SetPopupMenu(QMenu* value) {
    if (value == popupMenu_) {
        return;
    }
    disconnect(popupMenuGone_);
    popupMenu_ = value;
    if (popupMenu_ != nullptr) {
        popupMenuGone_ = connect(popupMenu_, &QObject::destroyed, this, [this] { SetPopupMenu(nullptr); });
    }
}

void TNotifyIcon::SetMinFormToTray(bool value) {
    if (value == minFormToTray_) {
        return;
    }
    if (value) {
        QWidget* window = OwnerWindow(parent());
        if (window == nullptr) {
            throw ENotifyIconError("Owner must be a form");
        }
        window->installEventFilter(this);
        hooked_ = window;
    } else if (hooked_) {
        hooked_->removeEventFilter(this);
        hooked_ = nullptr;
    }
    minFormToTray_ = value;
}

void TNotifyIcon::SetTrayHost(std::unique_ptr<TrayHost> host) {
    const bool shown = shown_;
    if (shown) {
        host_->Hide();
        shown_ = false;
    }
    host_ = std::move(host);
    connect(host_.get(), &TrayHost::Activated, this, &TNotifyIcon::Clicked);
    if (shown) {
        animation_.stop();
        UpdateThread(true);
    }
}

void TNotifyIcon::SetTraySound(std::unique_ptr<TraySound> sound) {
    sound_ = std::move(sound);
}

void TNotifyIcon::Loaded() {
    UpdateThread(true);
}

bool TNotifyIcon::TrayAvailable() const {
    return host_->Available();
}

// Brings the tray in line with the properties: the entry follows Active; a full update also hands over
// the tip and, when not animated, the icon at IconIndex; the animation timer runs while active and animated.
void TNotifyIcon::UpdateThread(bool full) {
    if (!active_) {
        animation_.stop();
        if (shown_) {
            shown_ = false;
            host_->Hide();
        }
        return;
    }
    const int interval = animateDelay_ > 0 ? animateDelay_ : kDefaultDelay;
    if (!shown_) {
        shown_ = true;
        frame_ = 0;
        host_->Show(animated_ ? NextFrame() : IndexIcon(), Tip());
        if (animated_) {
            animation_.start(interval);
        }
        return;
    }
    if (full) {
        host_->SetTip(Tip());
        if (!animated_) {
            host_->SetIcon(IndexIcon());
        }
    }
    if (animated_ && !animation_.isActive()) {
        host_->SetIcon(NextFrame());
        animation_.start(interval);
    } else if (animated_ && animation_.interval() != interval) {
        animation_.setInterval(interval);
    } else if (!animated_ && animation_.isActive()) {
        animation_.stop();
        // Back from the last frame to the picture at IconIndex.
        host_->SetIcon(IndexIcon());
    }
}

void TNotifyIcon::AnimateTick() {
    if (shown_ && animated_) {
        host_->SetIcon(NextFrame());
    }
}

QString TNotifyIcon::Tip() const {
    if (hint_.size() <= kTipLength) {
        return hint_;
    }
    // Never leave half of a character that takes two UTF-16 units.
    const qsizetype length = hint_.at(kTipLength - 1).isHighSurrogate() ? kTipLength - 1 : kTipLength;
    return hint_.left(length);
}

QIcon TNotifyIcon::IndexIcon() const {
    return imageList_ != nullptr ? imageList_->Image(iconIndex_) : QIcon();
}

QIcon TNotifyIcon::NextFrame() {
    const int count = imageList_ != nullptr ? imageList_->Count() : 0;
    if (frame_ >= count) {
        // Also when the list has shrunk since the last frame.
        frame_ = 0;
    }
    const QIcon icon = imageList_ != nullptr ? imageList_->Image(frame_) : QIcon();
    ++frame_;
    return icon;
}

// QSystemTrayIcon reports whole clicks, not the button's press and release: under X11 it reports Trigger,
// Context and MiddleClick at the press of the left, right and middle button and DoubleClick at the
// second press of a double click; tray hosts that speak StatusNotifierItem report their activate,
// context-menu and secondary-activate requests the same way. So each of the three clicks raises
// OnMouseDown and then OnMouseUp of its button, with the reactions of a release (the popup menu, the
// restore) after OnMouseUp; a double click follows the Trigger of its first click and raises OnDblClick.
// Each of those events is a separate entry from the event loop, so an error in one does not stop the next.
void TNotifyIcon::Clicked(QSystemTrayIcon::ActivationReason reason) {
    const auto click = [this](TMouseButton button) {
        Guarded([this, button] { DoMouseDown(button); });
        Guarded([this, button] { DoMouseUp(button); });
    };
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            click(mbLeft);
            break;
        case QSystemTrayIcon::Context:
            click(mbRight);
            break;
        case QSystemTrayIcon::MiddleClick:
            click(mbMiddle);
            break;
        case QSystemTrayIcon::DoubleClick:
            if (OnDblClick) {
                Guarded([this] { OnDblClick(this); });
            }
            break;
        case QSystemTrayIcon::Unknown:
            break;
    }
}

namespace {

TShiftState KeysHeld() {
    const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
    TShiftState shift;
    shift.setFlag(ssShift, keys.testFlag(Qt::ShiftModifier));
    shift.setFlag(ssCtrl, keys.testFlag(Qt::ControlModifier));
    shift.setFlag(ssAlt, keys.testFlag(Qt::AltModifier));
    return shift;
}

}  // namespace

void TNotifyIcon::DoMouseDown(TMouseButton button) {
    const QPoint at = QCursor::pos();
    if (OnMouseDown) {
        OnMouseDown(this, button, KeysHeld(), at.x(), at.y());
    }
}

void TNotifyIcon::DoMouseUp(TMouseButton button) {
    const QPoint at = QCursor::pos();
    if (OnMouseUp) {
        OnMouseUp(this, button, KeysHeld(), at.x(), at.y());
    }
    if (button == mbRight && popupMenu_ != nullptr) {
        popupMenu_->popup(at);
    } else if (button == mbLeft && minFormToTray_) {
        // Every left click restores, whether or not the window is in the tray at the time.
        RestoreFromTray();
    }
}

bool TNotifyIcon::eventFilter(QObject* watched, QEvent* event) {
    // Only the user's minimise goes into the tray. Drivane's own showMinimized() at start-up keeps its
    // taskbar entry, the way a minimise by the program does not pass through the window's minimise command,
    // and so do the window manager's echoes of it.
    if (watched == hooked_ && event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        const bool users = event->spontaneous() && !WindowStateOrigin::Of(hooked_).IsEcho(event);
        if (users && !change->oldState().testFlag(Qt::WindowMinimized) && hooked_->isMinimized()) {
            Guarded([this] { MinimizeToTray(); });
        }
    }
    return QObject::eventFilter(watched, event);
}

void TNotifyIcon::MinimizeToTray() {
    QWidget* window = OwnerWindow(parent());
    if (window == nullptr || !host_->Available()) {
        // With no tray the window stays minimised with its taskbar entry: hidden, nothing could bring it
        // back.
        return;
    }
    sound_->Play(TraySoundEvent::Minimize);
    // Hiding the window also takes its entry off the taskbar.
    window->hide();
    SetActive(true);
}

void TNotifyIcon::RestoreFromTray() {
    sound_->Play(TraySoundEvent::Restore);
    if (QWidget* window = OwnerWindow(parent())) {
        // showNormal() changes the state before it shows the window, so the owner sees the change from
        // minimised to normal that any restore brings.
        window->showNormal();
        window->raise();
        window->activateWindow();
    }
    SetActive(false);
}

}  // namespace drivane
