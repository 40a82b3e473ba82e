#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <memory>

#include "app/SingleInstance.h"

namespace drivane::test {

// Runs `other` on a thread of its own, as a second copy of Drivane would run beside this one, while this
// thread's event loop lets the running copy answer.
inline void RunBeside(const std::function<void()>& other) {
    const std::unique_ptr<QThread> thread(QThread::create(other));
    thread->start();
    while (!thread->isFinished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    thread->wait();
    QCoreApplication::processEvents();
}

// What arrives on the running copy's socket when a sender writes `bytes`: the answer, if any.
inline QByteArray Send(const QString& serverName, const QByteArray& bytes) {
    QByteArray answer;
    RunBeside([&] {
        QLocalSocket socket;
        socket.connectToServer(serverName);
        if (!socket.waitForConnected(2000)) {
            answer = "<no connection>";
            return;
        }
        socket.write(bytes);
        socket.waitForBytesWritten(2000);
        while (socket.waitForReadyRead(1000)) {
            answer += socket.readAll();
        }
    });
    return answer;
}

// Each case meets its copies in a folder of its own.
class InstanceTest : public ::testing::Test {
protected:
    InstanceAddress Address() const {
        return {folder_.filePath("drivane.lock"), folder_.filePath("drivane.socket")};
    }

    QTemporaryDir folder_;
};

}  // namespace drivane::test
