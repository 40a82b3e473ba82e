#include <QCryptographicHash>
#include <QDir>

#include "app/InstanceAddress.h"
#include "platform/Paths.h"

namespace drivane {

InstanceAddress SessionInstanceAddress() {
    // The lock sits beside the converted wallpaper in the user's local application data. Named pipes share
    // one namespace for the whole machine, so the pipe's name carries the user and that folder: another
    // user, or a test with a folder of its own, meets a pipe of its own.
    const QString bitmap = QString::fromUtf8(paths::ConvertedBitmapPath());
    const QString folder = QDir::fromNativeSeparators(bitmap).section(u'/', 0, -2);
    QDir().mkpath(folder);
    const QByteArray folderHash =
        QCryptographicHash::hash(folder.toLower().toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return {QDir::toNativeSeparators(folder + QStringLiteral("/drivane.lock")),
            QStringLiteral("drivane-") + NamePart(qEnvironmentVariable("USERNAME")) + u'-' +
                QString::fromLatin1(folderHash)};
}

}  // namespace drivane
