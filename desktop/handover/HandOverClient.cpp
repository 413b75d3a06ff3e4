#include "desktop/handover/HandOverClient.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kRetryMs = 20;

// Only an instance of the user's own may take the file: a socket in a folder under /tmp
// could be anyone's.
bool peerIsUs(const QLocalSocket &socket)
{
    struct ucred peer;
    socklen_t size = sizeof(peer);
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::geteuid();
}

} // namespace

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
    if (!peerIsUs(socket))
        return false;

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
