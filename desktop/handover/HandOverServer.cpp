#include "desktop/handover/HandOverServer.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace {
const char *const kBufferProperty = "handOverBuffer";
}

HandOverServer::HandOverServer(QObject *parent) : QObject(parent), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &HandOverServer::acceptConnections);
}

HandOverServer::~HandOverServer() = default;

bool HandOverServer::listen(const QString &socketPath)
{
    QLocalServer::removeServer(socketPath);
    return m_server->listen(socketPath);
}

void HandOverServer::start()
{
    m_started = true;
    acceptConnections();
}

void HandOverServer::acceptConnections()
{
    if (!m_started)
        return;
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that connects and never finishes its message must not hold a connection
        // for ever.
        QTimer::singleShot(kReadTimeoutMs, socket, [socket] { socket->abort(); });
        readFrom(socket);
    }
}

void HandOverServer::readFrom(QLocalSocket *socket)
{
    QByteArray buffer = socket->property(kBufferProperty).toByteArray();
    // Never read past what a message may hold.
    const qint64 room = 4 + HandOverMessage::kMaxPayload + 1 - buffer.size();
    buffer += socket->read(qMax<qint64>(room, 0));

    HandOverMessage message;
    switch (HandOverMessage::parse(buffer, &message)) {
    case HandOverMessage::Parse::Incomplete:
        socket->setProperty(kBufferProperty, buffer);
        return;
    case HandOverMessage::Parse::Malformed:
        socket->setProperty(kBufferProperty, QVariant());
        answer(socket);
        return;
    case HandOverMessage::Parse::Complete:
        socket->setProperty(kBufferProperty, QVariant());
        // Answered first: a sender that gave up waiting (this instance was stopped, say) has
        // told its user the file was not opened, and its file must not open later after all.
        if (answer(socket))
            emit handOverReceived(message);
        return;
    }
}

bool HandOverServer::answer(QLocalSocket *socket)
{
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    socket->write(&HandOverMessage::kAnswer, 1);
    // A sender that has gone refuses the answer (EPIPE): nothing reaches it.
    const bool delivered = socket->flush() && socket->bytesToWrite() == 0;
    socket->disconnectFromServer();
    return delivered;
}
