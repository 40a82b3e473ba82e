/*
 * Exchanges one line and one answer over a Unix stream socket, with a server driven by the event
 * loop and a client that blocks up to a deadline. The server's notifier leads to Accept, which
 * makes a LineConnection for each sender; that object gathers bytes until a line is complete,
 * calls the shared handler and deletes itself. The client connects, sends and receives in one
 * function, using poll for its waits. All the sockets are non-blocking, so the loops here run
 * until the system reports that nothing more can be done.
 */
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "app/LocalChannel.h"

namespace drivane {

namespace {

// Gives nothing for an empty name or one that does not fit. The comparison is ">=" because one
// byte must remain for the closing zero, which the zeroed structure supplies: a 108-byte sun_path
// takes at most 107 bytes of name.
std::optional<sockaddr_un> SocketAddress(const QString& name) {
    const QByteArray path = QFile::encodeName(name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || static_cast<std::size_t>(path.size()) >= sizeof(address.sun_path)) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return address;
}

QString SystemError(const char* what, int error) {
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what),
                                        QString::fromLocal8Bit(std::strerror(error)));
}

// One sender's connection: reads its line as it arrives and is deleted with its descriptor once answered,
// cut off or gone.
class LineConnection final : public QObject {
public:
    // Takes over the descriptor, which the destructor closes. The timer starts here and is not
    // restarted by incoming data, so it limits the whole exchange and not the pause between two
    // pieces. As this object is its context, it does not fire after the deletion.
    LineConnection(int fd, qsizetype maxLine, std::chrono::milliseconds patience,
                   const LocalLineHandler& handler, QObject* parent)
        : QObject(parent),
          fd_(fd),
          maxLine_(maxLine),
          handler_(handler),
          readable_(fd, QSocketNotifier::Read) {
        connect(&readable_, &QSocketNotifier::activated, this, &LineConnection::Read);
        QTimer::singleShot(patience, this, &LineConnection::End);
    }
    ~LineConnection() override { ::close(fd_); }
    LineConnection(const LineConnection&) = delete;
    LineConnection& operator=(const LineConnection&) = delete;

private:
    void Read() {
        char chunk[64];
        bool gone = false;
        // Reads until the socket is empty or the limit is passed. At exactly maxLine_ bytes it
        // reads once more, so that anything following the line is noticed; the buffer can
        // therefore grow to maxLine_ + 64 bytes at most.
        while (received_.size() <= maxLine_) {
            const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                break;
            }
            if (got <= 0) {
                gone = true;  // the sender closed its side, or the connection failed
                break;
            }
            received_.append(chunk, got);
        }
        const qsizetype end = received_.indexOf('\n');
        // A sender that closed right after a complete line is still served, since `gone` counts
        // only while the line end is missing. With a limit of 32, 32 bytes without a line end are
        // already too many, because the line end has to fit as well.
        if (end < 0) {
            if (gone || received_.size() >= maxLine_) {
                End();
            }
            return;
        }
        // One line per connection: anything after it is no request of ours.
        if (end + 1 != received_.size() || end + 1 > maxLine_) {
            End();
            return;
        }
        // The handler has to reply before it returns: End() follows directly, and the reply holds
        // a plain pointer to this object, which is soon deleted.
        handler_(received_, [this](const QByteArray& answer) {
            // A few bytes into an empty socket buffer: the send does not block.
            (void)::send(fd_, answer.constData(), static_cast<std::size_t>(answer.size()), MSG_NOSIGNAL);
        });
        End();
    }

    // Deletion is deferred because this can run inside a signal of readable_, a member of this
    // object. The notifier is switched off so that no further Read starts until then. A second
    // call, for instance from the timer, does no harm.
    void End() {
        readable_.setEnabled(false);
        deleteLater();
    }

    int fd_;
    qsizetype maxLine_;
    // Refers to the server's member, so it may be called only while the server lives. On the
    // server's destruction its remaining connections are deleted after that member, and their
    // destructor does not touch it.
    const LocalLineHandler& handler_;
    QSocketNotifier readable_;
    // Kept between calls of Read, as a line may arrive in several pieces.
    QByteArray received_;
};

class PosixLineServer final : public LocalLineServer {
public:
    PosixLineServer(qsizetype maxLine, std::chrono::milliseconds patience, LocalLineHandler handler)
        : maxLine_(maxLine), patience_(patience), handler_(std::move(handler)) {}
    ~PosixLineServer() override { Close(); }
    PosixLineServer(const PosixLineServer&) = delete;
    PosixLineServer& operator=(const PosixLineServer&) = delete;

    bool Listen(const QString& name) override {
        // Lets Listen be called again: the earlier socket and its notifier go first.
        Close();
        const std::optional<sockaddr_un> address = SocketAddress(name);
        if (!address) {
            error_ = QStringLiteral("%1: the name is too long for a local socket").arg(name);
            return false;
        }
        ::unlink(address->sun_path);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            error_ = SystemError("socket", errno);
            return false;
        }
        // Open to the user only before anyone can connect: nobody can until listen().
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
            ::chmod(address->sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, SOMAXCONN) != 0) {
            // The error text is made before the clean-up calls, which may overwrite errno.
            error_ = SystemError(name.toLocal8Bit().constData(), errno);
            ::close(fd);
            ::unlink(address->sun_path);
            return false;
        }
        // Set only once everything has succeeded, so after a failure fd_ stays -1 and Close() has
        // nothing to do.
        fd_ = fd;
        path_ = name;
        incoming_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        connect(incoming_.get(), &QSocketNotifier::activated, this, &PosixLineServer::Accept);
        return true;
    }

    QString ErrorString() const override { return error_; }

    void Close() override {
        if (fd_ < 0) {
            return;
        }
        // The notifier goes before its descriptor is closed, so that Qt does not watch a closed
        // number or one the system has given out again. Connections already accepted are not ended
        // here.
        incoming_.reset();
        ::close(fd_);
        fd_ = -1;
        QFile::remove(path_);
    }

private:
    void Accept() {
        // One activation can stand for several waiting senders, so it accepts until none is left.
        while (true) {
            const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (connection < 0) {
                if (errno == EINTR || errno == ECONNABORTED) {
                    continue;
                }
                return;  // none waiting (EAGAIN), or out of descriptors: the rest wait for the next turn
            }
            // Owned by the server as its QObject parent, though it normally deletes itself
            // earlier.
            new LineConnection(connection, maxLine_, patience_, handler_, this);
        }
    }

    qsizetype maxLine_;
    std::chrono::milliseconds patience_;
    LocalLineHandler handler_;
    int fd_ = -1;
    QString path_;
    QString error_;
    std::unique_ptr<QSocketNotifier> incoming_;
};

// Waits for `events` on `fd` until the deadline; false when the time ran out or the wait failed.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline) {
    // After an interrupting signal the remaining time is worked out anew, so interruptions do not
    // extend the wait. Once the deadline has passed, poll gets 0 and only looks at the current
    // state. A hang-up or error also counts as ready; the send or recv that follows then reports
    // it.
    while (true) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        return ready > 0;
    }
}

}  // namespace

std::unique_ptr<LocalLineServer> MakeLocalLineServer(qsizetype maxLine, std::chrono::milliseconds patience,
                                                     LocalLineHandler handler) {
    return std::make_unique<PosixLineServer>(maxLine, patience, std::move(handler));
}

QByteArray AskLocalServer(const QString& name, const QByteArray& request, qsizetype answerSize,
                          std::chrono::milliseconds limit) {
    // One deadline covers sending and receiving together, so a slow send leaves less time for the
    // answer.
    const QDeadlineTimer deadline(limit);
    const std::optional<sockaddr_un> address = SocketAddress(name);
    if (!address) {
        return {};
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return {};
    }
    QByteArray answer;
    // A server whose queue is full refuses at once (EAGAIN); the caller tries again.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) {
        qsizetype sent = 0;
        while (sent < request.size() && WaitFor(fd, POLLOUT, deadline)) {
            // The socket may take only part of the request, so `sent` marks where the next piece
            // starts. MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE
            // that would end the program.
            const ssize_t n = ::send(fd, request.constData() + sent,
                                     static_cast<std::size_t>(request.size() - sent), MSG_NOSIGNAL);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            if (n < 0) {
                break;
            }
            sent += n;
        }
        char chunk[64];
        // Waits for an answer only if the whole request went out. It stops as soon as answerSize
        // bytes are there, without waiting for the server to close: with a size of 3, "ok\n" ends
        // the loop at once.
        while (sent == request.size() && answer.size() < answerSize && WaitFor(fd, POLLIN, deadline)) {
            const ssize_t got =
                ::recv(fd, chunk, std::min<std::size_t>(sizeof chunk, answerSize - answer.size()), 0);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            answer.append(chunk, got);
        }
    }
    ::close(fd);
    return answer;
}

}  // namespace drivane
