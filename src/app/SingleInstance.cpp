#include "app/SingleInstance.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <thread>

#include "app/InstanceMessage.h"

namespace drivane {

namespace {

// Between two tries to reach a copy that holds the lock but does not listen yet (it has just won and is
// making its application object) or any more (it is ending).
constexpr std::chrono::milliseconds kRetryPause{50};
// A copy writes its name into its lock file the moment it has made it: a file still without a readable name
// after this long has nobody writing it any more.
constexpr std::chrono::milliseconds kUnreadableLockAge{2000};
// Commands that wait for the end of start-up; a flood beyond this is dropped.
constexpr std::size_t kMaxPending = 16;

std::chrono::milliseconds Remaining(const QDeadlineTimer& deadline) {
    return std::chrono::milliseconds(deadline.remainingTime());
}

// Whether the lock file at `path` is there without a readable holder and has been for kUnreadableLockAge.
bool UnreadableAndOld(const QString& path) {
    qint64 pid = 0;
    QString host;
    QString application;
    if (QLockFile(path).getLockInfo(&pid, &host, &application)) {
        return false;
    }
    const QFileInfo file(path);
    const qint64 age = file.lastModified().msecsTo(QDateTime::currentDateTime());
    return file.exists() && std::abs(age) >= kUnreadableLockAge.count();
}

// Removes such a lock file the way QLockFile removes a stale lock: under a second lock, so that two starts
// never both remove, and looked at again there. Whether it was removed.
bool RemoveAbandonedLockFile(const QString& path) {
    if (!UnreadableAndOld(path)) {
        return false;
    }
    QLockFile removal(path + QStringLiteral(".rmlock"));
    return removal.tryLock(0) && UnreadableAndOld(path) && QFile::remove(path);
}

}  // namespace

SingleInstance::SingleInstance(InstanceAddress address, std::chrono::milliseconds patience)
    : address_(std::move(address)), patience_(patience), lock_(address_.lockFile) {
    // The lock is held for as long as the program runs: only a holder that is gone makes it stale, never
    // its age.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    server_.reset();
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
        // After removing a lock nobody holds, the next try takes it; the wait stays bounded by the deadline.
        if (!RemoveUnreadableLock() && HandOver(command, Remaining(deadline))) {
            return Outcome::HandedOver;
        }
        if (deadline.hasExpired()) {
            return Outcome::NoAnswer;
        }
        std::this_thread::sleep_for(std::min(kRetryPause, Remaining(deadline)));
    }
}

// A copy killed (or a machine that lost power) between making a lock file and writing its name into it
// leaves the file empty: the lock itself, or the removal lock (".rmlock") that a start takes while it removes
// the lock of a copy that is gone. QLockFile finds no holder to ask about in either; without an age limit
// (which would free the lock of a copy that simply runs long) it keeps the lock for ever, and the removal
// lock for 30 s, longer than a start waits.
bool SingleInstance::RemoveUnreadableLock() {
    return RemoveAbandonedLockFile(address_.lockFile) ||
           RemoveAbandonedLockFile(address_.lockFile + QStringLiteral(".rmlock"));
}

bool SingleInstance::HandOver(Command command, std::chrono::milliseconds limit) {
    // A copy that ends before it answers has not taken the command: the caller tries again, and may find
    // the lock free.
    return AskLocalServer(address_.serverName, instance_message::Request(command),
                          instance_message::kAccepted.size(), limit) == instance_message::kAccepted;
}

void SingleInstance::Listen() {
    if (!lock_.isLocked()) {
        return;  // running without a lock (ServerProblem says why): another copy may own the socket
    }
    // Whatever socket file is there was left by a copy that is gone: the lock is ours.
    server_ =
        MakeLocalLineServer(instance_message::kMaxRequestSize, patience_,
                            [this](const QByteArray& line, const LocalReply& reply) { Take(line, reply); });
    if (!server_->Listen(address_.serverName)) {
        serverProblem_ = server_->ErrorString();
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

void SingleInstance::Take(const QByteArray& line, const LocalReply& reply) {
    const std::optional<Command> command = instance_message::ReadRequest(line);
    if (!command) {
        return;  // no answer: the sender is cut off
    }
    // The answer goes out before the command runs: the sender waits for nothing the command does.
    reply(QByteArray(instance_message::kAccepted.data(), instance_message::kAccepted.size()));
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
