#include "desktop/handover/HandOverServer.h"

#include "desktop/handover/SocketAddress.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <QVariant>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const char *const kBufferProperty = "handOverBuffer";
constexpr int kBacklog = 50;
// How long the server waits before it accepts again after the system refused (no descriptor
// left).
constexpr int kRetryAcceptMs = 200;

} // namespace

HandOverServer::HandOverServer(QObject *parent) : QObject(parent) {}

HandOverServer::~HandOverServer()
{
    for (QSocketNotifier *connection : findChildren<QSocketNotifier *>()) {
        if (connection != m_listener)
            close(connection);
    }
    if (m_descriptor < 0)
        return;
    ::close(m_descriptor);
    ::unlink(m_path.constData());
}

bool HandOverServer::listen(const QString &socketPath)
{
    if (m_descriptor >= 0)
        return false;
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address;
    if (!SocketAddress::fill(socketPath, &address))
        return false;

    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0)
        return false;
    ::unlink(path.constData());
    // Only the user may connect: a socket file's write permission decides who can.
    if (::bind(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0 ||
        ::chmod(path.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(descriptor, kBacklog) != 0) {
        ::close(descriptor);
        return false;
    }
    m_descriptor = descriptor;
    m_path = path;
    m_listener = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    // Until start() the connections wait in the kernel's queue.
    m_listener->setEnabled(m_started);
    connect(m_listener, &QSocketNotifier::activated, this, &HandOverServer::acceptConnections);
    return true;
}

void HandOverServer::start()
{
    m_started = true;
    if (m_listener)
        m_listener->setEnabled(true);
    acceptConnections();
}

void HandOverServer::acceptConnections()
{
    if (!m_started || m_descriptor < 0)
        return;
    for (;;) {
        const int descriptor = ::accept4(m_descriptor, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK && m_listener) {
                // Out of descriptors, say: the connection stays queued, and the notifier would
                // fire again at once. Look again a little later.
                m_listener->setEnabled(false);
                QTimer::singleShot(kRetryAcceptMs, this, [this] {
                    if (m_listener)
                        m_listener->setEnabled(true);
                    acceptConnections();
                });
            }
            return;
        }
        auto *connection = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
        connect(connection, &QSocketNotifier::activated, this, [this, connection] { readFrom(connection); });
        // A peer that connects and never finishes its message must not hold a connection
        // for ever.
        QTimer::singleShot(kReadTimeoutMs, connection, [this, connection] { close(connection); });
        readFrom(connection);
    }
}

void HandOverServer::readFrom(QSocketNotifier *connection)
{
    if (!connection->isEnabled())
        return;
    const int descriptor = int(connection->socket());
    QByteArray buffer = connection->property(kBufferProperty).toByteArray();
    // Never read past what a message may hold.
    const int room = qMax(4 + HandOverMessage::kMaxPayload + 1 - buffer.size(), 0);
    const int had = buffer.size();
    buffer.resize(had + room);
    ssize_t count;
    do
        count = ::recv(descriptor, buffer.data() + had, size_t(room), 0);
    while (count < 0 && errno == EINTR);
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return;
    if (count <= 0 && room > 0) {
        // The sender left before its message was whole.
        close(connection);
        return;
    }
    buffer.resize(had + int(qMax<ssize_t>(count, 0)));

    HandOverMessage message;
    switch (HandOverMessage::parse(buffer, &message)) {
    case HandOverMessage::Parse::Incomplete:
        connection->setProperty(kBufferProperty, buffer);
        return;
    case HandOverMessage::Parse::Malformed:
        answer(descriptor);
        close(connection);
        return;
    case HandOverMessage::Parse::Complete: {
        // Answered first: a sender that gave up waiting (this instance was stopped, say) has
        // told its user the file was not opened, and its file must not open later after all.
        const bool delivered = answer(descriptor);
        close(connection);
        if (delivered)
            emit handOverReceived(message);
        return;
    }
    }
}

void HandOverServer::close(QSocketNotifier *connection)
{
    if (!connection->isEnabled())
        return;
    connection->setEnabled(false);
    ::close(int(connection->socket()));
    connection->deleteLater();
}

bool HandOverServer::answer(int descriptor)
{
    // A sender that has gone refuses the answer (EPIPE): nothing reaches it, and no signal
    // ends this process.
    ssize_t sent;
    do
        sent = ::send(descriptor, &HandOverMessage::kAnswer, 1, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent == 1;
}
