#pragma once

#include "desktop/handover/HandOverMessage.h"

#include <QObject>
#include <QString>

class QSocketNotifier;

// The running instance's end of the hand-over, a local stream socket. It listens from early
// in the start, but reads nothing until start() is called (once the window exists): a second
// start that arrives meanwhile waits in the queue instead of being lost. Plain sockets with
// Qt Core's notifiers: Qt Network would bring its own libraries (and theirs) into every start.
class HandOverServer : public QObject
{
    Q_OBJECT

public:
    explicit HandOverServer(QObject *parent = nullptr);
    // Closes the socket and removes its file.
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
    void readFrom(QSocketNotifier *connection);
    void close(QSocketNotifier *connection);
    // False when the sender is no longer there to take it.
    static bool answer(int descriptor);

    int m_descriptor = -1;
    QByteArray m_path;
    QSocketNotifier *m_listener = nullptr;
    bool m_started = false;
};
