#pragma once

#include <QString>

namespace drivane {

// Where the copies of one user's session meet: the lock file whose holder is the running copy, and the
// name of the local socket (a named pipe on Windows) on which it takes the commands of later starts.
struct InstanceAddress {
    QString lockFile;
    QString serverName;
};

// The address for this user and this display, in the user's own folder for such files.
InstanceAddress SessionInstanceAddress();

// The display a copy runs on, from the session's variables: the Wayland socket where there is one (an X
// program in a Wayland session sees both), else the X display without its screen number (":0.0" is ":0").
QString DisplayName(const QString& waylandDisplay, const QString& x11Display);

// `text` as part of a file or pipe name: letters, digits, ".", "_" and "-" stay, everything else becomes "_".
QString NamePart(const QString& text);

}  // namespace drivane
