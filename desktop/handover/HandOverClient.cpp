#include "desktop/handover/HandOverClient.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>

namespace {
constexpr int kRetryMs = 20;
}

bool HandOverClient::send(const QString &socketPath, const HandOverMessage &message, int connectTimeoutMs,
                          int answerTimeoutMs)
{
    const QByteArray bytes = message.encode();
    if (bytes.isEmpty())
        return false;

    QLocalSocket socket;
    // The running instance listens right after taking the lock; until then there is no
    // socket, or one left by an instance that died, which refuses.
    QDeadlineTimer connectDeadline(connectTimeoutMs);
    for (;;) {
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(int(qMax<qint64>(connectDeadline.remainingTime(), 0))))
            break;
        socket.abort();
        if (connectDeadline.hasExpired())
            return false;
        QThread::msleep(kRetryMs);
    }

    QDeadlineTimer answerDeadline(answerTimeoutMs);
    socket.write(bytes);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(qMax<qint64>(answerDeadline.remainingTime(), 1))))
            return false;
    }
    while (socket.bytesAvailable() == 0) {
        if (answerDeadline.hasExpired() || !socket.waitForReadyRead(int(answerDeadline.remainingTime())))
            return false;
    }
    return true;
}
