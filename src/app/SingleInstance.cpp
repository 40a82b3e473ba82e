#include "app/SingleInstance.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QTimer>
#include <algorithm>
#include <thread>

#include "app/InstanceMessage.h"

namespace drivane {

namespace {

// Between two tries to reach a copy that holds the lock but does not listen yet (it has just won and is
// making its application object) or any more (it is ending).
constexpr std::chrono::milliseconds kRetryPause{50};
// Commands that wait for the end of start-up; a flood beyond this is dropped.
constexpr std::size_t kMaxPending = 16;

std::chrono::milliseconds Remaining(const QDeadlineTimer& deadline) {
    return std::chrono::milliseconds(deadline.remainingTime());
}

// Cuts a sender off without an answer.
void Drop(QLocalSocket* socket) {
    socket->abort();
    socket->deleteLater();
}

}  // namespace

SingleInstance::SingleInstance(InstanceAddress address, std::chrono::milliseconds patience)
    : address_(std::move(address)), patience_(patience), lock_(address_.lockFile) {
    // The lock is held for as long as the program runs: only a holder that is gone makes it stale, never
    // its age.
    lock_.setStaleLockTime(0);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::Accept);
}

SingleInstance::~SingleInstance() {
    server_.close();
    if (lock_.isLocked()) {
        lock_.unlock();
    }
}

SingleInstance::Outcome SingleInstance::Claim(Command command) {
    const QDeadlineTimer deadline(patience_);
    while (true) {
        if (lock_.tryLock(0)) {
            if (command == Command::Quit) {
                lock_.unlock();
                return Outcome::NoneRunning;
            }
            return Outcome::Claimed;
        }
        if (lock_.error() != QLockFile::LockFailedError) {
            // The folder cannot hold a lock at all: run, as Drivane did before it knew of other copies.
            serverProblem_ = QStringLiteral("Cannot create %1").arg(address_.lockFile);
            return command == Command::Quit ? Outcome::NoneRunning : Outcome::Claimed;
        }
        if (HandOver(command, Remaining(deadline))) {
            return Outcome::HandedOver;
        }
        if (deadline.hasExpired()) {
            return Outcome::NoAnswer;
        }
        std::this_thread::sleep_for(std::min(kRetryPause, Remaining(deadline)));
    }
}

bool SingleInstance::HandOver(Command command, std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    QLocalSocket socket;
    socket.connectToServer(address_.serverName);
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
        return false;
    }
    socket.write(instance_message::Request(command));
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
        return false;
    }
    // A copy that ends before it answers has not taken the command: the caller tries again, and may find
    // the lock free.
    QByteArray answer;
    while (answer.size() < instance_message::kAccepted.size() &&
           socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
        answer += socket.read(instance_message::kAccepted.size() - answer.size());
    }
    return answer == instance_message::kAccepted;
}

void SingleInstance::Listen() {
    if (!lock_.isLocked()) {
        return;  // running without a lock (ServerProblem says why): another copy may own the socket
    }
    // Whatever socket file is there was left by a copy that is gone: the lock is ours.
    QLocalServer::removeServer(address_.serverName);
    if (!server_.listen(address_.serverName)) {
        serverProblem_ = server_.errorString();
    }
}

void SingleInstance::Serve() {
    serving_ = true;
    std::vector<Command> waiting;
    waiting.swap(pending_);
    for (const Command command : waiting) {
        Q_EMIT Commanded(command);
    }
}

void SingleInstance::Accept() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A sender that says nothing is not waited for.
        QTimer::singleShot(patience_, socket, [socket] { Drop(socket); });
        if (socket->bytesAvailable() > 0) {
            Read(socket);
        }
    }
}

void SingleInstance::Read(QLocalSocket* socket) {
    if (socket->state() != QLocalSocket::ConnectedState) {
        return;
    }
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() >= instance_message::kMaxRequestSize) {
            Drop(socket);
        }
        return;
    }
    const QByteArray line = socket->readLine(instance_message::kMaxRequestSize);
    const std::optional<Command> command = instance_message::ReadRequest(line);
    // One request per connection: anything after it is no request of ours.
    if (!command || socket->bytesAvailable() > 0) {
        Drop(socket);
        return;
    }
    // The answer goes out before the command runs: the sender waits for nothing the command does.
    socket->write(instance_message::kAccepted.data(), instance_message::kAccepted.size());
    socket->flush();
    socket->disconnectFromServer();
    Deliver(*command);
}

void SingleInstance::Deliver(Command command) {
    if (serving_) {
        Q_EMIT Commanded(command);
    } else if (pending_.size() < kMaxPending) {
        pending_.push_back(command);
    }
}

}  // namespace drivane
