#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <vector>

#include "app/Command.h"
#include "app/InstanceAddress.h"
#include "app/LocalChannel.h"

namespace drivane {

// One running Drivane per user and display. The copy that holds the session's lock file is the running
// one: it alone writes the settings, the bitmap and the desktop, and it takes the commands of later starts
// on a local socket open to the user only. A later start hands over its command and ends.
//
// The lock decides, not the socket: two copies started in the same instant both find no socket, and one
// of them would remove the other's fresh one. QLockFile lets exactly one hold the lock and frees the lock of
// a copy that crashed or was killed (the process it names is gone), so no stale file ever needs a human.
// The holder alone may remove a socket left behind.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Claimed,      // this copy is the running one now
        HandedOver,   // the running copy took the command
        NoneRunning,  // a Quit found no copy to end; nothing was claimed
        NoAnswer,     // a copy holds the lock but did not take the command in time
    };

    // How long a later start keeps trying to reach the running copy: long enough for a copy that is busy
    // starting up or converting a large picture, short enough for a script that waits on it.
    static constexpr std::chrono::milliseconds kDefaultPatience{10000};

    explicit SingleInstance(InstanceAddress address, std::chrono::milliseconds patience = kDefaultPatience);
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Makes this copy the running one, or hands `command` to the copy that runs. Needs no application
    // object: a later start hands over without connecting to the display.
    Outcome Claim(Command command);
    // The running copy opens its socket to later starts; needs the application object (the socket is
    // served by its event loop). ServerProblem() tells when it could not.
    void Listen();
    // Commands that arrive are taken and answered at once, but handed on (Commanded) only from here on:
    // start-up must be done before a later start can show the window or close it.
    void Serve();
    // Why the running copy cannot take commands (the socket could not be opened), "" when it can.
    const QString& ServerProblem() const { return serverProblem_; }

Q_SIGNALS:
    void Commanded(Command command);

private:
    bool RemoveUnreadableLock();
    bool HandOver(Command command, std::chrono::milliseconds limit);
    void Take(const QByteArray& line, const LocalReply& reply);
    void Deliver(Command command);

    InstanceAddress address_;
    std::chrono::milliseconds patience_;
    QLockFile lock_;
    // Declared after the lock: the socket goes before the lock is let go, so that it never removes the
    // socket of a copy that took over.
    std::unique_ptr<LocalLineServer> server_;
    QString serverProblem_;
    bool serving_ = false;
    std::vector<Command> pending_;
};

}  // namespace drivane
