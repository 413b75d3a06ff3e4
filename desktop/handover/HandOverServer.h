#pragma once

#include "desktop/handover/HandOverMessage.h"

#include <QObject>

class QLocalServer;
class QLocalSocket;

// The running instance's end of the hand-over. It listens from early in the start, but
// reads nothing until start() is called (once the window exists): a second start that
// arrives meanwhile waits in the queue instead of being lost.
class HandOverServer : public QObject
{
    Q_OBJECT

public:
    explicit HandOverServer(QObject *parent = nullptr);
    ~HandOverServer() override;

    // Only the lock holder calls this: it removes a socket left by an instance that died.
    bool listen(const QString &socketPath);
    void start();

    // How long a connection may take to deliver its message.
    static constexpr int kReadTimeoutMs = 3000;

signals:
    // Emitted for every well-formed message once its sender took the answer.
    void handOverReceived(const HandOverMessage &message);

private:
    void acceptConnections();
    void readFrom(QLocalSocket *socket);
    // False when the sender is no longer there to take it.
    bool answer(QLocalSocket *socket);

    QLocalServer *m_server;
    bool m_started = false;
};
