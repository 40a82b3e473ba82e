#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <memory>

namespace drivane {

// The desktop's notification area, as the tray icon component uses it: one entry with an icon and a tip,
// and the clicks on it. Tests put a recorder here; the desktop uses QSystemTrayIcon.
class TrayHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Puts the entry into the tray (a null icon shows an empty entry).
    virtual void Show(const QIcon& icon, const QString& tip) = 0;
    // Takes the entry out of the tray.
    virtual void Hide() = 0;
    virtual void SetIcon(const QIcon& icon) = 0;
    virtual void SetTip(const QString& tip) = 0;
    // Whether the desktop has a tray at all. A bare X server and many Wayland sessions have none, and a
    // window hidden into a missing tray could never be brought back.
    virtual bool Available() const = 0;

Q_SIGNALS:
    void Activated(QSystemTrayIcon::ActivationReason reason);
};

// The desktop's tray through QSystemTrayIcon. Its calls must come from the GUI thread.
std::unique_ptr<TrayHost> MakeDesktopTrayHost();

}  // namespace drivane
