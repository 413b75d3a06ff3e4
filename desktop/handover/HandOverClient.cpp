#include "desktop/handover/HandOverClient.h"

#include "desktop/handover/SocketAddress.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int kRetryMs = 20;

// Only an instance of the user's own may take the file: a socket in a folder under /tmp
// could be anyone's.
bool peerIsUs(int descriptor)
{
    struct ucred peer;
    socklen_t size = sizeof(peer);
    return ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// True when descriptor is ready for events before the deadline.
bool waitFor(int descriptor, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd entry{descriptor, events, 0};
        const int ready = ::poll(&entry, 1, int(qMax<qint64>(deadline.remainingTime(), 0)));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// Sends the message and waits for the answer.
bool exchange(int descriptor, const QByteArray &bytes, int answerTimeoutMs)
{
    if (!peerIsUs(descriptor))
        return false;
    QDeadlineTimer deadline(answerTimeoutMs);
    for (int sent = 0; sent < bytes.size();) {
        const ssize_t count =
            ::send(descriptor, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (count > 0) {
            sent += int(count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) ||
            !waitFor(descriptor, POLLOUT, deadline))
            return false;
    }
    for (;;) {
        char answer;
        const ssize_t count = ::recv(descriptor, &answer, 1, 0);
        if (count > 0)
            return true;
        if (count == 0)
            return false;
        if (errno == EINTR)
            continue;
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitFor(descriptor, POLLIN, deadline))
            return false;
    }
}

} // namespace

bool HandOverClient::send(const QString &socketPath, const HandOverMessage &message, int connectTimeoutMs,
                          int answerTimeoutMs)
{
    const QByteArray bytes = message.encode();
    sockaddr_un address;
    if (bytes.isEmpty() || !SocketAddress::fill(socketPath, &address))
        return false;

    // The running instance listens right after taking the lock; until then there is no
    // socket, or one left by an instance that died, which refuses.
    QDeadlineTimer connectDeadline(connectTimeoutMs);
    for (;;) {
        const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (descriptor < 0)
            return false;
        if (::connect(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0) {
            const bool answered = exchange(descriptor, bytes, answerTimeoutMs);
            ::close(descriptor);
            return answered;
        }
        ::close(descriptor);
        if (connectDeadline.hasExpired())
            return false;
        QThread::msleep(kRetryMs);
    }
}
