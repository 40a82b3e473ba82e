#include <unistd.h>

#include <QStandardPaths>

#include "app/InstanceAddress.h"

namespace drivane {

InstanceAddress SessionInstanceAddress() {
    // The user's runtime folder: $XDG_RUNTIME_DIR, which only the user can enter; without one, Qt makes a
    // private folder of the user's in the temporary folder (and checks that it is the user's and closed to
    // others), so no other user can put a lock or a socket in Drivane's way.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString display =
        DisplayName(qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("DISPLAY"));
    const QString base = folder + QStringLiteral("/drivane-") + QString::number(::getuid()) + u'-' +
                         NamePart(display.isEmpty() ? QStringLiteral("nodisplay") : display);
    return {base + QStringLiteral(".lock"), base + QStringLiteral(".socket")};
}

}  // namespace drivane
