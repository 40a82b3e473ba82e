#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace drivane {

// The local socket (a named pipe on Windows) on which the running copy takes one line from each later
// start and answers it: no more than that exchange needs. On Linux it is a plain Unix socket, so that the
// program waiting in the tray does not load Qt's network module and the Kerberos and proxy libraries that
// module pulls in; on Windows Qt's local socket is the named pipe.

// Sends the answer to the line's sender and closes the connection. A line left unanswered cuts the sender
// off.
using LocalReply = std::function<void(const QByteArray& answer)>;
using LocalLineHandler = std::function<void(const QByteArray& line, const LocalReply& reply)>;

// Takes one line, its line end included, from each connection. A sender that says more than `maxLine`
// bytes without ending its line, says anything after it, or says nothing within `patience` is cut off.
class LocalLineServer : public QObject {
public:
    ~LocalLineServer() override = default;
    // Listens on `name`, open to this user only. Whatever socket is there already is removed first: the
    // caller holds the lock that makes it the only listener. False, with ErrorString(), when it cannot.
    virtual bool Listen(const QString& name) = 0;
    virtual QString ErrorString() const = 0;
    // Stops listening and removes the socket.
    virtual void Close() = 0;
};

std::unique_ptr<LocalLineServer> MakeLocalLineServer(qsizetype maxLine, std::chrono::milliseconds patience,
                                                     LocalLineHandler handler);

// Sends `request` to the server at `name` and gives what it answers, up to `answerSize` bytes, within
// `limit`: empty when no server took the request, shorter when the server closed or the time ran out.
QByteArray AskLocalServer(const QString& name, const QByteArray& request, qsizetype answerSize,
                          std::chrono::milliseconds limit);

}  // namespace drivane
