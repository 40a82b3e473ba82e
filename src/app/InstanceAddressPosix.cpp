#include <unistd.h>

#include <QCryptographicHash>
#include <QStandardPaths>

#include "app/InstanceAddress.h"

namespace drivane {

InstanceAddress SessionInstanceAddress() {
    // The user's runtime folder: $XDG_RUNTIME_DIR, which only the user can enter; without one, Qt makes a
    // private folder of the user's in the temporary folder (and checks that it is the user's and closed to
    // others), so no other user can put a lock or a socket in Drivane's way.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    QString display = DisplayName(wayland, qEnvironmentVariable("DISPLAY"));
    // A Wayland display's name is relative to the compositor's runtime folder, and that folder need not be
    // the one Qt gives (one that is not the user's is refused and replaced): two compositors both called
    // "wayland-1" are told apart by the whole socket path.
    if (!wayland.isEmpty() && !wayland.startsWith(u'/')) {
        const QByteArray socket = (qEnvironmentVariable("XDG_RUNTIME_DIR") + u'/' + wayland).toUtf8();
        display += u'-' + QString::fromLatin1(
                              QCryptographicHash::hash(socket, QCryptographicHash::Sha1).toHex().left(12));
    }
    const QString base = folder + QStringLiteral("/drivane-") + QString::number(::getuid()) + u'-' +
                         NamePart(display.isEmpty() ? QStringLiteral("nodisplay") : display);
    return {base + QStringLiteral(".lock"), base + QStringLiteral(".socket")};
}

}  // namespace drivane
