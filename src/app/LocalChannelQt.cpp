/*
 * Exchanges one line and one answer through Qt's local sockets. On the server side newConnection
 * leads to Accept, which ties each socket to Read and to a time limit; Read waits for a full line,
 * passes it to the handler and either lets the answer go out or drops the sender. The client side
 * works without an event loop, using Qt's blocking wait functions against one common deadline.
 */
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <utility>

#include "app/LocalChannel.h"

namespace drivane {

namespace {

// Cuts a sender off without an answer.
void DropSender(QLocalSocket* socket) {
    // Closes at once and discards unsent data. The deletion is deferred, as this can run within a
    // signal of the same socket.
    socket->abort();
    socket->deleteLater();
}

class QtLineServer final : public LocalLineServer {
public:
    QtLineServer(qsizetype maxLine, std::chrono::milliseconds patience, LocalLineHandler handler)
        : maxLine_(maxLine), patience_(patience), handler_(std::move(handler)) {
        // Has to be set before listen(), which applies the access rights when it creates the
        // socket.
        server_.setSocketOptions(QLocalServer::UserAccessOption);
        connect(&server_, &QLocalServer::newConnection, this, &QtLineServer::Accept);
    }
    ~QtLineServer() override { server_.close(); }

    bool Listen(const QString& name) override {
        QLocalServer::removeServer(name);
        return server_.listen(name);
    }
    QString ErrorString() const override { return server_.errorString(); }
    void Close() override { server_.close(); }

private:
    void Accept() {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QTimer::singleShot(patience_, socket, [socket] { DropSender(socket); });
            // Bytes that came before readyRead was connected may raise no further signal, so they
            // are read here directly.
            if (socket->bytesAvailable() > 0) {
                Read(socket);
            }
        }
    }

    void Read(QLocalSocket* socket) {
        // A socket that is closing after its answer, or was dropped, is not read again, so no
        // second line reaches the handler.
        if (socket->state() != QLocalSocket::ConnectedState) {
            return;
        }
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() >= maxLine_) {
                DropSender(socket);
            }
            return;
        }
        // A line over the limit is cut and its rest stays in the buffer, where the next check
        // finds it: with a limit of 32, a 40-byte line leaves 8 bytes and the sender is dropped.
        const QByteArray line = socket->readLine(maxLine_);
        if (socket->bytesAvailable() > 0) {
            DropSender(socket);
            return;
        }
        // Lives on the stack and is captured by reference, so the reply may be used only while the
        // handler runs.
        bool answered = false;
        handler_(line, [socket, &answered](const QByteArray& answer) {
            answered = true;
            socket->write(answer);
            socket->flush();
            // Closes after pending data is written; the disconnected signal then deletes the
            // socket.
            socket->disconnectFromServer();
        });
        if (!answered) {
            DropSender(socket);
        }
    }

    qsizetype maxLine_;
    std::chrono::milliseconds patience_;
    LocalLineHandler handler_;
    QLocalServer server_;
};

}  // namespace

std::unique_ptr<LocalLineServer> MakeLocalLineServer(qsizetype maxLine, std::chrono::milliseconds patience,
                                                     LocalLineHandler handler) {
    return std::make_unique<QtLineServer>(maxLine, patience, std::move(handler));
}

QByteArray AskLocalServer(const QString& name, const QByteArray& request, qsizetype answerSize,
                          std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
        return {};
    }
    socket.write(request);
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
        return {};
    }
    QByteArray answer;
    // Ends when the answer is full, the server closes or the time is up; whatever has arrived by
    // then is returned.
    while (answer.size() < answerSize &&
           socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
        answer += socket.read(answerSize - answer.size());
    }
    return answer;
}

}  // namespace drivane
